"""What a screen reader sees of the setup program through AT-SPI: every Tab stop of the launcher,
the licence page and the install wizard has a name, and the licence text is readable.

Run by installer_accessibility.sh with Debian's /usr/bin/python3 (pyatspi); argument: the pid.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
failures = []
focused = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def pump(seconds=0.3):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)
        pump(0.4)


def application():
    for _ in range(150):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    raise SystemExit("the setup program never appeared on the accessibility bus")


def descendants(node, depth=0):
    yield node
    if depth > 14:
        return
    for child in node:
        if child is not None:
            yield from descendants(child, depth + 1)


def showing_focusable(node):
    state = node.getState()
    return state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)


def window(app, name, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        for top in app:
            if top is not None and name in (top.name or ""):
                return top
        pump(0.2)
    raise SystemExit("no window %r" % name)


def on_focus(event):
    try:
        if event.detail1 == 1 and event.source is not None:
            focused.append((event.source.getRoleName(), event.source.name or ""))
    except Exception:
        # The program has ended (Esc in the wizard ends it) while an event was on its way.
        pass


def tab_stops(count):
    del focused[:]
    for _ in range(count):
        key("Tab")
    pump(0.5)
    return list(focused)


def all_named(top, what):
    for item in descendants(top):
        if showing_focusable(item) and not item.name:
            fail("%s: a %s without a name" % (what, item.getRoleName()))


app = application()
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pump(1.0)

launcher = window(app, "メインメニュー")
all_named(launcher, "launcher")
buttons = [item.name for item in descendants(launcher)
           if item.getRoleName() == "push button" and showing_focusable(item)]
if buttons != ["cashbook", "終了"]:
    fail("launcher buttons are %r" % buttons)
stops = tab_stops(2)
if ("push button", "終了") not in stops:
    fail("launcher: Tab never reached 終了: %r" % stops)
for _ in range(3):
    if focused and focused[-1] == ("push button", "cashbook"):
        break
    key("Tab")
key("Return")

licence = window(app, "ライセンス")
all_named(licence, "licence page")
memo = [item for item in descendants(licence) if item.getRoleName() == "text"]
if not memo:
    fail("licence page: no text field")
else:
    text = memo[0].queryText()
    if "使用許諾" not in text.getText(0, text.characterCount):
        fail("licence page: the licence text cannot be read")
stops = tab_stops(3)
for role, name in stops:
    if not name:
        fail("licence page: a Tab stop (%s) without a name" % role)
if ("push button", "同意する") not in stops or ("push button", "同意しない") not in stops:
    fail("licence page: Tab never reached both buttons: %r" % stops)
for _ in range(5):
    if focused and focused[-1] == ("push button", "同意する"):
        break
    key("Tab")
key("Return")

wizard = window(app, "cashbookのインストール")
all_named(wizard, "wizard")
stops = tab_stops(4)
names = {name for _, name in stops}
for expected in ("標準インストール", "カスタムインストール", "デスクトップにショートカットを作成"):
    if expected not in names:
        fail("wizard: Tab never reached %s: %r" % (expected, stops))
boxes = [item for item in descendants(wizard) if item.getRoleName() == "check box" and showing_focusable(item)]
if not boxes or not all(box.getState().contains(pyatspi.STATE_CHECKED) for box in boxes):
    fail("wizard: the shortcut check boxes are not all ticked")
key("Escape")
pump(1.0)

if failures:
    sys.exit(1)
print("installer accessibility: ok")
