#!/usr/bin/python3
"""board-check summary's HTML page, in a real browser.

    summary_html_test.py CHROMIUM XMLLINT WORK_DIR PROGRAM [PREFIX...]

A log of board-check's own records on the simulated board, spread over
three UTC days; the page must be well-formed, refer to nothing outside
itself and hold no script; headless chromium must load it without a console
message from the page, and its DOM must hold a Pareto bar for each fault
with its units, most first, and a bar for each day with that day's units
and the units that passed. A log of one day has no bars of days.
"""
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys

chromium, xmllint, work, program, prefix = sys.argv[1:5] + [sys.argv[5:]]
os.environ["LC_ALL"] = "C.UTF-8"
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "locks"))
os.environ["DIO_LOCK_DIR"] = os.path.join(work, "locks")
failed = []


def fail(case, message):
    failed.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


class Elements(html.parser.HTMLParser):
    """Every element's tag and attributes, and the text of <style>."""

    def __init__(self):
        super().__init__()
        self.elements = []
        self.style = ""
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        self.elements.append((tag, dict(attrs)))
        self.in_style = tag == "style"

    def handle_startendtag(self, tag, attrs):
        self.elements.append((tag, dict(attrs)))

    def handle_endtag(self, tag):
        self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.style += data


def parse(text):
    parser = Elements()
    parser.feed(text)
    return parser


def chromium_run(folder, *arguments):
    profile = os.path.join(folder, "profile")
    shutil.rmtree(profile, ignore_errors=True)
    command = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0", *arguments]
    return subprocess.run(command, capture_output=True, timeout=120)


def board_check(arguments, faults):
    result = subprocess.run(prefix + [program] + arguments + ["--no-pause"],
                            env={**os.environ, "DIO_SIM_FAULTS": faults}, capture_output=True,
                            timeout=120)
    if result.returncode not in (0, 3):
        fail("setup", f"{arguments}: exit {result.returncode}: {result.stderr.decode()}")


# Records of the simulated board, each then moved to its day:
#   2026-12-18  SN-1 fault (wire 3 open), SN-2 pass
#   2026-12-19  SN-1 pass, SN-3 fault (short 1-2), SN-4 fault (wire 3 open)
#   2026-12-20  SN-5 pass
# Per day: 18th 2 units, 1 passed; 19th 3 units, 1 passed; 20th 1, 1.
# Pareto: wire 3 stuck low or open 2 units, wires 1 and 2 shorted 1.
made = os.path.join(work, "made.jsonl")
runs = [("SN-1", "wire3:open", "2026-12-18T09:00:00Z"), ("SN-2", "", "2026-12-18T10:00:00Z"),
        ("SN-1", "", "2026-12-19T09:00:00Z"), ("SN-3", "wire1-2:short", "2026-12-19T10:00:00Z"),
        ("SN-4", "wire3:open", "2026-12-19T11:00:00Z"), ("SN-5", "", "2026-12-20T09:00:00Z")]
for serial, faults, _ in runs:
    board_check(["digital", "--serial", serial, "--append", made], faults)
with open(made, encoding="utf-8") as f:
    records = [json.loads(line) for line in f]
log = os.path.join(work, "days <&> \u00e9.jsonl")
with open(log, "w", encoding="utf-8") as f:
    for record, (_, _, started) in zip(records, runs):
        record["started"] = started
        f.write(json.dumps(record) + "\n")


def page(case, log_path, bars, days):
    folder = os.path.join(work, case)
    os.makedirs(folder)
    path = os.path.join(folder, "summary \u8a66.html")
    result = subprocess.run(prefix + [program, "summary", "--html", path, log_path],
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        fail(case, f"exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        return
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lint = subprocess.run([xmllint, "--noout", path], capture_output=True)
    if lint.returncode != 0:
        fail(case, "not well-formed: " + lint.stderr.decode(errors="replace"))
    source = parse(text)
    for tag, attributes in source.elements:
        if tag in ("script", "link", "img", "iframe", "object", "embed", "base", "image", "use"):
            fail(case, f"a <{tag}> element")
        for name, value in attributes.items():
            if name in ("src", "href", "xlink:href", "action", "srcset", "data") or \
                    name.startswith("on"):
                fail(case, f"<{tag} {name}={value!r}>")
    if re.search(r"url\(|@import", source.style):
        fail(case, "the style loads something")
    if "@page { size: A4" not in source.style:
        fail(case, "no A4 page size")

    shown = chromium_run(folder, "--dump-dom", "file://" + path)
    if shown.returncode != 0:
        fail(case, "chromium failed: " + shown.stderr.decode(errors="replace")[-500:])
        return
    console = [line for line in shown.stderr.decode(errors="replace").splitlines()
               if ":CONSOLE" in line]
    if console:
        fail(case, f"the console: {console}")
    dom = parse(shown.stdout.decode())
    classes = lambda attributes: attributes.get("class", "").split()
    found_bars = [(a["data-fault"], int(a["data-units"])) for t, a in dom.elements
                  if t == "rect" and "bar" in classes(a)]
    if found_bars != bars:
        fail(case, f"Pareto bars {found_bars}, expected {bars}")
    found_days = [(a["data-day"], int(a["data-units"]), int(a["data-passed"]))
                  for t, a in dom.elements if t == "rect" and "day" in classes(a)]
    if found_days != days:
        fail(case, f"days {found_days}, expected {days}")
    if not any(t == "svg" and "pareto" in classes(a) for t, a in dom.elements):
        fail(case, "no Pareto chart")


page("three days", log,
     [("wire 3 stuck low or open", 2), ("wires 1 and 2 shorted", 1)],
     [("2026-12-18", 2, 1), ("2026-12-19", 3, 1), ("2026-12-20", 1, 1)])
one_day = os.path.join(work, "one day.jsonl")
with open(one_day, "w", encoding="utf-8") as f:
    for record, (_, _, started) in zip(records, runs):
        record["started"] = "2026-12-18" + started[10:]
        f.write(json.dumps(record) + "\n")
page("one day", one_day,
     [("wire 3 stuck low or open", 2), ("wires 1 and 2 shorted", 1)], [])

if failed:
    sys.exit(1)
print("PASS: the summary page in a browser")
