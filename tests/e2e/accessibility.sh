#!/usr/bin/env bash
# The real program as a screen reader sees it: a private session bus with the accessibility bus,
# Xvfb and a window manager, then accessibility_check.py walks and drives it through AT-SPI.
# Usage: accessibility.sh path/to/cashbook
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
program="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"

if [[ -z "${TOBIRA_A11Y_INNER:-}" ]]; then
    export TOBIRA_A11Y_INNER=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 1

# A statement for the cash book's import, the only CSV file in the home folder.
mkdir -p "$work/home"
printf '日付,摘要,お支払金額,お預り金額\r\n2009/3/2,ﾃｽﾄ,100,\r\n' > "$work/home/statement.csv"

export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$work/speech.log" QT_QPA_PLATFORM=xcb
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" 2>/dev/null &
app=$!
pids+=("$app")

# Debian's own Python: pyatspi is not in other builds.
/usr/bin/python3 "$here/accessibility_check.py" "$app"
