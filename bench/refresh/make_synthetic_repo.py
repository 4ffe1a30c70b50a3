#!/usr/bin/env python3
"""Makes a large synthetic repository for the refresh benchmark, quickly.

    python3 make_synthetic_repo.py <new folder> [--commits 100000] [--files 5000]
                                   [--branches 5] [--tags 200] [--stashes 3]

The history is written as one git fast-import stream: an initial commit with every
file, then commits that each change one to three files, spread over main and the
other branches, with a merge of a branch into main now and then, and annotated
tags along main. Afterwards a few stashes are made and the work tree is left with
some modified and untracked files, so every refresh query has work to do.
"""
import argparse
import os
import random
import subprocess
import sys

ENV = dict(os.environ,
           GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL="/dev/null",
           GIT_AUTHOR_NAME="Bench Author", GIT_AUTHOR_EMAIL="bench@example.com",
           GIT_COMMITTER_NAME="Bench Author", GIT_COMMITTER_EMAIL="bench@example.com",
           GIT_AUTHOR_DATE="2024-01-01T00:00:00Z", GIT_COMMITTER_DATE="2024-01-01T00:00:00Z")

START = 1_500_000_000  # seconds since the epoch of the first commit


def git(folder, *args, **kw):
    return subprocess.run(["git", "-C", folder, *args], env=ENV, check=True, **kw)


def file_path(i):
    return "src/d%03d/file%05d.txt" % (i // 100, i)


def stream(out, commits, files, branches, tags):
    rnd = random.Random(1)
    w = out.write

    def data(text):
        b = text.encode()
        w(b"data %d\n" % len(b))
        w(b)
        w(b"\n")

    def commit_header(ref, mark, when, message):
        w(b"commit %s\nmark :%d\n" % (ref.encode(), mark))
        w(b"author Bench Author <bench@example.com> %d +0000\n" % when)
        w(b"committer Bench Author <bench@example.com> %d +0000\n" % when)
        data(message)

    mark = 1
    when = START
    commit_header("refs/heads/main", mark, when, "initial import\n")
    for i in range(files):
        w(b"M 100644 inline %s\n" % file_path(i).encode())
        data("file %d\nline two\n" % i)
    w(b"\n")
    heads = {"main": mark}
    names = ["main"] + ["feature-%d" % k for k in range(1, branches)]
    for n in names[1:]:
        heads[n] = mark
    tag_every = max(1, commits // max(1, tags))
    tagged = 0
    for c in range(1, commits):
        mark += 1
        when += 60
        # About half the commits go to main, the rest to the other branches.
        branch = "main" if (rnd.random() < 0.5 or len(names) == 1) else rnd.choice(names[1:])
        commit_header("refs/heads/" + branch, mark, when, "change %d on %s\n\nbody of %d\n" % (c, branch, c))
        w(b"from :%d\n" % heads[branch])
        if branch == "main" and len(names) > 1 and c % 997 == 0:
            other = rnd.choice(names[1:])
            w(b"merge :%d\n" % heads[other])
        for _ in range(rnd.randint(1, 3)):
            f = rnd.randrange(files)
            w(b"M 100644 inline %s\n" % file_path(f).encode())
            data("file %d\nchanged in commit %d\n" % (f, c))
        w(b"\n")
        heads[branch] = mark
        if tagged < tags and c % tag_every == tag_every - 1:
            tagged += 1
            w(b"tag v%d.%d\nfrom :%d\n" % (tagged // 10, tagged % 10, heads["main"]))
            w(b"tagger Bench Author <bench@example.com> %d +0000\n" % when)
            data("release %d\n" % tagged)
    w(b"done\n")
    return tagged


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("--commits", type=int, default=100_000)
    p.add_argument("--files", type=int, default=5000)
    p.add_argument("--branches", type=int, default=5)
    p.add_argument("--tags", type=int, default=200)
    p.add_argument("--stashes", type=int, default=3)
    a = p.parse_args()
    if os.path.exists(a.folder) and os.listdir(a.folder):
        sys.exit("folder exists and is not empty: " + a.folder)
    os.makedirs(a.folder, exist_ok=True)
    git(a.folder, "init", "-q", "-b", "main")
    fi = subprocess.Popen(["git", "-C", a.folder, "fast-import", "--quiet", "--done"],
                          stdin=subprocess.PIPE, env=ENV)
    tagged = stream(fi.stdin, a.commits, a.files, a.branches, a.tags)
    fi.stdin.close()
    if fi.wait() != 0:
        sys.exit("git fast-import failed")
    git(a.folder, "checkout", "-q", "-f", "main")
    for s in range(a.stashes):
        with open(os.path.join(a.folder, file_path(s)), "a") as f:
            f.write("stashed change %d\n" % s)
        git(a.folder, "stash", "push", "-q", "-m", "stash %d" % s)
    for i in range(20):
        with open(os.path.join(a.folder, file_path(i * 7)), "a") as f:
            f.write("work in progress\n")
    for i in range(10):
        with open(os.path.join(a.folder, "untracked-%d.txt" % i), "w") as f:
            f.write("new\n")
    count = git(a.folder, "rev-list", "--all", "--count", capture_output=True, text=True).stdout.strip()
    print("made %s: %s commits, %d files, %d tags, %d stashes"
          % (a.folder, count, a.files, tagged, a.stashes))


if __name__ == "__main__":
    main()
