#!/usr/bin/python3
"""board-check summary against jq over a log of 200,000 records.

    summary_bench.py BOARD_CHECK WORK_DIR [RECORDS]

The log is made from records board-check writes on the simulated board, a
pass and a record of each of several faults, repeated with new serials (one
record in ten a retest of an earlier unit), start times 3 s apart and four
stations. jq extracts each record's serial, result and faults, the least
that summary reads; summary reads the whole record and works out every
figure. Prints the best wall time of two runs of each, their ratio, jq's
version and each one's peak memory. Figures only: nothing fails on them.
"""
import os
import random
import resource
import shutil
import subprocess
import sys
import time

program, work = sys.argv[1], sys.argv[2]
count = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "locks"))
os.environ["DIO_LOCK_DIR"] = os.path.join(work, "locks")

templates = os.path.join(work, "templates.jsonl")
for faults in ["", "", "", "wire3:open", "wire1-2:short", "wire1:open,wire2:open", "counter:open",
               "analog1:offset=+500", "A5:no-drive", "wire2-5:swap", "wire1:flaky"]:
    subprocess.run([program, "all", "--serial", "TEMPLATE", "--station", "st-1", "--operator",
                    "Ann", "--append", templates, "--no-pause"],
                   env={**os.environ, "DIO_SIM_FAULTS": faults}, stdout=subprocess.DEVNULL,
                   check=False)
with open(templates, encoding="utf-8") as f:
    lines = [line.rstrip("\n") for line in f]

log = os.path.join(work, "log.jsonl")
random.seed(7)
units = 0
start = 1797753600  # 2026-12-20T08:00:00Z
with open(log, "w", encoding="utf-8") as out:
    for i in range(count):
        if units and random.random() < 0.1:
            serial = "SN-%06d" % random.randrange(units)
        else:
            serial = "SN-%06d" % units
            units += 1
        line = random.choice(lines).replace('"serial": "TEMPLATE"', f'"serial": "{serial}"', 1)
        at = line.index('"started": "') + 12
        started = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(start + 3 * i))
        line = line[:at] + started + line[at + 20:]
        line = line.replace('"station": "st-1"', f'"station": "st-{i % 4 + 1}"', 1)
        out.write(line + "\n")


def measure(command):
    """The best wall time of two runs, and the peak resident set in KiB."""
    best = None
    peak = 0
    for _ in range(2):
        # A child of its own for each run, so that its peak is its own.
        timer = [sys.executable, "-c",
                 "import resource, subprocess, sys, time\n"
                 "t = time.monotonic()\n"
                 "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)\n"
                 "t = time.monotonic() - t\n"
                 "print(t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"] + command
        wall, rss = subprocess.run(timer, capture_output=True, text=True,
                                   check=True).stdout.split()
        best = float(wall) if best is None else min(best, float(wall))
        peak = max(peak, int(rss))
    return best, peak


size = os.path.getsize(log)
print(f"log: {count:,} records, {size / 1e6:.0f} MB, {units:,} units")
summary_time, summary_peak = measure([program, "summary", log])
jq_filter = "[.serial, .result, ([.checks[]? | .faults[]? | [.kind, .wires]])]"
jq_time, jq_peak = measure(["jq", "-c", jq_filter, log])
version = subprocess.run(["jq", "--version"], capture_output=True, text=True).stdout.strip()
print(f"summary: {summary_time:.2f} s ({size / 1e6 / summary_time:.0f} MB/s), "
      f"peak {summary_peak / 1024:.1f} MiB")
print(f"{version} -c '{jq_filter}': {jq_time:.2f} s, peak {jq_peak / 1024:.1f} MiB")
print(f"ratio jq / summary: {jq_time / summary_time:.1f}")
shutil.rmtree(work, ignore_errors=True)
