"""What a screen reader sees of the running program, through AT-SPI: every Tab stop has a name,
a combo box's name carries its label and its value, a message box's text appears once, the
ledger grid is named after its item and its cells carry the program's read-out.

Run by accessibility.sh with Debian's /usr/bin/python3 (pyatspi); argument: the program's pid.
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


def parent_pid(process):
    with open("/proc/%d/stat" % process) as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def application():
    # The program, or a wrapper that started it as its child.
    for _ in range(150):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and pid in (app.get_process_id(), parent_pid(app.get_process_id())):
                return app
        time.sleep(0.1)
    raise SystemExit("the program never appeared on the accessibility bus")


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


def window(app, role, name=None, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        for top in app:
            if top is not None and top.getRoleName() == role and (name is None or name in top.name):
                return top
        pump(0.2)
    raise SystemExit("no %s %r" % (role, name))


def texts(node):
    """Every text a reader can take from the node and below: names, descriptions, text content."""
    for item in descendants(node):
        yield item.name or ""
        yield item.description or ""
        try:
            text = item.queryText()
            yield text.getText(0, text.characterCount)
        except NotImplementedError:
            pass


def on_focus(event):
    if event.detail1 == 1 and event.source is not None:
        try:
            focused.append((event.source.getRoleName(), event.source.name or ""))
        except GLib.Error:
            # The focus went to a window that has closed since (a dialog ended by Esc).
            pass


def tab_stops(count):
    del focused[:]
    for _ in range(count):
        key("Tab")
    pump(0.5)
    return list(focused)


app = application()
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pump(1.0)

# The first start: the initial settings.
settings = window(app, "dialog", "初期設定")
for item in descendants(settings):
    if showing_focusable(item) and not item.name:
        fail("initial settings: a %s without a name" % item.getRoleName())
combos = [item for item in descendants(settings) if item.getRoleName() == "combo box" and showing_focusable(item)]
if not combos:
    fail("initial settings: no combo box")
for combo in combos:
    if not (combo.name.startswith("年度") and "2009" in combo.name):
        fail("the year combo box is named %r, not by its label and value" % combo.name)
    # Orca takes a combo box's value from its text: without one it says the label alone.
    try:
        text = combo.queryText()
        value = text.getText(0, text.characterCount)
    except NotImplementedError:
        value = None
    if value != "2009":
        fail("the year combo box's text is %r, not its value" % value)
stops = tab_stops(3)
for role, name in stops:
    if not name:
        fail("initial settings: a Tab stop (%s) without a name" % role)
if ("push button", "登録") not in stops:
    fail("initial settings: Tab never reached 登録: %r" % stops)

# Back on 登録, Enter asks; the question is there once.
for _ in range(10):
    if not focused or focused[-1] == ("push button", "登録"):
        break
    key("Tab")
key("Return")
pump(0.5)
question = "この設定でデータを作成しますか"
box = window(app, "alert", None, 5.0) if any(t is not None and t.getRoleName() == "alert" for t in app) else window(app, "dialog", "確認")
count = sum(text.count(question) for text in texts(box))
if count != 1:
    fail("the question appears %d times in the box, not once: %r" % (count, list(texts(box))))
key("Return")

# The main menu: every Tab stop named, the ledger and command buttons among them.
menu = window(app, "frame", "メイン画面")
pump(1.0)
stops = tab_stops(16)
names = [name for _, name in stops]
for role, name in stops:
    if not name:
        fail("main menu: a Tab stop (%s) without a name" % role)
for expected in ("預金", "各種設定", "集計", "決算", "終了", "現金出納帳"):
    if expected not in names:
        fail("main menu: Tab never reached %s: %r" % (expected, names))

# The cash book: the grid is named after its item, its cells say what the program says.
for _ in range(20):
    if focused and focused[-1][1] == "現金出納帳":
        break
    key("Tab")
else:
    fail("main menu: Tab never came back to 現金出納帳")
    sys.exit(1)
key("Return")
pump(1.0)
book = window(app, "dialog", "現金")
tables = [item for item in descendants(book) if item.getRoleName() == "table"]
if not tables or tables[0].name != "現金":
    fail("the ledger grid is named %r, not after the item" % (tables[0].name if tables else None))
elif tables:
    cell = tables[0].queryTable().getAccessibleAt(0, 0)
    if cell is None or "繰越金額" not in (cell.name or ""):
        fail("the carried-forward cell reads %r" % (cell.name if cell else None))
# The program reads each move of the grid cursor: the cells send no focus of their own, which a
# screen reader would read again.
del focused[:]
key("Right", "Left", "Right")
pump(0.5)
cells = [entry for entry in focused if entry[0] == "table cell"]
if cells:
    fail("grid moves focused %d cells for a screen reader: %r" % (len(cells), cells))

# The statement import from the cash book's file menu: the chooser, End onto the statement the
# script left in the home folder, Enter; the grid is named, its cells read as the program reads
# them, the counter item's lists are Tab stops with names.
key("alt+f")
pump(0.5)
key("i")
pump(1.0)
key("End")
pump(0.3)
key("Return")
pump(1.0)
importer = window(app, "dialog", "明細取り込み")
grids = [item for item in descendants(importer) if item.getRoleName() == "table"]
if not grids or grids[0].name != "明細取り込み 現金":
    fail("the import grid is named %r" % (grids[0].name if grids else None))
elif grids:
    cell = grids[0].queryTable().getAccessibleAt(0, 2)
    if cell is None or "摘要" not in (cell.name or "") or "ﾃｽﾄ" not in (cell.name or ""):
        fail("the import grid's description cell reads %r" % (cell.name if cell else None))
stops = tab_stops(2)
if [role for role, _ in stops] != ["combo box", "combo box"] or not all(name for _, name in stops):
    fail("the import window's Tab stops after the grid: %r" % stops)
key("Escape")
pump(0.5)
key("Escape")
pump(0.5)

# The contact window, through the menus as a user reaches it: every Tab stop named, the
# operating-system list named by its label and value.
def focus_until(keyname, prefix, limit=6):
    for _ in range(limit):
        if focused and focused[-1][1].startswith(prefix):
            return True
        key(keyname)
    return bool(focused) and focused[-1][1].startswith(prefix)


menu = window(app, "frame", "メイン画面")
key("alt+f", "Left")
if not focus_until("Down", "オンライン"):
    fail("the menu never reached オンライン: %r" % focused[-3:])
key("Right")
if not focus_until("Down", "開発元に問い合わせ"):
    fail("the menu never reached 開発元に問い合わせ: %r" % focused[-3:])
key("Return")
pump(1.0)
contact = window(app, "dialog", "開発元に問い合わせ")
for item in descendants(contact):
    if showing_focusable(item) and not item.name and item.getRoleName() != "menu bar":
        fail("contact window: a %s without a name" % item.getRoleName())
stops = tab_stops(9)
names = [name for _, name in stops]
for role, name in stops:
    if not name:
        fail("contact window: a Tab stop (%s) without a name" % role)
for expected in ("E_Mail", "件名", "本文", "ポート", "データ", "送信", "キャンセル"):
    if not any(name.startswith(expected) for name in names):
        fail("contact window: Tab never reached %s: %r" % (expected, names))
combos = [item for item in descendants(contact) if item.getRoleName() == "combo box"]
if not combos or "Linux" not in combos[0].name:
    fail("the OS list is named %r" % (combos[0].name if combos else None))
key("Escape")
pump(0.5)

if failures:
    sys.exit(1)
print("accessibility: ok")
