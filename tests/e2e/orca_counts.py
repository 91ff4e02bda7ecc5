"""How often each action is heard with Orca running: the program's own sentences (its speech
log), Orca's (the SPEECH OUTPUT lines of Orca's debug file), everything that reached the speech
synthesiser (speech-dispatcher's output module writes each text to a file), and the AT-SPI events
the program sent that Orca could react to.

Run by orca_counts.sh with Debian's /usr/bin/python3; arguments: the program's pid, its speech
log, Orca's debug file, the file of heard texts. Prints one table row per action.
"""
import os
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


def orca_lines():
    return [line for line in lines(orca_log, lambda line: "SPEECH OUTPUT:" in line)
            if line.split("SPEECH OUTPUT:", 1)[1].strip(" '\"") != ""]


def heard_lines():
    return [line for line in lines(heard_log) if line.strip()]


def sizes():
    return tuple(os.path.getsize(p) if os.path.exists(p) else 0 for p in (program_log, orca_log, heard_log))


def settle(quiet=1.5, longest=10.0):
    """Waits until nothing new has been said for `quiet` seconds."""
    end = time.time() + longest
    last, since = sizes(), time.time()
    while time.time() < end:
        pump(0.1)
        now = sizes()
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            return


def action(name, *keys, show=True):
    settle()
    before = (len(program_lines()), len(orca_lines()), len(heard_lines()), len(events))
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
        pump(0.3)
    settle()
    program, orca, heard = program_lines(), orca_lines(), heard_lines()
    new_events = events[before[3]:]
    if not show:
        return
    said_program = program[before[0]:]
    said_orca = orca[before[1]:]
    kinds = {}
    for kind in new_events:
        short = kind.replace("object:", "").replace("state-changed:", "").replace("property-change:", "")
        kinds[short] = kinds.get(short, 0) + 1
    print("%s\t%d\t%d\t%d\t%s" % (name, len(said_program), len(said_orca), len(heard) - before[2],
                                  " ".join("%s=%d" % item for item in sorted(kinds.items()))))
    for text in said_program:
        print("    program: " + text.split("\t", 1)[1])
    for text in said_orca:
        print("    orca:    " + text.split("SPEECH OUTPUT:", 1)[1].strip())
    sys.stdout.flush()


def wait_for(text, longest=20.0):
    end = time.time() + longest
    while time.time() < end:
        if any(text in line for line in program_lines()):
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

print("action\tprogram\torca\theard\tAT-SPI events")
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
