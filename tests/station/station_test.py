#!/usr/bin/python3
"""board-check station, driven as a test line drives it.

    station_test.py WORK_DIR FAKE_LIBRARY_DIR PROGRAM [PREFIX...]

PROGRAM is board-check (or board-check.exe, run by the PREFIX, such as
wine-run), on the simulated board; FAKE_LIBRARY_DIR holds the tests' fake
driver library, whose calls can be slowed. A script feeds it serials through a pipe
and changes the unit between two serials through DIO_SIM_LIVE; each unit's
result line, tally, log line and records are checked. Natively, a person at
a terminal is played too (a pseudo-terminal): the prompts, the retest
question and Ctrl-C during a unit and at the prompt.
"""
import json
import os
import re
import select
import shutil
import subprocess
import sys
import time

work, fake, program, prefix = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
native = not prefix
failed = []

os.environ["LC_ALL"] = "C.UTF-8"
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
# The board's lock scoped to this run, whatever the environment held.
os.environ["DIO_LOCK_DIR"] = os.path.join(work, "locks")
os.makedirs(os.environ["DIO_LOCK_DIR"])
LIVE = os.path.join(work, "unit.live")
os.environ["DIO_SIM_LIVE"] = LIVE
for setting in ("DIO_SIM_FAULTS", "DIO_SIM_PORTB", "DIO_SIM_BOARD", "DIO_SIM_PULL"):
    os.environ.pop(setting, None)

TALLY = re.compile(r"(\d+) units?: (\d+) passed, (\d+) failed; yield [\d.]+%, "
                   r"first-pass yield [\d.]+%\n")
STEM = r"_\d{8}T\d{6}Z(-\d+)?"


def fail(case, message):
    failed.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def expect(case, condition, message):
    if not condition:
        fail(case, message)
    return condition


def unit(faults):
    """The next unit on the fixture: its faults, written whole by a rename."""
    with open(LIVE + ".new", "w") as live:
        live.write(f"faults={faults}\n")
    os.replace(LIVE + ".new", LIVE)


def read_until(fd, pattern, seen, seconds=60):
    """`seen` and what `fd` gives after it, until `pattern` matches what
    came after `seen`."""
    deadline = time.monotonic() + seconds
    text = seen
    while not re.search(pattern, text[len(seen):]):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError(f"no {pattern!r} in {text[-400:]!r}")
        chunk = os.read(fd, 65536)
        if not chunk:
            raise EOFError(f"ended before {pattern!r}: {text[-400:]!r}")
        # A terminal, and Windows' text mode, end lines in CR LF.
        text = (text + chunk.decode("utf-8", "replace")).replace("\r\n", "\n")
    return text


def records(log):
    with open(log, encoding="utf-8") as lines:
        return [json.loads(line) for line in lines]


def piped_line():
    case = "a line of units through a pipe"
    log = os.path.join(work, "line.jsonl")
    folder = os.path.join(work, "records")
    os.makedirs(folder)
    # A new file that a killed station left, of this system's pattern: the
    # next record written there removes it.
    leftover = os.path.join(folder, ".SN-0_20261220T120501Z.json.board-check-Ab12Cd" if native
                            else "SN-0_20261220T120501Z.json.board-check-99-0.tmp")
    with open(leftover, "w") as left:
        left.write("{\"serial\": \"SN-0\"")
    unit("")
    station = subprocess.Popen(
        prefix + [program, "station", "--station", "line-1", "--operator", "op",
                  "--append", log, "--records", folder],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = station.stdout.fileno()

    def scan(serial):
        station.stdin.write(serial.encode() + b"\n")
        station.stdin.flush()

    seen = ""
    steps = [
        # serial, faults of the unit, result, the tally's units, passed, failed
        ("SN-1", "", "PASS", None, (1, 1, 0)),
        ("SN-2", "wire2-5:short", "FAULT", "Wires 2 and 5 are shorted together.", (2, 1, 1)),
        # A retest: without a terminal it is taken as it comes.
        ("SN-2", "", "PASS", None, (2, 2, 0)),
    ]
    try:
        for serial, faults, result, sentence, counts in steps:
            unit(faults)
            start = len(seen)
            scan(serial)
            seen = read_until(out, TALLY, seen)
            got = seen[start:]
            expect(case, re.search(rf"^{serial}: {result} in [\d.]+ ms$", got, re.M),
                   f"{serial}: no result line {result}: {got!r}")
            if sentence:
                expect(case, sentence in got, f"{serial}: no {sentence!r} in {got!r}")
            match = TALLY.search(got)
            expect(case, match and tuple(map(int, match.groups())) == counts,
                   f"{serial}: tally {match.group(0) if match else None!r}, not {counts}")
        # A serial that is no label is refused and asked for again.
        scan("SN\x07bad")
        scan("")
        rest, errors = station.communicate(timeout=60)
    except (TimeoutError, EOFError) as error:
        station.kill()
        fail(case, str(error))
        return
    rest = rest.decode().replace("\r\n", "\n")
    errors = errors.decode().replace("\r\n", "\n")
    expect(case, station.returncode == 0, f"exit status {station.returncode}")
    expect(case, "a serial is printable text of 1 to 64 characters, not \"SN\\x07bad\"" in errors,
           f"no refusal of the bad serial: {errors!r}")
    expect(case, "session: 2 units: 2 passed, 0 failed; yield 100.0%, first-pass yield 50.0%"
           in rest, f"no session tally: {rest!r}")

    logged = records(log)
    expect(case, [(r["serial"], r["result"], r["attempt"], r["mode"], r["station"])
                  for r in logged] ==
           [("SN-1", "pass", 1, "station", "line-1"), ("SN-2", "fault", 1, "station", "line-1"),
            ("SN-2", "pass", 2, "station", "line-1")],
           f"log: {[(r.get('serial'), r.get('result'), r.get('attempt')) for r in logged]}")
    expect(case, not os.path.exists(leftover), f"a killed writer's file was left: {leftover}")
    names = sorted(os.listdir(folder))
    expect(case, len(names) == 9, f"records: {names}")
    recorded = [name for name in names
                if expect(case, re.fullmatch(rf"SN-[12]{STEM}\.(json|xml|html)", name),
                          f"name {name}")]
    stems = sorted({name.rsplit(".", 1)[0] for name in recorded})
    expect(case, len(stems) == 3, f"a unit's three records share one name: {names}")
    for stem in stems:
        with open(os.path.join(folder, stem + ".json"), encoding="utf-8") as record:
            document = json.load(record)
        expect(case, any(document == r for r in logged),
               f"{stem}.json is none of the log's records")
        for suffix in (".xml", ".html"):
            expect(case, os.path.exists(os.path.join(folder, stem + suffix)), f"no {stem}{suffix}")

    # A later session on the same log knows the earlier records.
    unit("")
    again = subprocess.run(prefix + [program, "station", "--append", log],
                           input=b"SN-1\n", capture_output=True, timeout=60)
    expect(case, again.returncode == 0, f"second session: exit status {again.returncode}")
    expect(case, records(log)[-1]["attempt"] == 2,
           f"a retest in a later session: attempt {records(log)[-1].get('attempt')}")


def bad_serials():
    case = "bad serials"
    unit("")
    log = os.path.join(work, "bad.jsonl")
    # line, as the refusal shows it; a NUL byte must not cut a serial short
    # into another, nor a NUL first byte end the session.
    lines = [(b"SN\x00X", "SN\\x00X"), (b"\x00", "\\x00"), (b"S\xffN", "S\\xFFN"),
             (b"S\x1bN\r", "S\\x1BN"), (b"A" * 5000, "A" * 64)]
    station = subprocess.run(prefix + [program, "station", "--append", log],
                             input=b"".join(line + b"\n" for line, _ in lines) + b"SN-OK\n",
                             capture_output=True, timeout=60)
    errors = station.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    expect(case, station.returncode == 0, f"exit status {station.returncode}")
    for _, shown in lines:
        expect(case, f"a serial is printable text of 1 to 64 characters, not \"{shown}" in errors,
               f"no refusal of {shown!r}: {errors!r}")
    expect(case, errors.count("scan it again") == len(lines), f"stderr: {errors!r}")
    expect(case, [r["serial"] for r in records(log)] == ["SN-OK"],
           f"log: {[r.get('serial') for r in records(log)]}")


def no_board():
    case = "no unit answers"
    unit("")
    station = subprocess.run(prefix + [program, "station", "--board", "1", "--append",
                                       os.path.join(work, "none.jsonl")],
                             input=b"SN-1\n\n", capture_output=True, timeout=60)
    errors = station.stderr.decode().replace("\r\n", "\n")
    expect(case, station.returncode == 0, f"exit status {station.returncode}")
    expect(case, "no board answers as board 1: connect the unit, or configure it as board 1"
           in errors, f"stderr: {errors!r}")
    expect(case, not os.path.exists(os.path.join(work, "none.jsonl")), "a record was written")
    expect(case, "session: 0 units" in station.stdout.decode(), station.stdout.decode())


def bad_records():
    case = "a bad records folder"
    unit("")
    log = os.path.join(work, "bad-records.jsonl")
    a_file = os.path.join(work, "a-file")
    with open(a_file, "w") as made:
        made.write("x\n")
    folders = [os.path.join(work, "no-folder"), a_file, os.path.join(a_file, "below")]
    if native and os.geteuid() != 0:
        # Root writes into any folder: a folder that takes no file only
        # for another user.
        folders.append(os.path.join(work, "read-only"))
        os.makedirs(folders[-1], 0o555)
    for folder in folders:
        station = subprocess.run(prefix + [program, "station", "--append", log,
                                           "--records", folder],
                                 input=b"SN-1\n", capture_output=True, timeout=60)
        errors = station.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        # Before any serial is read: no unit tested, no tally.
        expect(case, station.returncode == 2, f"{folder}: exit status {station.returncode}")
        expect(case, re.fullmatch(r"board-check: --records: cannot write records into "
                                  rf"{re.escape(folder)}: [^\n]+\n", errors),
               f"{folder}: stderr {errors!r}")
        expect(case, station.stdout == b"", f"{folder}: stdout {station.stdout!r}")
        expect(case, not os.path.exists(log), f"{folder}: a unit was logged")


def unreadable_log():
    case = "an unreadable log"
    unit("")
    # A folder in the log's place cannot be read, by root too: no history
    # to count attempts from, so no unit is tested.
    log = os.path.join(work, "log-folder")
    os.makedirs(log)
    station = subprocess.run(prefix + [program, "station", "--append", log],
                             input=b"SN-1\n", capture_output=True, timeout=60)
    errors = station.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    expect(case, station.returncode == 1, f"exit status {station.returncode}")
    expect(case, re.fullmatch(rf"board-check: could not read the station log {re.escape(log)}: "
                              r"[^\n]+\n", errors), f"stderr {errors!r}")
    expect(case, station.stdout == b"", f"stdout {station.stdout!r}")
    expect(case, os.listdir(log) == [], f"written into the folder: {os.listdir(log)}")


def at_a_terminal():
    """A person at the station: prompts, a retest asked, Ctrl-C in a unit
    and at the prompt."""
    import pty

    case = "a person at a terminal"
    log = os.path.join(work, "person.jsonl")
    unit("")
    pid, fd = pty.fork()
    if pid == 0:
        # A unit that takes long enough to be stopped: each call 1 ms.
        os.environ["LD_LIBRARY_PATH"] = fake
        os.environ["FAKE_CBW32_DELAY_US"] = "1000"
        os.execv(program, [program, "station", "--append", log, "--repeat", "1000"])
    seen = ""

    def answer(text, then):
        nonlocal seen
        os.write(fd, text.encode())
        seen = read_until(fd, then, seen)

    try:
        seen = read_until(fd, r"Serial \(scan, or Enter to end\): $", seen)
        os.write(fd, b"SN-5\r")
        time.sleep(1.0)
        start = len(seen)
        # Ctrl-C during the unit stops it; the session asks to go on.
        answer("\x03", r"Go on with the next unit\? \[y/n\] $")
        stopped = seen[start:]
        expect(case, "stopped by SIGINT; the board is at rest (ports as inputs)." in stopped,
               f"stop line: {stopped!r}")
        # The fake's readings are no loopback's: stopped, or a fault seen
        # before the stop.
        expect(case, re.search(r"SN-5: (STOPPED|FAULT) in", stopped), f"result line: {stopped!r}")
        answer("y\r", r"Serial \(scan, or Enter to end\): $")
        # The same serial again is a retest, asked first.
        answer("SN-5\r", r"SN-5 was tested at \d\d:\d\d \((STOPPED|FAULT)\); "
                          r"test it again\? \[y/n\] $")
        answer("n\r", r"Serial \(scan, or Enter to end\): $")
        # Ctrl-C at the prompt ends the session.
        answer("\x03", r"session: 1 unit: 0 passed, 1 failed; yield 0\.0%, "
                       r"first-pass yield 0\.0%")
        _, status = os.waitpid(pid, 0)
        expect(case, os.waitstatus_to_exitcode(status) == 0, f"exit status {status}")
    except (TimeoutError, EOFError, OSError) as error:
        try:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        except OSError:
            pass
        fail(case, f"{error}, after {seen[-400:]!r}")
        return
    finally:
        os.close(fd)
    logged = records(log)
    expect(case, len(logged) == 1 and logged[0]["result"] in ("stopped", "fault") and
           logged[0]["serial"] == "SN-5" and logged[0].get("stopped", True),
           f"log: {[(r.get('serial'), r.get('result')) for r in logged]}")


piped_line()
bad_serials()
no_board()
bad_records()
unreadable_log()
if native:
    at_a_terminal()
if failed:
    print(f"{len(failed)} failed")
    sys.exit(1)
print("station: every case passed")
