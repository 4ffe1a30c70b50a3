#!/usr/bin/env python3
"""What a user waits for, measured on the real program: interleaved rounds on each
repository of

  history rows shown      start of the process -> the first frame with History rows
  CPU to shown            the CPU spent by then: the program's own (every thread),
                          the git processes it has waited for, and the git
                          processes still running at that moment (read from /proc
                          as soon as the mark is seen, 1-2 ms after it: a process
                          that ended and was waited for in between is missed, one
                          still running is counted with those few ms)
  refreshes at start      refreshes begun from the start until the program is quiet
  wheel notch, UI thread  CPU of the UI thread (the main thread, from
                          /proc/<pid>/task/<pid>/schedstat) per wheel notch over
                          History, and the whole program's beside it
  file after focus        a file written while another window has the focus: from
                          the moment the script gives the focus back (xdotool
                          windowactivate) to the first frame whose File Status
                          lists show it

and each figure beside the reference figures below. The program is started with
TOLVAN_TRACE (src/platform/trace.h); its marks give the times. Each start has a
fresh configuration folder (no session is restored) and its own network
namespace, so the single-instance port is its own.

The repositories are never written: the file-after-focus runs use a scratch copy
of each (its .git without objects, reading them from the original through
objects/info/alternates, and a checked-out work tree), made once per run.

  bench_speed.py <tolvan> [--baseline <tolvan>] [--rounds 10] [--notches 40]
                 [--repo NAME=PATH ...] [--measure start,wheel,focus] [--display :N]

With --baseline the rounds interleave the two programs too and report both.
Without --display the script starts its own Xvfb (1600x1200x24) with openbox on
a free display between :200 and :299. LIBGL_ALWAYS_SOFTWARE=1 is set for the
program, as on the machine the reference was taken on.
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

# The trace file is read as bench_startup.py reads it.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_startup import read_marks  # noqa: E402

# gitk (a Tk history viewer) on curl's history, measured by whoever filed the
# issue on this machine class (Xvfb with Mesa's software OpenGL, openbox,
# 1200x800 windows, 10 interleaved rounds). gitk is never run here; its figures
# are these. Its wheel figure is its whole process (Tk draws on one thread);
# its file-after-focus figure is after F5, since gitk does not refresh on focus.
REFERENCE = {
    "history_ms": 308.0,
    "cpu_ms": 256.0,
    "wheel_ui_ms": 3.10,
    "focus_ms": 407.0,
}
# What each figure must reach: at most this factor of the reference, or at most
# this many milliseconds.
GOALS = {
    "history_ms": ("ratio", 1.0),
    "cpu_ms": ("ratio", 1.5),
    "wheel_ui_ms": ("ratio", 1.0),
    "focus_ms": ("ms", 300.0),
}
DEFAULT_REPOS = ["curl=/work/data/curl", "synth=/work/data/synth100k"]

# The Git window's File Status selector at scale 1 (title band 30 px, toolbar
# 52 px, selectors 6 px inside the 210 px side panel, 25 px high).
FILE_STATUS_SELECTOR = (105, 100)
HISTORY_POINT = (700, 400)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def first(marks, name, after=0):
    for m in marks:
        if m[0] == name and m[1] > after:
            return m
    return None


def count(marks, name):
    return sum(1 for m in marks if m[0] == name)


# --- /proc ---------------------------------------------------------------------

TICK_NS = 1e9 / os.sysconf("SC_CLK_TCK")


def proc_stat(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    # The command name may hold spaces; the fields after it are plain.
    rest = text[text.rindex(")") + 2:].split()
    return rest  # rest[0] is field 3 (state)


def task_ns(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
        return int(f.read().split()[0])


def process_ns(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            total += task_ns(pid, tid)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def live_descendants_ns(root):
    """CPU of every process below `root` still in /proc (zombies included): its
    threads' own time and the children it has waited for."""
    parent = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            parent[int(entry)] = int(proc_stat(entry)[1])
        except (FileNotFoundError, ProcessLookupError, ValueError, IndexError):
            pass
    below, frontier = set(), [root]
    while frontier:
        p = frontier.pop()
        for child, pp in parent.items():
            if pp == p and child not in below:
                below.add(child)
                frontier.append(child)
    total = 0
    for pid in below:
        try:
            st = proc_stat(pid)
            total += process_ns(pid) + (int(st[13]) + int(st[14])) * TICK_NS
        except (FileNotFoundError, ProcessLookupError, ValueError, IndexError):
            pass
    return total, len(below)


# --- X ---------------------------------------------------------------------------

class Display:
    def __init__(self, name=None):
        self.procs = []
        if name:
            self.name = name
        else:
            n = next(n for n in range(200, 300) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                     and not os.path.exists(f"/tmp/.X{n}-lock"))
            self.name = f":{n}"
            self.procs.append(subprocess.Popen(
                ["Xvfb", self.name, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            deadline = time.monotonic() + 10
            while not os.path.exists(f"/tmp/.X11-unix/X{n}"):
                if time.monotonic() > deadline:
                    sys.exit("Xvfb did not start")
                time.sleep(0.05)
            self.procs.append(subprocess.Popen(["openbox"], env=self.env(),
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
            time.sleep(1)
        # A window to give the focus to while a file changes.
        self.other = subprocess.Popen(
            ["xmessage", "-name", "bench-other", "-geometry", "300x100+1250+900",
             "another program"], env=self.env(), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.procs.append(self.other)
        deadline = time.monotonic() + 10
        self.other_window = None
        while not self.other_window and time.monotonic() < deadline:
            ids = self.xdotool("search", "--classname", "^bench-other$").split()
            self.other_window = ids[-1] if ids else None
            time.sleep(0.1)
        if not self.other_window:
            sys.exit("no window for the other program (xmessage)")

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.name
        return e

    def xdotool(self, *args):
        return run(["xdotool", *args], env=self.env()).stdout

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


# --- the program ---------------------------------------------------------------

class Program:
    def __init__(self, binary, repo, display):
        self.display = display
        self.scratch = tempfile.mkdtemp(prefix="tolvan-speed-")
        self.trace = os.path.join(self.scratch, "trace")
        env = display.env()
        env.update({
            "TOLVAN_TRACE": self.trace,
            "XDG_CONFIG_HOME": os.path.join(self.scratch, "config"),
            "XDG_DATA_HOME": os.path.join(self.scratch, "data"),
            "LIBGL_ALWAYS_SOFTWARE": "1",
        })
        unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-rn"]
        self.start_ns = time.monotonic_ns()
        # unshare execs the program in its own process: the pid is the program's.
        self.proc = subprocess.Popen(unshare + [binary, repo], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.window = None

    def marks(self):
        return read_marks(self.trace)

    def wait_for(self, name, after=0, timeout=60.0, poll=0.001):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            m = first(self.marks(), name, after)
            if m:
                return m
            if self.proc.poll() is not None:
                raise RuntimeError("the program ended early: " + self.proc.stderr.read().decode())
            time.sleep(poll)
        raise RuntimeError(f"no mark {name} within {timeout} s")

    def wait_quiet(self, quiet=1.0, timeout=60.0):
        """Until every refresh has ended and no mark came for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            marks = self.marks()
            last = max((m[1] for m in marks), default=0)
            balanced = count(marks, "refresh_begin") <= count(marks, "refresh_end")
            if balanced and time.monotonic_ns() - last > quiet * 1e9:
                return marks
            time.sleep(0.05)
        raise RuntimeError("the program did not settle")

    def find_window(self):
        deadline = time.monotonic() + 10
        while not self.window and time.monotonic() < deadline:
            ids = self.display.xdotool("search", "--pid", str(self.proc.pid), "--name",
                                       "^tolvan").split()
            self.window = ids[0] if ids else None
            time.sleep(0.05)
        if not self.window:
            raise RuntimeError("no window")
        return self.window

    def press(self, x, y):
        # As a user presses: down, a short pause, up.
        self.display.xdotool("mousemove", "--window", self.window, str(x), str(y), "mousedown",
                             "1", "sleep", "0.08", "mouseup", "1")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)


def measure_start(p, result):
    shown = p.wait_for("history_rows_frame")
    live_ns, live_n = live_descendants_ns(p.proc.pid)
    result["history_ms"] = (shown[1] - p.start_ns) / 1e6
    result["cpu_self_ms"] = shown[2] / 1e3
    result["cpu_waited_ms"] = shown[3] / 1e3
    result["cpu_running_ms"] = live_ns / 1e6
    result["running_at_shown"] = live_n
    result["cpu_ms"] = result["cpu_self_ms"] + result["cpu_waited_ms"] + result["cpu_running_ms"]
    marks = p.wait_quiet()
    result["refreshes_at_start"] = count(marks, "refresh_begin")
    return marks


def measure_wheel(p, result, notches):
    win = p.find_window()
    p.display.xdotool("mousemove", "--window", win, str(HISTORY_POINT[0]), str(HISTORY_POINT[1]))
    time.sleep(0.5)
    pid = p.proc.pid
    frames_before = count(p.marks(), "frame_begin")
    ui0, all0 = task_ns(pid, pid), process_ns(pid)
    for i in range(notches):
        button = "5" if (i // 20) % 2 == 0 else "4"  # 20 down, 20 up, ...
        p.display.xdotool("click", button)
        time.sleep(0.05)
    time.sleep(0.4)
    ui1, all1 = task_ns(pid, pid), process_ns(pid)
    result["wheel_ui_ms"] = (ui1 - ui0) / 1e6 / notches
    result["wheel_all_ms"] = (all1 - all0) / 1e6 / notches
    result["wheel_frames"] = (count(p.marks(), "frame_begin") - frames_before) / notches


def measure_focus(p, result, copy, round_no):
    win = p.find_window()
    p.press(*FILE_STATUS_SELECTOR)
    p.wait_quiet(quiet=0.5)
    p.display.xdotool("windowactivate", "--sync", p.display.other_window)
    time.sleep(0.3)
    with open(os.path.join(copy, f"bench-focus-{round_no}.txt"), "w") as f:
        f.write("a file changed in another program\n")
    t0 = time.monotonic_ns()
    p.display.xdotool("windowactivate", "--sync", win)
    shown = p.wait_for("status_frame", after=t0, timeout=30)
    result["focus_ms"] = (shown[1] - t0) / 1e6
    gained = first(p.marks(), "focus_gained", t0)
    if gained:
        result["focus_event_ms"] = (gained[1] - t0) / 1e6
    marks = p.wait_quiet(quiet=0.5)
    after = [m for m in marks if m[1] > t0]
    result["focus_refreshes"] = count(after, "refresh_begin")
    result["focus_log_queries"] = count(after, "log_query")


# --- scratch copies ----------------------------------------------------------------

def scratch_copy(source, parent):
    """A repository that reads `source`'s objects and refs as they are, with a work
    tree of its own: nothing is written into `source`."""
    dest = os.path.join(parent, os.path.basename(source.rstrip("/")))
    src_git = os.path.join(source, ".git")
    shutil.copytree(src_git, os.path.join(dest, ".git"),
                    ignore=lambda d, names: ["objects"] if os.path.samefile(d, src_git) else [])
    objects = os.path.join(dest, ".git", "objects")
    os.makedirs(os.path.join(objects, "info"))
    os.makedirs(os.path.join(objects, "pack"))
    with open(os.path.join(objects, "info", "alternates"), "w") as f:
        f.write(os.path.join(os.path.abspath(src_git), "objects") + "\n")
    env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL="/dev/null")
    subprocess.run(["git", "-C", dest, "reset", "--hard", "-q"], check=True, env=env)
    return dest


def clean_copy(copy):
    for name in os.listdir(copy):
        if name.startswith("bench-focus-"):
            os.remove(os.path.join(copy, name))


# --- report ----------------------------------------------------------------------

def verdict(key, value):
    kind, limit = GOALS[key]
    ref = REFERENCE[key]
    if kind == "ratio":
        return value / ref, value <= ref * limit, f"<= {limit:g} x reference"
    return value / ref, value <= limit, f"<= {limit:g} ms"


def report(name, binary, runs, measures):
    med = lambda key: statistics.median(r[key] for r in runs if key in r)
    have = lambda key: any(key in r for r in runs)
    print(f"\n{name}  ({binary}, {len(runs)} rounds)")
    print(f"  {'figure':<34}{'median':>10}{'reference':>11}{'ratio':>8}  goal")
    rows = [("history rows shown", "history_ms", "ms"), ("CPU to shown", "cpu_ms", "ms"),
            ("wheel notch, UI thread CPU", "wheel_ui_ms", "ms"),
            ("file on screen after focus", "focus_ms", "ms")]
    for label, key, unit in rows:
        if not have(key):
            continue
        ratio, ok, goal = verdict(key, med(key))
        print(f"  {label:<34}{med(key):>8.2f}{unit}{REFERENCE[key]:>9.2f}{unit}{ratio:>8.2f}  "
              f"{goal}: {'holds' if ok else 'MISSED'}")
    if have("cpu_ms"):
        print(f"    CPU parts: program {med('cpu_self_ms'):.0f} ms, waited-for git "
              f"{med('cpu_waited_ms'):.0f} ms, git still running {med('cpu_running_ms'):.0f} ms "
              f"({med('running_at_shown'):.0f} processes)")
        print(f"    refreshes begun at start (until quiet): median "
              f"{med('refreshes_at_start'):g}, all {[r['refreshes_at_start'] for r in runs]}")
    if have("wheel_ui_ms"):
        print(f"    whole program per notch {med('wheel_all_ms'):.2f} ms, frames per notch "
              f"{med('wheel_frames'):.2f}")
    if have("focus_ms"):
        print(f"    focus event after activate {med('focus_event_ms'):.1f} ms; refreshes "
              f"{[r.get('focus_refreshes') for r in runs]}, log queries "
              f"{[r.get('focus_log_queries') for r in runs]}")
    for label, key, _ in rows:
        if have(key):
            print(f"    {key} by round: " + " ".join(f"{r[key]:.1f}" for r in runs if key in r))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--baseline", help="a second program, measured in the same rounds")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--notches", type=int, default=40)
    parser.add_argument("--repo", action="append", help="NAME=PATH (default curl and synth)")
    parser.add_argument("--measure", default="start,wheel,focus")
    parser.add_argument("--display", help="an X display with a window manager to use")
    args = parser.parse_args()
    measures = set(args.measure.split(","))
    binaries = [os.path.abspath(args.binary)]
    if args.baseline:
        binaries.insert(0, os.path.abspath(args.baseline))
    repos = [tuple(r.split("=", 1)) for r in (args.repo or DEFAULT_REPOS)]
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[:3]
    display = Display(args.display)
    copies_dir = tempfile.mkdtemp(prefix="tolvan-speed-copies-")
    try:
        copies = {}
        if "focus" in measures:
            for name, path in repos:
                copies[name] = scratch_copy(os.path.abspath(path), copies_dir)
        runs = {(b, name): [] for b in binaries for name, _ in repos}
        for i in range(args.rounds):
            for name, path in repos:
                for b in binaries:
                    r = {}
                    if measures & {"start", "wheel"}:
                        p = Program(b, os.path.abspath(path), display)
                        try:
                            measure_start(p, r)
                            if "wheel" in measures:
                                measure_wheel(p, r, args.notches)
                        finally:
                            p.stop()
                    if "focus" in measures:
                        clean_copy(copies[name])
                        p = Program(b, copies[name], display)
                        try:
                            p.wait_for("history_frame")
                            p.wait_quiet()
                            measure_focus(p, r, copies[name], i)
                        finally:
                            p.stop()
                    runs[(b, name)].append(r)
                    print(f"round {i + 1} {name} {os.path.basename(b)}: " + ", ".join(
                        f"{k} {v:.1f}" if isinstance(v, float) else f"{k} {v}"
                        for k, v in r.items()), flush=True)
        with open("/proc/loadavg") as f:
            load_after = f.read().split()[:3]
        print(f"\nload average before {' '.join(load_before)}, after {' '.join(load_after)}")
        print("reference: gitk on curl, taken on this machine class by whoever filed the issue "
              "(not run here); the same figures stand beside every repository")
        for name, _ in repos:
            for b in binaries:
                report(name, b, runs[(b, name)], measures)
    finally:
        display.close()
        shutil.rmtree(copies_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
