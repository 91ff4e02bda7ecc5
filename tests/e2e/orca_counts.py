"""How often each action is heard with Orca running: the program's own sentences (its speech
log), Orca's (the SPEECH OUTPUT lines of Orca's debug file), and the AT-SPI events the program
sent that Orca could react to. Both speak through one speech-dispatcher whose output module
writes each text to a file: the run waits until that file is quiet before the next key.

Run by orca_counts.sh with Debian's /usr/bin/python3; arguments: the program's pid, its speech
log, Orca's debug file, the file of heard texts. Prints one row per action: the program's
utterances, Orca's (its key echo left out), the AT-SPI events, then what each said.
"""
import datetime
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
program_log, orca_log, heard_log = sys.argv[2:5]
events = []

WATCHED = (
    "object:state-changed:focused",
    "object:active-descendant-changed",
    "object:text-changed",
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:selection-changed",
    "object:children-changed",
    "window:activate",
)


def on_event(event):
    try:
        app = event.source.getApplication() if event.source is not None else None
        if app is None or app.get_process_id() != pid:
            return
    except Exception:
        return
    events.append(event.type)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def lines(path, keep=lambda line: True):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f if keep(line)]
    except FileNotFoundError:
        return []


def program_lines():
    return lines(program_log, lambda line: line.startswith("speak\t"))


def clock():
    now = datetime.datetime.now()
    return now.hour * 3600 + now.minute * 60 + now.second + now.microsecond / 1e6


def orca_lines():
    """(time, text) of each utterance in Orca's debug file, its key echo left out. Orca writes
    the file late, so its lines are placed by their time stamps, not by when they appear."""
    said = []
    for line in lines(orca_log, lambda line: "SPEECH OUTPUT:" in line):
        stamp, text = line.split(" - SPEECH OUTPUT:", 1)
        # 'text'{'established': False}, or an opening quote alone when the text goes on to
        # the next lines.
        found = re.match(r"\s*'(.*?)'\s*\{'established", text)
        quoted = found.group(1) if found else text.strip().lstrip("'")
        # Key echo: the names of the keys pressed ("tab", "page down", "F2").
        if quoted.strip() == "" or re.fullmatch(r"[A-Za-z0-9 ]+", quoted):
            continue
        h, m, sec = stamp.strip().split(":")
        said.append((int(h) * 3600 + int(m) * 60 + float(sec), quoted))
    return said


def heard_lines():
    return [line for line in lines(heard_log) if line.strip()]


def sizes():
    return tuple(os.path.getsize(p) if os.path.exists(p) else 0 for p in (program_log, heard_log))


def settle(quiet=1.5, longest=10.0):
    """Waits until nothing new has reached the speech synthesiser for `quiet` seconds."""
    end = time.time() + longest
    last, since = sizes(), time.time()
    while time.time() < end:
        pump(0.1)
        now = sizes()
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            return


actions = []


def action(name, *keys, show=True):
    settle()
    started = clock()
    before = (len(program_lines()), len(events))
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
        pump(0.3)
    settle()
    actions.append((name, started, program_lines()[before[0]:], events[before[1]:], show))


def report():
    # Orca's last lines reach its file some time after it said them.
    time.sleep(3)
    said = orca_lines()
    print("action\tprogram\torca\tAT-SPI events")
    for n, (name, started, program, new_events, show) in enumerate(actions):
        until = actions[n + 1][1] if n + 1 < len(actions) else float("inf")
        orca = [text for stamp, text in said if started <= stamp < until]
        if not show:
            continue
        kinds = {}
        for kind in new_events:
            short = kind.replace("object:", "").replace("state-changed:", "").replace("property-change:", "")
            kinds[short] = kinds.get(short, 0) + 1
        print("%s\t%d\t%d\t%s" % (name, len(program), len(orca),
                                    " ".join("%s=%d" % item for item in sorted(kinds.items()))))
        for text in program:
            print("    program: " + text.split("\t", 1)[1])
        for text in orca:
            print("    orca:    " + text.replace("\n", " ").replace("\r", ""))
    sys.stdout.flush()


def wait_for(text, longest=30.0):
    """Waits until the program or Orca has said the text."""
    end = time.time() + longest
    while time.time() < end:
        if any(text in line for line in program_lines() + [t for _, t in orca_lines()] + heard_lines()):
            return
        pump(0.2)
    raise SystemExit("never heard: " + text)


for kind in WATCHED:
    pyatspi.Registry.registerEventListener(on_event, kind)

# The first start: the initial settings, registered with the Y key.
wait_for("年度")
settle()
action("setup", "Tab", "space", show=False)
pump(1.0)
action("setup", "y", show=False)
wait_for("現金出納帳")

action("cash book opens (Enter)", "Return")
# Two entries of the day, so that the grid has rows to move over.
for amount in ("100", "250"):
    action("setup", "F2", show=False)
    action("setup", "Tab", "Tab", "Tab", "Tab", "Tab", show=False)
    action("setup", *amount, show=False)
    action("setup", "F5", show=False)
    action("setup", "y", show=False)
action("Home", "ctrl+Home")
action("Down", "Down")
action("Down", "Down")
action("Up", "Up")
action("Right", "Right")
action("PageDown", "Next")
action("PageUp", "Prior")
action("entry form opens (F2)", "F2")
action("Tab onto 種別", "Tab")
action("Tab onto 科目分類", "Tab")
action("Tab onto 科目", "Tab")
action("Tab onto 摘要", "Tab")
action("entry form closes (Esc)", "Escape")
action("cash book closes (Esc)", "Escape")
# Orca writes its debug file in blocks: more of its output pushes the last lines out.
for _ in range(3):
    action("flush", "shift", show=False)
report()
