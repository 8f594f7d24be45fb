#!/usr/bin/python3
"""board-check's JUnit XML, read by a consumer we did not write.

    junit_test.py XMLLINT WORK_DIR PROGRAM [PREFIX...]

PROGRAM is board-check (or board-check.exe, run by the PREFIX, such as
wine-run). For each case one run writes the text report to standard output
and the JUnit and JSON reports to files; junitparser must read every case,
its counts must match the JSON's, each failure must carry the text's
sentences, and xmllint must accept the file. With GUIDE_RECORD set (the
program that writes a hand-built guide's records), a guide's steps must be
its digital testcase's system-out.
"""
import json
import os
import shutil
import subprocess
import sys

from junitparser import Error, Failure, JUnitXml, Skipped

xmllint, work, program, prefix = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
# Wine reads the Unix command line in the locale's encoding.
os.environ["LC_ALL"] = "C.UTF-8"
# The board's lock in a folder of this run's own, so that parallel tests
# on board 0 do not refuse each other.
os.makedirs(os.path.join(work, "locks"), exist_ok=True)
os.environ["DIO_LOCK_DIR"] = os.path.join(work, "locks")
failed = []

# XML's five specials, and letters beyond ASCII and beyond the ANSI code
# page of a western Windows (Greek, CJK).
SERIAL = "SN <&\"'> \u00fc\u20ac\u03a9\u8a66 v1.2"
LOG = os.path.join(work, "station log \u00e9\u03a9.jsonl")
if os.path.exists(LOG):
    os.remove(LOG)


def fail(case, message):
    failed.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def sentences(text, check):
    """The lines the text report indents beneath `check`'s line, up to the
    drawing of the cable, which its heading line introduces with a colon."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(check + ": "):
            found = []
            for below in lines[i + 1:]:
                if not below.startswith("  ") or below.endswith(":"):
                    break
                found.append(below[2:])
            return found
    return None


def run(case, environment, arguments, expected_status):
    folder = os.path.join(work, case.replace(" ", "-") + " \u00e9\u03a9")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    junit = os.path.join(folder, "report \u8a66.xml")
    document = os.path.join(folder, "report.json")
    # The prefix (wine-run) runs a program by its path: the program first.
    command = prefix + [program] + arguments + [
        "--serial", SERIAL, "--junit", junit, "--json-file", document, "--append", LOG,
        "--no-pause"]
    result = subprocess.run(command, env={**os.environ, **environment}, capture_output=True,
                            timeout=120)
    if result.returncode != expected_status:
        fail(case, f"exit status {result.returncode}, expected {expected_status}: "
             f"{result.stderr.decode(errors='replace')}")
        return None
    text = result.stdout.decode().replace("\r\n", "\n")
    with open(document, encoding="utf-8") as f:
        line = f.read()
        report = json.loads(line)
    with open(LOG, encoding="utf-8") as f:
        last = f.readlines()[-1]
    if last != line:
        fail(case, f"the log's last line {last!r}, not the JSON file {line!r}")
    return text, report, junit


def check(case, environment, arguments, expected_status, expected_results):
    got = run(case, environment, arguments, expected_status)
    if got is None:
        return
    text, report, junit = got
    lint = subprocess.run([xmllint, "--noout", junit], capture_output=True)
    if lint.returncode != 0:
        fail(case, "xmllint: " + lint.stderr.decode(errors="replace"))
    xml = JUnitXml.fromfile(junit)
    suites = list(xml)
    if len(suites) != 1 or suites[0].name != "board-check":
        fail(case, f"one testsuite named board-check, not {[s.name for s in suites]}")
        return
    suite = suites[0]
    results = [c["result"] for c in report["checks"]]
    if results != expected_results:
        fail(case, f"the JSON's results {results}, expected {expected_results}")
    # A stopped run is one more test, `run`, in error: never green.
    stopped = 1 if report.get("stopped") else 0
    counts = (suite.tests, suite.failures, suite.errors, suite.skipped)
    expected = (len(results) + stopped, results.count("fault"), results.count("error") + stopped,
                results.count("stopped") + results.count("not-run"))
    if counts != expected:
        fail(case, f"tests, failures, errors, skipped {counts}, expected {expected}")
    properties = {p.name: p.value for p in suite.properties()}
    # XML cannot carry control characters other than tab and line ends:
    # they are written as the text \xNN.
    library = "".join(f"\\x{ord(c):02X}" if ord(c) < 0x20 and c not in "\t\n\r" else c
                      for c in report["library"])
    for name, value in (("serial", SERIAL), ("station", report["station"]),
                        ("library", library), ("version", report["version"]),
                        ("simulated", "true" if report["simulated"] else "false")):
        if properties.get(name) != value:
            fail(case, f"property {name} is {properties.get(name)!r}, expected {value!r}")
    if suite.timestamp + "Z" != report["started"]:
        fail(case, f"timestamp {suite.timestamp}, started {report['started']}")
    cases = list(suite)
    names = [c.name for c in cases]
    if names != [c["name"] for c in report["checks"]] + ["run"] * stopped:
        fail(case, f"testcases {names}")
        return
    if stopped:
        kinds = [type(r) for r in cases[-1].result]
        said = f"stopped by SIGTERM after {report['passes']} of {report['repeat']} passes"
        if kinds != [Error] or cases[-1].result[0].message != said:
            fail(case, f"the run's testcase {kinds} {cases[-1].result}, expected an error {said!r}")
    # The serial in each class name, a '.' in it as '_'.
    classname = "board-check." + SERIAL.replace(".", "_")
    if [c.classname for c in cases] != [classname] * len(cases):
        fail(case, f"class names {[c.classname for c in cases]}, expected {classname!r}")
    for testcase, entry in zip(cases, report["checks"]):
        where = f"{case}, {testcase.name}"
        if abs(float(testcase.time) - entry["duration_s"]) > 1e-6:
            fail(where, f"time {testcase.time}, duration {entry['duration_s']}")
        kinds = [type(r) for r in testcase.result]
        wanted = {"pass": [], "fault": [Failure], "error": [Error],
                  "stopped": [Skipped], "not-run": [Skipped]}[entry["result"]]
        if kinds != wanted:
            fail(where, f"results {kinds}, expected {wanted}")
            continue
        lines = sentences(text, testcase.name)
        if entry["result"] == "fault":
            failure = testcase.result[0]
            if failure.message != lines[0] or failure.text != "\n".join(lines):
                fail(where, f"failure {failure.message!r} / {failure.text!r}, text {lines}")
        if entry["result"] == "error":
            error = testcase.result[0]
            line = next(l for l in text.splitlines() if l.startswith(testcase.name + ": "))
            if not error.message or not line.endswith(" ms: " + error.message):
                fail(where, f"error {error.message!r}, text {line!r}")


check("all pass", {}, ["all"], 0, ["pass", "pass", "pass"])
check("faults in each check",
      {"DIO_SIM_FAULTS": "wire2-5:short,wire0:open,counter:no-clear,analog1:offset=+50"},
      ["all"], 3, ["fault", "fault", "fault"])
check("an absent board", {"DIO_SIM_BOARD": "absent"}, ["all"], 1,
      ["error", "not-run", "not-run"])
check("a stuck line", {"DIO_SIM_FAULTS": "A3:stuck=0"}, ["digital"], 3, ["fault"])
# Stopped by SIGTERM in the counter check, against the recording library
# first on the search path. (Under Wine a stop needs a console: the Wine
# stop test has it.)
if not prefix:
    recording = os.path.join(os.path.dirname(os.path.dirname(program)), "tests", "fake_library")
    check("stopped", {"LD_LIBRARY_PATH": recording, "FAKE_CBW32_SIGNAL": "44:15"}, ["all"], 143,
          ["fault", "stopped", "not-run"])
if not prefix:
    # The library's path, a property, with a control byte and XML's specials:
    # the simulated board copied into such a folder, first on the search path.
    library = os.path.join(work, "lib \x01 <&>")
    os.makedirs(library, exist_ok=True)
    shutil.copy(os.environ["DIO_SIM_LIBRARY"], library)
    check("a library path with a control byte", {"LD_LIBRARY_PATH": library}, [], 0, ["pass"])

# Runs appending at once, one board each (the lock allows one program a
# board; only board 0 answers): every line whole, one a run.
together = os.path.join(work, "together \u03a9.jsonl")
if os.path.exists(together):
    os.remove(together)
runs = [subprocess.Popen(prefix + [program, "all", "--repeat", "20", "--board", str(board),
                                   "--serial", f"unit-{board}", "--append", together,
                                   "--no-pause"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for board in range(4)]
for run_ in runs:
    run_.wait(timeout=120)
with open(together, encoding="utf-8") as f:
    lines = f.read().splitlines()
serials = sorted(json.loads(line)["serial"] for line in lines)
if serials != [f"unit-{board}" for board in range(4)]:
    fail("runs appending at once", f"serials {serials} in {len(lines)} lines")

# A guide's steps, as a hand-built report of guide_record gives them: the
# digital testcase's output after its failure, one line a step, and the
# sentence of an answer that fit nothing.
GUIDE_STEPS = ["1. cable off: A read 0x00, B read 0x08; 2 explanations left"]
GUIDE_ENDS = {
    "": ["2. A drove 0x08, A3 not measured (skipped); 2 explanations left",
         "3. B drove 0xF7, B3 measured: low; 1 explanation left",
         "4. cable back; 1 explanation left"],
    "contradicted": ["2. A drove 0x08, A3 measured: high; 2 explanations left",
                     "that reading fits none of the explanations left: check the meter's "
                     "ground and the line"],
}
guide_record = os.environ.get("GUIDE_RECORD")
for kind, end in GUIDE_ENDS.items() if guide_record else ():
    case = f"a guide's steps {kind}".strip()
    path = os.path.join(work, f"guide {kind}.xml")
    subprocess.run([guide_record, "junit", path] + ([kind] if kind else []), check=True)
    lint = subprocess.run([xmllint, "--noout", path], capture_output=True)
    if lint.returncode != 0:
        fail(case, "xmllint: " + lint.stderr.decode(errors="replace"))
    suite = list(JUnitXml.fromfile(path))[0]
    cases = list(suite)
    if [c.name for c in cases] != ["digital"] or (suite.tests, suite.failures) != (1, 1):
        fail(case, f"testcases {[c.name for c in cases]}, {suite.tests} tests, "
             f"{suite.failures} failures")
        continue
    digital = cases[0]
    if [type(r) for r in digital.result] != [Failure]:
        fail(case, f"results {digital.result}, expected one failure")
    expected = "\n".join(["Guide:"] + GUIDE_STEPS + end) + "\n"
    if digital.system_out != expected:
        fail(case, f"system-out {digital.system_out!r}, expected {expected!r}")

if failed:
    sys.exit(1)
print("PASS: JUnit read by junitparser and xmllint")
