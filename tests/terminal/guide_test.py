#!/usr/bin/python3
"""board-check guide under a pseudo-terminal, the technician played.

    guide_test.py WORK_DIR PROGRAM

PROGRAM is board-check, on the simulated board. Each board is a run of
`board-check guide --no-pause --json-file R` in a pseudo-terminal of its own,
with its own lock scope, live file and probe file. The technician takes the
cable off and puts it back by writing the live file whole (a rename), and
answers each meter question with the probe file's level at the terminal
named. Every single fault under both pulls must end as that fault alone
within two readings that tell something and one cable move; a fixed sample
of pairs must end as the pair for at least 95% of them. Then the mode's
other paths as a person meets them: q, s, an answer that fits nothing, the
cable asked back, Ctrl-C, the board's lock held while a question waits, and
no terminal at all.
"""
import json
import multiprocessing
import os
import pty
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import time

work, program = sys.argv[1], sys.argv[2]
failed = []

CABLE_OFF = "Take the cable off the board, then press Enter."
CABLE_BACK = "Put the cable back on, then press Enter."
METER = re.compile(r"Port ([AB]) holds 0x([0-9A-F]{2}) now: [^\n]*\. Measure line ([AB])([0-7]) "
                   r"against ground with a meter\. Is it high\? \[y/n/s/q\]")
LEFT = re.compile(r"^(\d+) explanations? left$")
FITS_NOTHING = ("that reading fits none of the explanations left: check the meter's ground "
                "and the line")
SETTINGS = ("DIO_SIM_FAULTS", "DIO_SIM_PORTB", "DIO_SIM_BOARD", "DIO_SIM_PULL", "DIO_SIM_LIVE",
            "DIO_SIM_PROBE_FILE", "DIO_SIM_FLAKY_SEED")


def fail(case, message):
    failed.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}", flush=True)


def expect(case, condition, message):
    if not condition:
        fail(case, message)
    return condition


# --- The faults ---------------------------------------------------------------

def single_faults():
    """Every single fault of the simulated board, in tests/planted_faults.h's
    order: each line's stuck, dead input and dead output stages, then each
    wire's opening, and each pair of wires shorted and swapped."""
    items = []
    for port in "AB":
        for n in range(8):
            for level in "01":
                items += [f"{port}{n}:stuck={level}", f"{port}{n}:reads={level}"]
            items.append(f"{port}{n}:no-drive")
    for n in range(8):
        items.append(f"wire{n}:open")
        for m in range(n + 1, 8):
            items += [f"wire{n}-{m}:short", f"wire{n}-{m}:swap"]
    return items


def named(item):
    """The fault as the record names it once its cause is known: kind,
    wires, direction, and the cause or the line."""
    line = re.fullmatch(r"([AB])(\d):(stuck|reads)=([01])|([AB])(\d):no-drive", item)
    if line and line.group(3) == "stuck":
        port, n, level = line.group(1), int(line.group(2)), line.group(4)
        return {"kind": "stuck-" + ("high" if level == "1" else "low"), "wires": [n],
                "direction": "both", "causes": [f"line-{port.lower()}-stuck"]}
    if line and line.group(3) == "reads":
        # A line that reads a level of its own is read when the other port drives.
        port, n, level = line.group(1), int(line.group(2)), line.group(4)
        return {"kind": "reads-" + ("high" if level == "1" else "low"), "wires": [n],
                "direction": "b-to-a" if port == "A" else "a-to-b", "line": f"{port}{n}"}
    if line:
        port, n = line.group(5), int(line.group(6))
        return {"kind": "no-drive", "wires": [n],
                "direction": "a-to-b" if port == "A" else "b-to-a", "line": f"{port}{n}"}
    wire = re.fullmatch(r"wire(\d):open", item)
    if wire:
        return {"kind": "open", "wires": [int(wire.group(1))], "direction": "both"}
    pair = re.fullmatch(r"wire(\d)-(\d):(short|swap)", item)
    return {"kind": pair.group(3), "wires": [int(pair.group(1)), int(pair.group(2))],
            "direction": "both"}


def fault_names(record):
    """The digital check's faults in the record, each as named() gives one,
    or None when the record holds several explanations or none."""
    checks = [c for c in record.get("checks", []) if c.get("name") == "digital"]
    if len(checks) != 1:
        return None
    names = []
    for fault in checks[0].get("faults", []):
        if "alternatives" in fault or fault.get("kind") == "wiring-ambiguous":
            return None
        names.append({k: fault[k] for k in ("kind", "wires", "direction", "causes", "line")
                      if k in fault})
    return names


def same_names(got, want):
    key = lambda names: sorted(json.dumps(n, sort_keys=True) for n in names)
    return got is not None and key(got) == key(want)


def terminal_index(port, n):
    return (0 if port == "A" else 8) + n


def fighting(items, pull, cable_on, port, pattern, measured):
    """Whether driving `pattern` on `port` fights something on the planted
    board other than at the node measured: a stuck line at the other
    level, or two driven lines of different levels shorted together. The
    model: each wire joins A's line n to B's line (n, or its swap partner)
    while the cable is on and the wire not open; a short joins two wires."""
    nodes = {t: {t} for t in range(16)}

    def join(s, t):
        merged = nodes[s] | nodes[t]
        for u in merged:
            nodes[u] = merged

    reach = list(range(8))
    opened = set()
    for item in items:
        swap = re.fullmatch(r"wire(\d)-(\d):swap", item)
        if swap:
            n, m = int(swap.group(1)), int(swap.group(2))
            reach[n], reach[m] = m, n
        wire = re.fullmatch(r"wire(\d):open", item)
        if wire:
            opened.add(int(wire.group(1)))
    if cable_on:
        for n in range(8):
            if n not in opened:
                join(n, 8 + reach[n])
        for item in items:
            short = re.fullmatch(r"wire(\d)-(\d):short", item)
            if short:
                # Shorts are at port A's connector.
                join(int(short.group(1)), int(short.group(2)))
    levels = {}  # terminal: the levels forced on it
    base = 0 if port == "A" else 8
    for n in range(8):
        if not re.search(rf"(^|,){port}{n}:no-drive", ",".join(items)):
            levels.setdefault(base + n, set()).add((pattern >> n) & 1)
    for item in items:
        stuck = re.fullmatch(r"([AB])(\d):stuck=([01])", item)
        if stuck:
            levels.setdefault(terminal_index(stuck.group(1), int(stuck.group(2))), set()).add(
                int(stuck.group(3)))
    seen = set()
    for t in range(16):
        node = frozenset(nodes[t])
        if node in seen:
            continue
        seen.add(node)
        forced = set().union(*(levels.get(u, set()) for u in node))
        if len(forced) > 1 and measured not in node:
            return True
    return False


# --- One run of the guide -----------------------------------------------------

def write_live(path, text):
    with open(path + ".new", "w") as live:
        live.write(text)
    os.replace(path + ".new", path)


def play(name, faults, pull="down", answer=None, arguments=()):
    """Runs the guide on a board with `faults` in a pseudo-terminal of its
    own and plays the technician: `answer(prompt, index, probe)` gives the
    keys for a prompt (the default: the right answer), where index counts
    the prompts; Enter at a cable prompt moves the cable, unless given as
    (b"\\r", None). Returns what was seen."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "locks"))
    live = os.path.join(folder, "board.live")
    probe = os.path.join(folder, "board.probe")
    record = os.path.join(folder, "record.json")
    out = os.path.join(folder, "stdout.txt")
    err = os.path.join(folder, "stderr.txt")
    pid, fd = pty.fork()
    if pid == 0:
        try:
            for setting in SETTINGS:
                os.environ.pop(setting, None)
            # The board's lock in a scope of this board's own.
            os.environ.update(DIO_LOCK_DIR=os.path.join(folder, "locks"), DIO_SIM_FAULTS=faults,
                              DIO_SIM_PULL=pull, DIO_SIM_LIVE=live, DIO_SIM_PROBE_FILE=probe,
                              LC_ALL="C.UTF-8")
            # The report to a file: the prompts go to the terminal itself.
            os.dup2(os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 1)
            os.dup2(os.open(err, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 2)
            os.execv(program, [program, "guide", "--no-pause", "--json-file", record,
                               *arguments])
        finally:
            os._exit(127)
    seen = {"transcript": "", "prompts": [], "events": [], "status": None, "timeout": False,
            "probes": [], "keys": [], "live": None}
    text = ""
    cable_on = True
    done = 0  # how much of text the technician has read
    deadline = time.monotonic() + 120
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], min(left, 60))[0]:
            seen["timeout"] = True
            os.kill(pid, signal.SIGKILL)
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        text = (text + chunk.decode("utf-8", "replace")).replace("\r\n", "\n")
        # Whole lines are events; a prompt's line may wait for its answer
        # without its line end.
        while True:
            rest = text[done:]
            end = rest.find("\n")
            line = rest if end < 0 else rest[:end]
            bare = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", line)
            prompt = None
            if bare == CABLE_OFF or bare == CABLE_BACK or METER.fullmatch(bare):
                prompt = bare
            elif end < 0:
                break
            done += len(line) + (0 if end < 0 else 1)
            if prompt is None:
                if bare:
                    seen["events"].append(bare)
                continue
            seen["events"].append(bare)
            index = len(seen["prompts"])
            seen["prompts"].append(bare)
            try:
                with open(probe) as levels:
                    level = levels.read().strip()
            except FileNotFoundError:
                level = ""
            seen["probes"].append((level, cable_on))
            keys = (answer or right_answer)(bare, index, level)
            # (keys, None): Enter at a cable prompt, the cable left as it is.
            moved = not isinstance(keys, tuple)
            keys = keys if moved else keys[0]
            if moved and bare == CABLE_OFF and keys == b"\r":
                write_live(live, "cable=out\n")
                cable_on = False
            elif moved and bare == CABLE_BACK and keys == b"\r":
                write_live(live, "cable=in\n")
                cable_on = True
            seen["keys"].append(keys)
            if keys:
                os.write(fd, keys)
            if end < 0:
                break
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    seen["transcript"] = text
    seen["status"] = os.waitstatus_to_exitcode(status)
    for key, path in (("stdout", out), ("stderr", err), ("live", live), ("rest", probe)):
        try:
            with open(path) as contents:
                seen[key] = contents.read()
        except FileNotFoundError:
            seen[key] = None
    try:
        with open(record) as contents:
            seen["record"] = json.load(contents)
    except (FileNotFoundError, ValueError):
        seen["record"] = None
    return seen


def right_answer(prompt, index, level):
    """The technician who measures right: Enter for the cable, and the
    probe's level at the terminal named."""
    meter = METER.fullmatch(prompt)
    if not meter:
        return b"\r"
    at = terminal_index(meter.group(3), int(meter.group(4)))
    return b"y" if level[at:at + 1] == "1" else b"n"


def counted(seen):
    """The steps as the terminal showed them: the readings, those of them
    after which fewer explanations were left, the meter readings after
    which as many were left, and the cable moves."""
    left = None
    readings = telling = idle_meters = cable_offs = 0
    pending = None
    for event in seen["events"]:
        number = LEFT.fullmatch(event)
        if number:
            now = int(number.group(1))
            if pending in ("meter", "off"):
                readings += 1
                telling += 1 if left is not None and now < left else 0
            if pending == "meter" and left is not None and now >= left:
                idle_meters += 1
            left, pending = now, None
        elif event == CABLE_OFF:
            cable_offs += 1
            pending = "off"
        elif event == CABLE_BACK:
            pending = "back"
        elif METER.fullmatch(event):
            pending = "meter"
    return readings, telling, idle_meters, cable_offs, left


def at_rest(items, pull):
    """The probe's levels with both ports inputs and the cable on: each
    terminal at the undriven level but where a line is stuck (with the
    cable on, at both ends of its wire)."""
    levels = ["1" if pull == "up" else "0"] * 16
    for item in items:
        stuck = re.fullmatch(r"([AB])(\d):stuck=([01])", item)
        if stuck:
            n = int(stuck.group(2))
            levels[n] = levels[8 + n] = stuck.group(3)
    return "".join(levels)


def at_rest_off(items, pull):
    """The same with the cable off: a stuck line's level at its own end."""
    levels = ["1" if pull == "up" else "0"] * 16
    for item in items:
        stuck = re.fullmatch(r"([AB])(\d):stuck=([01])", item)
        if stuck:
            levels[terminal_index(stuck.group(1), int(stuck.group(2)))] = stuck.group(3)
    return "".join(levels)


def steps_shown(seen):
    """The guide's steps as the terminal asked them and the technician
    answered them, each with the number left after it, in the record's
    terms."""
    steps = []
    keys = iter(seen["keys"])
    for event in seen["events"]:
        number = LEFT.fullmatch(event)
        if number and steps and steps[-1]["left"] is None:
            steps[-1]["left"] = int(number.group(1))
            continue
        meter = METER.fullmatch(event)
        if event in (CABLE_OFF, CABLE_BACK):
            next(keys)
            steps.append({"step": "cable_off" if event == CABLE_OFF else "cable_back",
                          "port": None, "driven": None, "line": None, "answer": None,
                          "left": None})
        elif meter:
            key = next(keys)
            steps.append({"step": "meter", "port": meter.group(1),
                          "driven": int(meter.group(2), 16),
                          "line": meter.group(3) + meter.group(4),
                          "answer": {b"y": "high", b"n": "low"}.get(key), "left": None})
    return steps


def steps_recorded(record):
    return [{k: entry.get(k) for k in ("step", "port", "driven", "line", "answer", "left")}
            for entry in (record or {}).get("guide", [])]


def rest_after(seen, items, pull):
    """The probe's levels at rest after the guide's last call: the cable as
    it was at the last step that called the board (a meter's, or the read
    with the cable off); putting it back calls nothing."""
    cable_on = True
    for prompt, (_, on) in zip(seen["prompts"], seen["probes"]):
        if prompt == CABLE_OFF:
            cable_on = False
        elif METER.fullmatch(prompt):
            cable_on = on
    return at_rest(items, pull) if cable_on else at_rest_off(items, pull)


# --- The technician played over every single fault and a sample of pairs ----

def walk(job):
    """One board played right through: what the test checks of it."""
    name, items, pull = job
    seen = play(name, ",".join(items), pull)
    readings, telling, idle_meters, cable_offs, left = counted(seen)
    unsafe = []
    for prompt, (_, cable_on) in zip(seen["prompts"], seen["probes"]):
        meter = METER.fullmatch(prompt)
        if meter:
            if fighting(items, pull, cable_on, meter.group(1), int(meter.group(2), 16),
                        terminal_index(meter.group(3), int(meter.group(4)))):
                unsafe.append(prompt)
    result = {"name": name, "items": items, "pull": pull, "status": seen["status"],
              "timeout": seen["timeout"], "readings": readings, "telling": telling,
              "cable_offs": cable_offs, "idle_meters": idle_meters, "left": left,
              "unsafe": unsafe,
              "names": fault_names(seen["record"]) if seen["record"] else None,
              "want": [named(item) for item in items],
              "contradicted": FITS_NOTHING in seen["transcript"],
              "cable_in": seen["live"] in (None, "cable=in\n"),
              "rest": seen["rest"], "rest_want": rest_after(seen, items, pull),
              "stderr": seen["stderr"], "events": seen["events"],
              "mode": (seen["record"] or {}).get("mode"), "shown": steps_shown(seen),
              "recorded": steps_recorded(seen["record"])}
    shutil.rmtree(os.path.join(work, name), ignore_errors=True)
    return result


def pool_size():
    # ctest counts the test as 4 processors.
    return max(1, min(4, os.cpu_count() or 1))


def single_boards(pool):
    case = "the technician played, every single fault"
    items = single_faults()
    # 8 lines of each port with 5 faults each, 8 open wires, 28 pairs of
    # wires shorted and 28 swapped.
    expect(case, len(items) == 2 * 8 * 5 + 8 + 28 + 28, f"{len(items)} single faults")
    jobs = [(f"single-{i}-{pull}", [item], pull)
            for i, item in enumerate(items) for pull in ("down", "up")]
    results = pool.map(walk, jobs)
    boards = named_count = max_telling = max_readings = max_offs = 0
    for r in results:
        label = f"{r['items'][0]} pull {r['pull']}"
        boards += 1
        good = same_names(r["names"], r["want"])
        named_count += 1 if good and r["status"] == 3 else 0
        max_telling = max(max_telling, r["telling"])
        max_readings = max(max_readings, r["readings"])
        max_offs = max(max_offs, r["cable_offs"])
        trail = " | ".join(r["events"])[-900:]
        if not expect(case, not r["timeout"], f"{label}: no end within 120 s: {trail}"):
            continue
        expect(case, r["status"] == 3, f"{label}: exit status {r['status']}: {r['stderr']!r}")
        expect(case, good, f"{label}: the record names {r['names']}, not {r['want']}: {trail}")
        expect(case, r["telling"] <= 2, f"{label}: {r['telling']} readings told: {trail}")
        expect(case, r["cable_offs"] <= 1, f"{label}: the cable taken off {r['cable_offs']} times")
        # Useful steps only: a meter question that is answered right splits
        # what is left, whatever the answer.
        expect(case, r["idle_meters"] == 0, f"{label}: a meter reading told nothing: {trail}")
        expect(case, r["left"] in (None, 1), f"{label}: {r['left']} explanations left at the end")
        expect(case, not r["unsafe"], f"{label}: drove against a fault: {r['unsafe']}")
        expect(case, not r["contradicted"], f"{label}: a right answer fit nothing: {trail}")
        expect(case, r["cable_in"], f"{label}: the cable was left off")
        expect(case, r["mode"] == "guide", f"{label}: \"mode\": {r['mode']!r}")
        expect(case, r["recorded"] == r["shown"],
               f"{label}: the record's steps {r['recorded']}, not those taken {r['shown']}")
        expect(case, r["rest"] is not None and r["rest"].strip() == r["rest_want"],
               f"{label}: the board not at rest at the end: {r['rest']!r}, "
               f"not {r['rest_want']!r}")
    over = sum(1 for r in results if r["readings"] > 2)
    print(f"single faults: {boards} boards, {named_count} named as planted, at most "
          f"{max_telling} readings that told (at most {max_readings} readings, counting the "
          f"cable-off read that tells nothing, more than 2 on {over} boards), at most "
          f"{max_offs} cable-off", flush=True)


def wires_of(item):
    """The wires a fault is on: a line's is its wire."""
    return {int(n) for n in re.findall(r"(?:^[AB]|wire|-)(\d)", item)}


def refused(pair):
    """Whether the simulated board refuses the pair: a line stuck or reading
    both ways, or two swaps that share a wire."""
    first, second = pair
    same_line = first.split(":")[0] == second.split(":")[0]
    if same_line and first.split("=")[0] == second.split("=")[0]:
        return True
    return first.endswith(":swap") and second.endswith(":swap") and \
        bool(wires_of(first) & wires_of(second))


def pairs(pool, count=400):
    """A fixed sample of pairs: each must end at rest with the cable on,
    driving nothing against a fault; those on separate wires (where neither
    fault hides the other, or moves its line to another wire) must end as
    the planted pair for at least 95% of them."""
    case = "the technician played, sampled pairs"
    items = single_faults()
    draws = random.Random(22)
    jobs = []
    chosen = set()
    while len(jobs) < count:
        pair = tuple(sorted(draws.sample(items, 2)))
        if refused(pair) or pair in chosen:
            continue
        chosen.add(pair)
        jobs.append((f"pair-{len(jobs)}", list(pair), "up" if len(jobs) % 2 else "down"))
    results = pool.map(walk, jobs)
    named_all = separate = named_separate = max_telling = 0
    missed = []
    for r in results:
        label = f"{','.join(r['items'])} pull {r['pull']}"
        if not expect(case, not r["timeout"], f"{label}: no end within 120 s"):
            continue
        expect(case, r["status"] in (0, 3), f"{label}: exit status {r['status']}")
        expect(case, not r["unsafe"], f"{label}: drove against a fault: {r['unsafe']}")
        expect(case, r["cable_in"], f"{label}: the cable was left off")
        expect(case, r["cable_offs"] <= 1, f"{label}: the cable taken off {r['cable_offs']} times")
        expect(case, r["idle_meters"] == 0, f"{label}: a meter reading told nothing")
        good = same_names(r["names"], r["want"]) and r["status"] == 3
        named_all += 1 if good else 0
        if not wires_of(r["items"][0]) & wires_of(r["items"][1]):
            separate += 1
            named_separate += 1 if good else 0
            max_telling = max(max_telling, r["telling"])
            if not good:
                missed.append(f"{label}: {r['names']}: {' | '.join(r['events'])[-600:]}")
    print(f"pairs: {named_all} of {len(results)} named as planted; on separate wires, "
          f"{named_separate} of {separate}, at most {max_telling} readings that told",
          flush=True)
    for line in missed:
        print(f"  not named: {line}", flush=True)
    expect(case, named_separate * 100 >= separate * 95,
           f"{named_separate} of {separate} pairs on separate wires named as planted")


# --- The mode's other paths, as a person meets them ---------------------------

def keys_at(which, keys):
    """The right answers, but `keys` at the prompt `which` picks (given the
    prompt and its index)."""
    def answer(prompt, index, level):
        return keys if which(prompt, index) else right_answer(prompt, index, level)
    return answer


def first_meter(prompt, index):
    return index == 0 and METER.fullmatch(prompt) is not None


def report_ended(case, seen, status=3):
    """The guide ended with its report on standard output and its record."""
    expect(case, seen["status"] == status, f"exit status {seen['status']}, not {status}: "
           f"{seen['stderr']!r}")
    expect(case, not seen["timeout"], "no end within 120 s")
    expect(case, "result: FAULT" in (seen["stdout"] or ""), f"report: {seen['stdout']!r}")
    expect(case, seen["record"] is not None and seen["record"].get("result") == "fault",
           f"record: {seen['record'] and seen['record'].get('result')}")


def quit_at_a_meter():
    case = "q at a meter question"
    # An open wire 3: the first question holds A3 high, which the probe shows.
    seen = play("quit", "wire3:open", "down", keys_at(first_meter, b"q"))
    report_ended(case, seen)
    expect(case, len(seen["prompts"]) == 1 and METER.fullmatch(seen["prompts"][0]),
           f"prompts: {seen['prompts']}")
    expect(case, seen["probes"] and seen["probes"][0][0][3:4] == "1",
           f"the pattern held at the question: {seen['probes'][:1]}")
    expect(case, (seen["rest"] or "").strip() == "0" * 16, f"not at rest: {seen['rest']!r}")
    # What was left when q came: the three causes of wire 3 reading low.
    names = fault_names(seen["record"]) if seen["record"] else None
    expect(case, names == [{"kind": "stuck-low", "wires": [3], "direction": "both",
                            "causes": ["line-a-stuck", "line-b-stuck", "wire-open"]}],
           f"record: {names}")


def quit_with_the_cable_off():
    case = "q at a meter question with the cable off"
    # A3 stuck low: A3 measured, the cable off, A3 measured again.
    seen = play("quit-off", "A3:stuck=0", "down",
                keys_at(lambda prompt, index: index == 2, b"q"))
    prompts = seen["prompts"]
    expect(case, len(prompts) >= 3 and prompts[1] == CABLE_OFF and METER.fullmatch(prompts[2]),
           f"prompts: {prompts}")
    expect(case, seen["prompts"][3:] == [CABLE_BACK], f"the cable not asked back: "
           f"{seen['prompts']}")
    expect(case, seen["live"] == "cable=in\n", f"live file: {seen['live']!r}")
    report_ended(case, seen)
    names = fault_names(seen["record"]) if seen["record"] else None
    expect(case, names == [{"kind": "stuck-low", "wires": [3], "direction": "both",
                            "causes": ["line-a-stuck", "line-b-stuck"]}], f"record: {names}")


def quit_at_the_cable():
    case = "q at the cable-off prompt"
    seen = play("quit-cable", "A3:stuck=0", "down",
                keys_at(lambda prompt, index: prompt == CABLE_OFF, b"q"))
    report_ended(case, seen)
    expect(case, seen["prompts"][-1:] == [CABLE_OFF], f"prompts: {seen['prompts']}")
    expect(case, seen["live"] is None, f"live file: {seen['live']!r}")
    expect(case, (seen["rest"] or "").strip() == "0" * 16, f"not at rest: {seen['rest']!r}")


def the_cable_asked_back():
    case = "the cable asked back at the end"
    seen = play("back", "B6:stuck=1", "up")
    report_ended(case, seen)
    expect(case, seen["prompts"].count(CABLE_OFF) == 1 and seen["prompts"][-1] == CABLE_BACK,
           f"prompts: {seen['prompts']}")
    expect(case, seen["live"] == "cable=in\n", f"live file: {seen['live']!r}")
    # The report follows the cable's return: nothing asked after it.
    tail = seen["transcript"][seen["transcript"].rfind(CABLE_BACK):]
    expect(case, not METER.search(tail), f"after the cable came back: {tail!r}")


def skips():
    case = "s at a meter question"
    seen = play("skip", "wire3:open", "down", keys_at(first_meter, b"s"))
    report_ended(case, seen)
    meters = [p for p in seen["prompts"] if METER.fullmatch(p)]
    expect(case, len(meters) >= 2 and meters[1] != meters[0],
           f"no other step offered after the skip: {seen['prompts']}")
    recorded = steps_recorded(seen["record"])
    at = seen["events"].index(meters[0]) if meters else 0
    expect(case, seen["events"][at + 1:at + 2] == ["3 explanations left"],
           f"after the skip: {seen['events'][at + 1:at + 2]}")
    # Skipped, the three causes of wire 3 reading low are all still left.
    expect(case, [(e["step"], e["answer"], e["left"]) for e in recorded[:1]] ==
           [("meter", "skipped", 3)], f"the skip's record: {recorded[:1]}")
    names = fault_names(seen["record"]) if seen["record"] else None
    expect(case, same_names(names, [named("wire3:open")]), f"record: {names}")

    case = "s at every meter question"
    seen = play("skip-all", "wire3:open", "down",
                keys_at(lambda prompt, index: METER.fullmatch(prompt) is not None, b"s"))
    report_ended(case, seen)
    expect(case, len(seen["prompts"]) < 40, f"{len(seen['prompts'])} prompts")
    meters = [p for p in seen["prompts"] if METER.fullmatch(p)]
    expect(case, len(meters) >= 2, f"prompts: {seen['prompts']}")
    names = fault_names(seen["record"]) if seen["record"] else None
    # Nothing measured: the causes stay as the check left them.
    expect(case, names == [{"kind": "stuck-low", "wires": [3], "direction": "both",
                            "causes": ["line-a-stuck", "line-b-stuck", "wire-open"]}],
           f"record: {names}")
    expect(case, seen["live"] in (None, "cable=in\n"), f"live file: {seen['live']!r}")


def fits_nothing():
    case = "a reading that fits nothing"
    # A3 stuck low under a pull up: after A3 read low while held high, A3
    # or B3 is stuck. Enter at the cable prompt with the cable still on
    # reads A3 and B3 low together, which neither gives.
    seen = play("nothing", "A3:stuck=0", "up",
                keys_at(lambda prompt, index: prompt == CABLE_OFF, (b"\r", None)))
    expect(case, FITS_NOTHING in seen["events"], f"no {FITS_NOTHING!r}: {seen['events']}")
    report_ended(case, seen)
    after = seen["events"][seen["events"].index(FITS_NOTHING) + 1:] \
        if FITS_NOTHING in seen["events"] else []
    expect(case, not any(METER.fullmatch(e) for e in after), f"asked on after it: {after}")
    names = fault_names(seen["record"]) if seen["record"] else None
    expect(case, names == [{"kind": "stuck-low", "wires": [3], "direction": "both",
                            "causes": ["line-a-stuck", "line-b-stuck"]}],
           f"what was left before it: {names}")
    expect(case, seen["record"] is not None and seen["record"].get("guide_contradicted") is True,
           "the record has no \"guide_contradicted\": true")


def ctrl_c():
    # A3 stuck low: a meter question first, the cable's prompts later.
    for case, at in (("Ctrl-C at a meter question", first_meter),
                     ("Ctrl-C at the cable-back prompt",
                      lambda prompt, index: prompt == CABLE_BACK)):
        seen = play("stop", "A3:stuck=0", "down", keys_at(at, b"\x03"))
        expect(case, seen["status"] == 130, f"exit status {seen['status']}")
        expect(case, "stopped by SIGINT" in (seen["stderr"] or ""),
               f"stderr: {seen['stderr']!r}")
        expect(case, (seen["rest"] or "").strip() == "0" * 16, f"not at rest: {seen['rest']!r}")
        expect(case, seen["prompts"] and at(seen["prompts"][-1], len(seen["prompts"]) - 1),
               f"asked on after Ctrl-C: {seen['prompts']}")
        expect(case, seen["record"] is not None and seen["record"].get("stopped") is True,
               f"record: {seen['record'] and seen['record'].get('stopped')}")


def the_lock_held():
    case = "the board's lock held while a question waits"
    folder = os.path.join(work, "lock")
    other = {}

    def answer(prompt, index, level):
        if index == 0:
            environment = {k: v for k, v in os.environ.items() if k not in SETTINGS}
            # The same probe file: a call of the other run would rewrite it.
            environment.update(DIO_LOCK_DIR=os.path.join(folder, "locks"),
                               DIO_SIM_FAULTS="wire3:open",
                               DIO_SIM_PROBE_FILE=os.path.join(folder, "board.probe"))
            run = subprocess.run([program, "digital"], stdin=subprocess.DEVNULL,
                                 capture_output=True, env=environment, timeout=60)
            other.update(status=run.returncode, errors=run.stderr.decode())
            with open(os.path.join(folder, "board.probe")) as levels:
                other["after"] = levels.read().strip()
            other["before"] = level
        return right_answer(prompt, index, level)

    seen = play("lock", "wire3:open", "down", answer)
    report_ended(case, seen)
    expect(case, other.get("status") == 1, f"the other run's exit status {other.get('status')}")
    expect(case, re.search(r"board 0 is in use by another program \(process \d+\)",
                           other.get("errors", "")), f"stderr: {other.get('errors')!r}")
    expect(case, other.get("after") == other.get("before") and other.get("before", "")[3:4] == "1",
           f"the held pattern changed under the other run: {other}")


def no_terminal():
    case = "no terminal"
    folder = os.path.join(work, "no-terminal")
    os.makedirs(os.path.join(folder, "locks"))
    environment = {k: v for k, v in os.environ.items() if k not in SETTINGS}
    environment.update(DIO_LOCK_DIR=os.path.join(folder, "locks"), DIO_SIM_FAULTS="wire3:open",
                       DIO_SIM_PROBE_FILE=os.path.join(folder, "board.probe"))
    # A session of its own: no controlling terminal to open.
    run = subprocess.run([program, "guide", "--json-file", os.path.join(folder, "record.json")],
                         stdin=subprocess.DEVNULL, capture_output=True, env=environment,
                         start_new_session=True, timeout=60)
    errors = run.stderr.decode()
    expect(case, run.returncode == 2, f"exit status {run.returncode}")
    expect(case, "guide needs a terminal" in errors and "board-check digital" in errors,
           f"stderr: {errors!r}")
    expect(case, not os.path.exists(os.path.join(folder, "board.probe")),
           "the board was called")


if __name__ == "__main__":
    os.environ["LC_ALL"] = "C.UTF-8"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    began = time.monotonic()
    with multiprocessing.get_context("fork").Pool(pool_size()) as boards:
        single_boards(boards)
        pairs(boards)
    for path in (quit_at_a_meter, quit_with_the_cable_off, quit_at_the_cable,
                 the_cable_asked_back, skips, fits_nothing, ctrl_c, the_lock_held,
                 no_terminal):
        try:
            path()
        except Exception as error:  # one path's surprise fails it, not the rest
            fail(path.__name__, repr(error))
    print(f"{time.monotonic() - began:.1f} s with {pool_size()} boards at a time", flush=True)
    if failed:
        print(f"{len(failed)} failed")
        sys.exit(1)
    print("guide: every case passed")
