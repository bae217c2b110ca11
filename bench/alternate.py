#!/usr/bin/env python3
"""Runs builds of the program on one board in alternating blocks, so that the drift of a shared
machine's speed falls on every build alike.

    bench/alternate.py BOARD ROUNDS BLOCK NAME=PROGRAM...

A PROGRAM may be followed by its arguments, separated by blanks ("check=build/kelvanir --check").
Each round runs every program BLOCK times in a row (the order turning by one each round), with
standard input, output and error on /dev/null and the environment of the benchmark driver; the
first three runs of every block are dropped. Prints per program the fastest, tenth-percentile
and median wall time and the mean user and system time of the child, in milliseconds.
"""
import os
import statistics
import sys
import time

ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": "xterm"}
DROPPED = 3


def run(board, program):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(board)
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            argv = program.split()
            os.execve(argv[0], argv, ENVIRONMENT)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{program} failed with status {status}")
    return wall * 1e3, usage.ru_utime * 1e3, usage.ru_stime * 1e3


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    board, rounds, block = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    programs = [argument.split("=", 1) for argument in sys.argv[4:]]
    runs = {name: [] for name, _ in programs}
    for round_number in range(rounds):
        turn = round_number % len(programs)
        for name, program in programs[turn:] + programs[:turn]:
            runs[name].extend([run(board, program) for _ in range(block)][DROPPED:])
    print(f"{'program':12} {'fastest':>8} {'p10':>8} {'median':>8} {'user':>7} {'system':>7}")
    for name, _ in programs:
        walls = sorted(wall for wall, _, _ in runs[name])
        user = statistics.mean(u for _, u, _ in runs[name])
        system = statistics.mean(s for _, _, s in runs[name])
        print(f"{name:12} {walls[0]:8.2f} {walls[len(walls) // 10]:8.2f} "
              f"{statistics.median(walls):8.2f} {user:7.2f} {system:7.2f}")


if __name__ == "__main__":
    main()
