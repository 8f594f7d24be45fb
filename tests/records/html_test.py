#!/usr/bin/python3
"""board-check's HTML record, in a real browser.

    html_test.py CHROMIUM XMLLINT WORK_DIR PROGRAM [PREFIX...]

For each case one run writes the record; the record must be well-formed,
refer to nothing outside itself and hold no script; headless chromium must
load it without a console message from the page, and its DOM must hold one
wire element per wire with its verdict, the plot's points at the voltages
driven and read, and the counter's count; each wire drawn from the pin of
A's line it names to the pin of B's line it reaches; printed, it must be A4. With GUIDE_RECORD set (the program that writes a
hand-built guide's records), the browser's page must hold the guide's
table of steps, and a contradicted guide's sentence.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys

chromium, xmllint, work, program, prefix = sys.argv[1:5] + [sys.argv[5:]]
os.environ["LC_ALL"] = "C.UTF-8"  # Wine reads the command line in the locale's encoding
# The board's lock in a folder of this run's own, so that parallel tests
# on board 0 do not refuse each other.
os.makedirs(os.path.join(work, "locks"), exist_ok=True)
os.environ["DIO_LOCK_DIR"] = os.path.join(work, "locks")
failed = []

SERIAL = "SN <&\"'> \u00fc\u03a9"

# The analog sweep's outputs in volts, from the board's output range: -5 V
# at count 0, +5 V at 65536, so 1024 is -4.84375 V.
SWEEP = {0: [-4.8438, -2.5, 0.0, 2.5, 4.8438], 1: [0.0, 2.5, 4.8438, -4.8438, -2.5]}


def fail(case, message):
    failed.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


class Elements(html.parser.HTMLParser):
    """Every element's tag and attributes, and the text of <style>; the
    lines inside each <g>, by the group's id."""

    def __init__(self):
        super().__init__()
        self.elements = []
        self.style = ""
        self.in_style = False
        self.group = None
        self.lines = {}

    def handle_starttag(self, tag, attrs):
        self.elements.append((tag, dict(attrs)))
        self.in_style = tag == "style"
        if tag == "g":
            self.group = dict(attrs).get("id")
        elif tag == "line" and self.group is not None:
            self.lines.setdefault(self.group, []).append(dict(attrs))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        self.handle_endtag(tag)

    def handle_endtag(self, tag):
        self.in_style = False
        if tag == "g":
            self.group = None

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


def classes(attributes):
    return attributes.get("class", "").split()


def check(case, environment, arguments, expected_status, wires, points, counted, ends=None):
    """`ends`: B's line each wire reaches, None where no cable is drawn;
    by default its own."""
    folder = os.path.join(work, case.replace(" ", "-") + " \u00e9\u03a9")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    record = os.path.join(folder, "record \u8a66.html")
    command = prefix + [program] + arguments + [
        "--serial", SERIAL, "--operator", "Ann", "--html", record, "--no-pause"]
    result = subprocess.run(command, env={**os.environ, **environment}, capture_output=True,
                            timeout=120)
    if result.returncode != expected_status:
        fail(case, f"exit status {result.returncode}, expected {expected_status}: "
             f"{result.stderr.decode(errors='replace')}")
        return
    with open(record, encoding="utf-8") as f:
        text = f.read()

    # Well-formed, self-contained, and nothing to run.
    lint = subprocess.run([xmllint, "--noout", record], capture_output=True)
    if lint.returncode != 0:
        fail(case, "not well-formed: " + lint.stderr.decode(errors="replace"))
    page = parse(text)
    for tag, attributes in page.elements:
        if tag in ("script", "link", "img", "iframe", "object", "embed", "base", "image", "use"):
            fail(case, f"a <{tag}> element")
        for name, value in attributes.items():
            if name in ("src", "href", "xlink:href", "action", "srcset", "data") or \
                    name.startswith("on"):
                fail(case, f"<{tag} {name}={value!r}>")
    if re.search(r"url\(|@import", page.style):
        fail(case, "the style loads something")
    if "@page { size: A4" not in page.style:
        fail(case, "no A4 page size")

    # Loaded by a browser: no console message from the page.
    shown = chromium_run(folder, "--dump-dom", "file://" + record)
    if shown.returncode != 0:
        fail(case, "chromium failed: " + shown.stderr.decode(errors="replace")[-500:])
        return
    console = [line for line in shown.stderr.decode(errors="replace").splitlines()
               if ":CONSOLE" in line]
    if console:
        fail(case, f"the console: {console}")
    dom = parse(shown.stdout.decode())

    found = {}
    for tag, attributes in dom.elements:
        if tag == "g" and "wire" in classes(attributes):
            wire = int(attributes["data-wire"])
            if wire in found:
                fail(case, f"wire {wire} drawn twice")
            found[wire] = attributes.get("data-verdict")
    if found != wires:
        fail(case, f"wires {found}, expected {wires}")

    # Each wire from its A pin to the B pin it reaches, as drawn.
    pins = {a["data-pin"]: (float(a["cx"]), float(a["cy"])) for tag, a in dom.elements
            if tag == "circle" and "data-pin" in a}
    for tag, attributes in dom.elements:
        if tag != "g" or "wire" not in classes(attributes):
            continue
        wire = int(attributes["data-wire"])
        reaches = (ends or {}).get(wire, wire)
        expected_to = "" if reaches is None else f"B{reaches}"
        if attributes.get("data-from") != f"A{wire}" or \
                attributes.get("data-to") != expected_to:
            fail(case, f"wire {wire} from {attributes.get('data-from')} to "
                 f"{attributes.get('data-to')}, expected A{wire} to {expected_to or 'nothing'}")
        lines = dom.lines.get(attributes["id"], [])
        if reaches is None:
            if lines:
                fail(case, f"wire {wire} drawn where no cable is")
            continue
        drawn = [((float(l["x1"]), float(l["y1"])), (float(l["x2"]), float(l["y2"])))
                 for l in lines]
        if drawn != [(pins.get(f"A{wire}"), pins.get(expected_to))]:
            fail(case, f"wire {wire} drawn as {drawn}, not from pin A{wire} to {expected_to}")

    plotted = {}
    for tag, attributes in dom.elements:
        if "point" in classes(attributes) and "data-step" in attributes:
            key = (int(attributes["data-channel"]), int(attributes["data-step"]))
            plotted[key] = (float(attributes["data-driven-v"]), float(attributes["data-read-v"]))
    if set(plotted) != set(points):
        fail(case, f"points {sorted(plotted)}, expected {sorted(points)}")
    for (channel, step), read in points.items():
        driven_read = plotted.get((channel, step))
        if driven_read is None:
            continue
        driven = SWEEP[channel][step - 1]
        if abs(driven_read[0] - driven) > 0.0002 or abs(driven_read[1] - (driven + read)) > 0.002:
            fail(case, f"channel {channel} step {step} at {driven_read}, expected driven "
                 f"{driven} read {driven + read}")

    counters = [a for tag, a in dom.elements if a.get("id") == "counter-picture"]
    got = int(counters[0]["data-counted"]) if counters else None
    if got != counted:
        fail(case, f"counted {got}, expected {counted}")
    results = [a for tag, a in dom.elements if a.get("id") == "result"]
    serials = [a for tag, a in dom.elements if a.get("id") == "serial"]
    if not results or not serials:
        fail(case, "no result or serial in the header")

    # Printed: A4 pages.
    pdf = os.path.join(folder, "record.pdf")
    printed = chromium_run(folder, "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
                           "file://" + record)
    with open(pdf, "rb") as f:
        boxes = set(re.findall(rb"/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\]", f.read()))
    sizes = {(round(float(w) / 72 * 25.4), round(float(h) / 72 * 25.4)) for w, h in boxes}
    if printed.returncode != 0 or sizes != {(210, 297)}:
        fail(case, f"printed on pages of {sizes} mm, not A4")


GOOD = {n: "good" for n in range(8)}
ALL_POINTS = {(c, s): 0.0 for c in (0, 1) for s in range(1, 6)}

check("all pass", {}, ["all"], 0, GOOD, ALL_POINTS, 5)
check("shorted and swapped; the counter and channel 1 off",
      {"DIO_SIM_FAULTS": "wire2-5:short,wire0-7:swap,counter:open,analog1:offset=+50"},
      ["all"], 3,
      {**GOOD, 0: "swap", 7: "swap", 2: "short", 5: "short"},
      {**ALL_POINTS, **{(1, s): 0.05 for s in range(1, 6)}}, 0, {0: 7, 7: 0})
check("a crossed wire with a second fault, and a flaky wire",
      {"DIO_SIM_FAULTS": "wire1-6:swap,wire1:open,wire3:flaky"}, ["digital", "--repeat", "3"], 3,
      {**GOOD, 1: "stuck-low", 6: "swap", 3: "intermittent"}, {}, None, {1: 6, 6: 1})
check("port B held with no cable", {"DIO_SIM_PORTB": "0x55"}, ["digital"], 3,
      {n: "port-held" for n in range(8)}, {}, None, {n: None for n in range(8)})
check("an absent board", {"DIO_SIM_BOARD": "absent"}, ["all"], 1,
      {n: "unknown" for n in range(8)}, {}, None)


class GuideTable(html.parser.HTMLParser):
    """The rows of the table of a guide's steps, each its data-step and
    its cells' text; the text of the contradicted guide's sentence."""

    def __init__(self):
        super().__init__()
        self.rows = []
        self.in_table = False
        self.cell = None
        self.sentence = None
        self.in_sentence = False
        self.contradicted = None

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "section" and attributes.get("id") == "guide":
            self.contradicted = attributes.get("data-contradicted")
        if tag == "table" and attributes.get("id") == "guide-steps":
            self.in_table = True
        elif self.in_table and tag == "tr" and "data-step" in attributes:
            self.rows.append((attributes["data-step"], []))
        elif self.in_table and tag == "td" and self.rows:
            self.cell = ""
        if tag == "p" and attributes.get("id") == "guide-contradicted":
            self.in_sentence = True
            self.sentence = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.in_table = False
        elif tag == "td" and self.cell is not None:
            self.rows[-1][1].append(self.cell)
            self.cell = None
        elif tag == "p":
            self.in_sentence = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.in_sentence:
            self.sentence += data


# A guide's steps, from a hand-built report that guide_record writes: a
# table in the page as the browser builds it, a row a step with what it
# drove, measured, answered and read, and what it left.
GUIDE_FIRST = [("cable_off", ["1", "cable off", "", "", "", "0x00", "0x08", "2"])]
GUIDE_ROWS = {
    "": [("meter", ["2", "meter reading", "A 0x08", "A3", "skipped", "", "", "2"]),
         ("meter", ["3", "meter reading", "B 0xF7", "B3", "low", "", "", "1"]),
         ("cable_back", ["4", "cable back", "", "", "", "", "", "1"])],
    "contradicted": [("meter", ["2", "meter reading", "A 0x08", "A3", "high", "", "", "2"])],
}
FITS_NOTHING = ("that reading fits none of the explanations left: check the meter's ground "
                "and the line")
guide_record = os.environ.get("GUIDE_RECORD")
for kind, rows in GUIDE_ROWS.items() if guide_record else ():
    case = f"a guide's steps {kind}".strip()
    folder = os.path.join(work, case.replace(" ", "-").replace("'", ""))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    record = os.path.join(folder, "record.html")
    subprocess.run([guide_record, "html", record] + ([kind] if kind else []), check=True)
    lint = subprocess.run([xmllint, "--noout", record], capture_output=True)
    if lint.returncode != 0:
        fail(case, "not well-formed: " + lint.stderr.decode(errors="replace"))
    shown = chromium_run(folder, "--dump-dom", "file://" + record)
    console = [line for line in shown.stderr.decode(errors="replace").splitlines()
               if ":CONSOLE" in line]
    if shown.returncode != 0 or console:
        fail(case, f"chromium {shown.returncode}, the console: {console}")
        continue
    table = GuideTable()
    table.feed(shown.stdout.decode())
    if table.rows != GUIDE_FIRST + rows:
        fail(case, f"rows {table.rows}, expected {GUIDE_FIRST + rows}")
    expected = ("true", FITS_NOTHING) if kind else ("false", None)
    if (table.contradicted, table.sentence) != expected:
        fail(case, f"contradicted {table.contradicted!r}, sentence {table.sentence!r}, "
             f"expected {expected}")

if failed:
    sys.exit(1)
print("PASS: the HTML record in headless chromium")
