"""Times two commands against each other in alternating rounds and prints the median of the
per-round ratios, so that the load of a shared machine, which drifts over seconds, falls on both
alike. Standard error goes to /dev/null. Each round also times /bin/true, spawned the same way, whose time (starting a process) is
taken off both. Commands are spawned without a shell; "< FILE" and "> FILE" redirect; "A && B" runs
A, then B, and takes the start of a process off once for each.

Usage: python3 paired_ratio.py ROUNDS PREPARE COMMAND FLOOR
  PREPARE runs through sh before each timed command (untimed); "" for none.
Prints: RATIO COMMAND_MS FLOOR_MS (medians) and, last, the median ratio with the start of a
process left in both, as a timing of whole command lines sees it.
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def parse(command):
    """The processes of a command line, each as its words, standard input and output."""
    processes, words, stdin, stdout = [], [], "/dev/null", "/dev/null"
    tokens = iter(shlex.split(command))
    for word in tokens:
        if word == "<":
            stdin = next(tokens)
        elif word == ">":
            stdout = next(tokens)
        elif word == "&&":
            processes.append((words, stdin, stdout))
            words, stdin, stdout = [], "/dev/null", "/dev/null"
        else:
            words.append(word)
    processes.append((words, stdin, stdout))
    return processes


def timed(command, prepare):
    if prepare:
        subprocess.run(["sh", "-c", prepare], check=True)
    began = time.perf_counter()
    for words, stdin, stdout in command:
        actions = [
            (os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0),
            (os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
            (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0),
        ]
        pid = os.posix_spawnp(words[0], words, os.environ, file_actions=actions)
        os.waitpid(pid, 0)
    return time.perf_counter() - began


def main():
    rounds, prepare, command, floor = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    nothing, command, floor = parse("true"), parse(command), parse(floor)
    ratios, whole_ratios, command_times, floor_times = [], [], [], []
    for round_number in range(rounds + 2):
        start = timed(nothing, "")
        pair = [(command, "command"), (floor, "floor")]
        if round_number % 2:
            pair.reverse()
        times = {name: timed(which, prepare) for which, name in pair}
        if round_number < 2:
            continue  # warming up: caches, the page cache, the dynamic loader
        whole_ratios.append(times["command"] / times["floor"])
        processes = {"command": len(command), "floor": len(floor)}
        times = {name: time - start * processes[name] for name, time in times.items()}
        ratios.append(times["command"] / times["floor"])
        command_times.append(times["command"])
        floor_times.append(times["floor"])
    print(f"{statistics.median(ratios):.2f} {statistics.median(command_times) * 1000:.2f} "
          f"{statistics.median(floor_times) * 1000:.2f} {statistics.median(whole_ratios):.2f}")


main()
