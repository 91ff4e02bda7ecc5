#!/usr/bin/python3
"""The real program's figures: cashbook under an X server, keys sent by XTest, each timed from
the key to the line the program's speech log gets for it (the announcement waits 50 ms on
purpose, so that is in every figure), and the program's peak memory.

Run through program_figures.sh, which starts the X server and a window manager.
    program_figures.py CASHBOOK HOME [ROUNDS]
HOME is a home folder holding a generated year; its Zuzad.ini is rewritten (day view, no
automatic backup at the end).
"""
import ctypes
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

program, home = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")


def keycode(name):
    return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))


def send(key):
    """Presses and releases "ctrl+F1", "Down" …, modifiers first."""
    names = key.split("+")
    codes = [keycode({"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}.get(n, n)) for n in names]
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


log_path = os.path.join(tempfile.mkdtemp(prefix="tobira-figures-"), "speech.log")
open(log_path, "w").close()


def spoken_after(offset, timeout=30.0):
    """The first "speak" line written after offset, and when it was seen."""
    end = time.perf_counter() + timeout
    with open(log_path, "rb") as log:
        while time.perf_counter() < end:
            log.seek(offset)
            for line in log.read().split(b"\n")[:-1]:
                if line.startswith(b"speak\t"):
                    return time.perf_counter(), line[6:].decode()
            time.sleep(0.0005)
    raise SystemExit("nothing spoken within %.0f s" % timeout)


def timed(key):
    """Milliseconds from the key to its announcement, and the announcement."""
    offset = os.path.getsize(log_path)
    start = time.perf_counter()
    send(key)
    seen, text = spoken_after(offset)
    return (seen - start) * 1000, text


def await_text(key, wanted, tries=40):
    """Presses key until an announcement holds wanted; how many presses it took."""
    for n in range(1, tries + 1):
        _, text = timed(key)
        if wanted in text:
            return n
    raise SystemExit("never heard %r" % wanted)


def memory(pid, field):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1]) // 1024
    return 0


settings = "[表示設定]\r\nタイプ設定=1\r\n\r\n[自動バックアップ]\r\nAutoBackUp=しない\r\n"
with open(os.path.join(home, "Zuzad.ini"), "wb") as ini:
    ini.write(settings.encode("cp932"))

# Today is 15 December of the generated year (libfaketime, as the end-to-end tests use it), so
# that the day view opens in the year and the year view is the fiscal year. Only the date is
# moved: the clocks the program's timers run on are left alone.
env = dict(os.environ, TOBIRA_SPEECH="none", TOBIRA_SPEECH_LOG=log_path, QT_QPA_PLATFORM="xcb",
           LD_PRELOAD="/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
           FAKETIME="@2008-12-15 10:00:00", FAKETIME_DONT_FAKE_MONOTONIC="1")
start = time.perf_counter()
app = subprocess.Popen([program, "--home", home], env=env)
try:
    seen, _ = spoken_after(0, timeout=60)
    startup = (seen - start) * 1000
    while "現金出納帳の 確認" not in open(log_path, encoding="utf-8").read():
        time.sleep(0.01)
    time.sleep(0.5)

    menu_memory = memory(app.pid, "VmRSS:")
    figures = {}

    def note(name, ms):
        figures.setdefault(name, []).append(ms)

    income_tabs = None
    for _ in range(rounds):
        ms, text = timed("Return")
        note("open the 現金 ledger (day view)", ms)
        for _ in range(5):
            note("Down in the day view", timed("Down")[0])
        ms, text = timed("ctrl+F1")
        assert "月間" in text, text
        note("Ctrl+F1 day → month view", ms)
        for _ in range(5):
            note("Down in the month view", timed("Down")[0])
        ms, text = timed("ctrl+F1")
        assert "年間" in text, text
        note("Ctrl+F1 month → year view", ms)
        for _ in range(5):
            note("Down in the year view", timed("Down")[0])
        for _ in range(2):
            note("Space (mark) in the year view", timed("space")[0])
        note("peak memory (MB)", memory(app.pid, "VmHWM:"))
        ms, text = timed("ctrl+F1")
        note("Ctrl+F1 year → day view", ms)
        _, text = timed("Escape")
        if "現金出納帳の 確認" not in text:
            raise SystemExit("not back in the main menu: " + text)
        if income_tabs is None:
            income_tabs = await_text("Tab", "収入の 確認")
        else:
            for _ in range(income_tabs - 1):
                timed("Tab")
            _, text = timed("Tab")
            assert "収入の 確認" in text, text
        ms, text = timed("Return")
        note("open the 収入 ledger (day view)", ms)
        timed("Escape")
        await_text("shift+Tab", "現金出納帳の 確認")
        time.sleep(0.2)

    print("start to the first word: %.0f ms; memory at the main menu: %d MB" % (startup, menu_memory))
    print("%-34s %8s %8s %6s" % ("step (key to its announcement)", "median", "min", "n"))
    for name, values in figures.items():
        print("%-34s %8.0f %8.0f %6d" % (name, statistics.median(values), min(values), len(values)))
finally:
    app.send_signal(signal.SIGTERM)
    try:
        app.wait(timeout=10)
    except subprocess.TimeoutExpired:
        app.kill()
