#!/usr/bin/env python3
"""Runs a command and prints the peak memory of it and all its descendants.

    treepeak.py OUT CMD...

Every 50 ms the proportional set size (Pss) of the command's process and of
every process below it is read from /proc/PID/smaps_rollup and summed: pages
that forked processes share count once, split among them, as the kernel
accounts them. The largest sum seen, in kB, is written to OUT; the command's
exit status is this script's. Standard output and error pass through.
"""

import os
import subprocess
import sys
import time

INTERVAL = 0.05


def children_of():
    """Maps each process id to the ids of its children."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                # The name may hold spaces and parentheses: the fields
                # after the last ")" are fixed.
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def pss_kb(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_pss(root):
    children = children_of()
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += pss_kb(pid)
        todo.extend(children.get(pid, []))
    return total


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, command = sys.argv[1], sys.argv[2:]
    child = subprocess.Popen(command)
    peak = 0
    while child.poll() is None:
        peak = max(peak, tree_pss(child.pid))
        time.sleep(INTERVAL)
    with open(out, "w") as f:
        f.write("%d\n" % peak)
    return child.returncode


if __name__ == "__main__":
    sys.exit(main())
