#!/usr/bin/env python3
"""Start-up benchmark: starts the real program on a repository, several times, and
reports medians of
  start -> first frame
  start -> first frame showing History rows
  the first refresh's own time (in the program, from its start to its result)
  their ratio (history shown / refresh)
  CPU spent by then (the program, and the git processes it has waited for).
With --idle it also counts the program's thread wake-ups (context switches) over a
quiet stretch after History is shown.

The program writes timing marks to the file named by TOLVAN_TRACE (see
src/platform/trace.h); each run gets a fresh configuration folder, so no session
is restored (the cache folder is the user's own, so Mesa's shader cache is warm
as on any start after the first), and its own network namespace (unshare -rn) when that works, so
the single-instance port is private to the run.

  bench_startup.py <tolvan binary> <repository>... [--runs 5] [--idle SECONDS] [--open-editor]

Needs a DISPLAY (e.g. Xvfb); LIBGL_ALWAYS_SOFTWARE=1 is set for the program.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def read_marks(path):
    marks = []
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 4:
                    marks.append((parts[0], int(parts[1]), int(parts[2]), int(parts[3])))
    except FileNotFoundError:
        pass
    return marks


def first(marks, name):
    for m in marks:
        if m[0] == name:
            return m
    return None


def task_switches(pid):
    """Voluntary + involuntary context switches of each thread, by thread id."""
    out = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        total = 0
        try:
            with open(f"{base}/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
            with open(f"{base}/{tid}/comm") as f:
                name = f.read().strip()
        except FileNotFoundError:
            continue
        out[tid] = (name, total)
    return out


def can_unshare():
    try:
        return subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode == 0
    except FileNotFoundError:
        return False


def one_run(binary, repo, idle, unshare, open_editor=False, editor_focused=False, timeout=60):
    scratch = tempfile.mkdtemp(prefix="tolvan-startup-")
    trace = os.path.join(scratch, "trace")
    env = dict(os.environ)
    env.update({
        "TOLVAN_TRACE": trace,
        "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
        "XDG_DATA_HOME": os.path.join(scratch, "data"),
        "LIBGL_ALWAYS_SOFTWARE": "1",
    })
    command = ([ "unshare", "-rn"] if unshare else []) + [binary, repo]
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    result = None
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            marks = read_marks(trace)
            if first(marks, "history_rows_frame"):
                break
            if proc.poll() is not None:
                raise RuntimeError("the program ended early: " + proc.stderr.read().decode())
            time.sleep(0.005)
        marks = read_marks(trace)
        shown = first(marks, "history_rows_frame")
        if not shown:
            raise RuntimeError("no History rows within %d s" % timeout)
        begin, end = first(marks, "refresh_begin"), first(marks, "refresh_end")
        frame = first(marks, "first_frame")
        ms = lambda ns: (ns - start) / 1e6
        result = {
            "main": ms(first(marks, "main")[1]),
            "refresh_begin": ms(begin[1]),
            "first_frame": ms(frame[1]),
            "history": ms(shown[1]),
            "refresh": (end[1] - begin[1]) / 1e6,
            "cpu": (shown[2] + shown[3]) / 1e3,
            "cpu_self": shown[2] / 1e3,
        }
        result["ratio"] = result["history"] / result["refresh"]
        for name in ("event_loop", "session", "window", "tabs", "gpu", "fonts"):
            m = first(marks, name)
            if m:
                result[name] = ms(m[1])
        if open_editor:
            # The configuration button: left of the three 44 px caption buttons,
            # 34 px wide, in the 30 px title bar of the 1200 px wide window.
            # This run's own window (another copy may be open on the display),
            # pressed as a user presses: down, a short pause, up.
            ids = subprocess.run(["xdotool", "search", "--pid", str(proc.pid), "--name", "^tolvan"],
                                 capture_output=True, text=True).stdout.split()
            if not ids:
                raise RuntimeError("no window found for --open-editor")
            subprocess.run(["xdotool", "mousemove", "--window", ids[0], str(1200 - 3 * 44 - 17),
                            "15", "mousedown", "1", "sleep", "0.08", "mouseup", "1",
                            "mousemove", "--window", ids[0], "600", "400"], check=True)
            time.sleep(1)
            if not editor_focused:
                # The keyboard back to the Git window (History: no caret), so
                # nothing on screen changes.
                subprocess.run(["xdotool", "windowfocus", ids[0]], check=True)
                time.sleep(0.5)
            result["windows"] = len(subprocess.run(["xdotool", "search", "--pid", str(proc.pid)],
                                                   capture_output=True, text=True).stdout.split())
        if idle:
            time.sleep(2)  # let the focus refresh and the first redraws settle
            before = task_switches(proc.pid)
            time.sleep(idle)
            after = task_switches(proc.pid)
            wakes = {}
            for tid, (name, n) in after.items():
                d = n - before.get(tid, (name, 0))[1]
                if d:
                    wakes[f"{name}/{tid}"] = d
            result["idle_wakes"] = sum(wakes.values())
            result["idle_threads"] = wakes
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("repository", nargs="+", help="runs alternate between repositories")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=0, help="seconds of quiet to count wake-ups")
    parser.add_argument("--open-editor", action="store_true",
                        help="open the configuration editor (a second window) before the quiet")
    parser.add_argument("--editor-focused", action="store_true",
                        help="leave the keyboard in the editor, so its caret blinks")
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        sys.exit("no DISPLAY: start Xvfb first")
    binary = os.path.abspath(args.binary)
    unshare = can_unshare()
    repos = [os.path.abspath(r) for r in args.repository]
    runs = {r: [] for r in repos}
    for i in range(args.runs):
        for repo in repos:
            r = one_run(binary, repo, args.idle, unshare, args.open_editor, args.editor_focused)
            runs[repo].append(r)
            print("%s run %d: first frame %6.0f ms, history %6.0f ms, refresh %6.0f ms, "
                  "ratio %.3f, cpu %6.0f ms" % (os.path.basename(repo), i + 1, r["first_frame"],
                                               r["history"], r["refresh"], r["ratio"], r["cpu"]) +
                  (", idle wake-ups %d %s" % (r["idle_wakes"], r["idle_threads"])
                   if args.idle else "") +
                  (", windows %d" % r["windows"] if "windows" in r else ""),
                  flush=True)
    for repo in repos:
        report(repo, runs[repo], unshare, args.idle)


def report(repo, runs, unshare, idle):
    med = lambda key: statistics.median(r[key] for r in runs if key in r)
    print(f"\nrepository        {repo}")
    print(f"runs              {len(runs)}{' (own network namespace)' if unshare else ''}")
    for key in ("main", "refresh_begin", "event_loop", "session", "window", "tabs", "gpu",
                "fonts"):
        if any(key in r for r in runs):
            print(f"  start -> {key:<14} median {med(key):8.1f} ms")
    print(f"start -> first frame          median {med('first_frame'):8.1f} ms")
    print(f"start -> History rows shown   median {med('history'):8.1f} ms")
    print(f"refresh (its own time)        median {med('refresh'):8.1f} ms")
    print(f"history shown / refresh       median {med('ratio'):8.3f} (target <= 1.10)")
    print(f"CPU to History rows           median {med('cpu'):8.1f} ms "
          f"(program {med('cpu_self'):.1f} ms, the rest its waited-for git processes)")
    if idle:
        print(f"idle {idle:g} s wake-ups         median {med('idle_wakes'):8.1f}")


if __name__ == "__main__":
    main()
