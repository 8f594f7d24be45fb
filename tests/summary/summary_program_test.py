#!/usr/bin/python3
"""board-check summary over records that board-check itself wrote on the
simulated board: a log made with --serial and --append, a record made with
--json-file, a torn last line, a file that is not there and dates.

    summary_program_test.py WORK_DIR PROGRAM [PREFIX...]

The figures expected are worked out below from the runs made.
"""
import datetime
import json
import os
import shutil
import subprocess
import sys

work, program, prefix = sys.argv[1], sys.argv[2], sys.argv[3:]
os.environ["LC_ALL"] = "C.UTF-8"  # Wine reads the command line in the locale's encoding
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "locks"))
# The board's lock of this run's own, whatever the environment holds.
os.environ["DIO_LOCK_DIR"] = os.path.join(work, "locks")
failed = []


def fail(message):
    failed.append(message)
    print("FAIL: " + message)


def run(arguments, faults="", status=None):
    environment = {**os.environ, "DIO_SIM_FAULTS": faults}
    pause = [] if arguments[0] == "summary" else ["--no-pause"]
    result = subprocess.run(prefix + [program] + arguments + pause, env=environment,
                            capture_output=True, timeout=300)
    if status is not None and result.returncode != status:
        fail(f"{arguments}: exit status {result.returncode}, expected {status}: "
             f"{result.stderr.decode(errors='replace')}")
    return result


log = os.path.join(work, "station log \u00e9.jsonl")
record = os.path.join(work, "record \u03a9.json")
# The runs, in order; board-check exits 3 on a fault, 0 on a pass.
run(["all", "--serial", "SN-1", "--append", log], "wire3:open", 3)
run(["all", "--serial", "SN-1", "--append", log], "", 0)
run(["digital", "--serial", "SN-2", "--append", log], "wire1-2:short", 3)
run(["digital", "--serial", "SN-3", "--append", log], "", 0)
run(["digital", "--append", log], "", 0)
run(["counter", "--serial", "SN-4", "--json-file", record], "counter:open", 3)
run(["digital", "--repeat", "2", "--serial", "SN-2", "--station", "other", "--append", log],
    "wire1-2:short", 3)

# Seven records: six in the log, one in the record file. Units SN-1 (fault,
# then pass), SN-2 (fault twice), SN-3 (pass), SN-4 (fault), and one record
# without a serial. Yield: SN-1 and SN-3, 2 of 4; first pass: SN-3, 1 of 4;
# retests: 6 serialized records less 4 units. Each fault on one unit of the
# three faulty ones.
result = run(["summary", log, record], status=0)
text = result.stdout.decode()
for line in ["records read: 7", "tests of units: 7", "units: 4, and 1 record without a serial",
             "yield: 2 of 4 units (50.0%)", "first-pass yield: 1 of 4 units (25.0%)",
             "retests: 2", "results: 3 pass, 4 fault, 0 error, 0 stopped",
             "faults, most first, in 3 faulty units:",
             "  counter miscounts: 1 unit (33%)", "  wire 3 stuck low or open: 1 unit (33%)",
             "  wires 1 and 2 shorted: 1 unit (33%)"]:
    if line not in text.splitlines():
        fail(f"the text lacks {line!r}:\n{text}")

result = run(["summary", "--json", "--by", "station", log, record], status=0)
try:
    figures = json.loads(result.stdout)
except ValueError as error:
    figures = {}
    fail(f"the JSON does not read: {error}: {result.stdout[:300]!r}")
if figures:
    expected = {"records": 7, "tests": 7, "units": 4, "unserialized": 1, "retests": 2,
                "faulty_units": 3, "bad_lines": 0, "by": "station"}
    for key, value in expected.items():
        if figures.get(key) != value:
            fail(f"JSON {key} {figures.get(key)!r}, expected {value!r}")
    if figures.get("yield") != {"passed": 2, "share": 0.5}:
        fail(f"JSON yield {figures.get('yield')}")
    if figures.get("results") != {"pass": 3, "fault": 4, "error": 0, "stopped": 0}:
        fail(f"JSON results {figures.get('results')}")
    faults = [(f["kind"], f.get("wires"), f["causes"], f["units"]) for f in figures["faults"]]
    if faults != [("counter-miscount", None, [], 1),
                  ("stuck-low", [3], ["line-a-stuck", "line-b-stuck", "wire-open"], 1),
                  ("short", [1, 2], [], 1)]:
        fail(f"JSON faults {faults}")
    groups = {g["key"]: (g["records"], g["units"]) for g in figures.get("groups", [])}
    if groups.get("other") != (1, 1) or sum(r for r, _ in groups.values()) != 7:
        fail(f"groups by station {groups}")

# A log whose writer died within its last line: one bad line, named.
torn = os.path.join(work, "torn.jsonl")
with open(log, "rb") as f:
    lines = f.read().splitlines(keepends=True)
with open(torn, "wb") as f:
    f.write(b"".join(lines) + lines[0][: len(lines[0]) // 2])
result = run(["summary", "--json", torn], status=0)
figures = json.loads(result.stdout)
if figures["records"] != 6 or figures["bad_lines"] != 1 or \
        figures["bad"] != [{"file": torn, "line": 7, "why": "not JSON"}]:
    fail(f"torn log: records {figures['records']}, bad {figures['bad']}")

# A file that is not there: named, exit 1, and the others still summed up.
missing = os.path.join(work, "no such log.jsonl")
result = run(["summary", missing, log], status=1)
if "board-check: could not read " not in result.stderr.decode() or \
        "no such log.jsonl" not in result.stderr.decode():
    fail(f"the missing file is not named: {result.stderr.decode()!r}")
if "records read: 6" not in result.stdout.decode():
    fail(f"the readable log is not summed up: {result.stdout.decode()!r}")

# Dates: the runs were today (UTC); since tomorrow leaves every one outside.
tomorrow = (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=1)).date()
result = run(["summary", "--json", "--since", tomorrow.isoformat(), log], status=0)
figures = json.loads(result.stdout)
if (figures["records"], figures["outside_dates"], figures["tests"]) != (6, 6, 0):
    fail(f"since tomorrow: {figures['records']}, {figures['outside_dates']}, {figures['tests']}")

if failed:
    sys.exit(1)
print("PASS: summary of board-check's own records")
