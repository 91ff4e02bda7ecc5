#!/usr/bin/env bash
# The setup program as a screen reader sees it: launcher, licence page and install wizard walked
# through AT-SPI on a medium laid out from this build (nothing is installed: the wizard is left
# with Esc). Usage: installer_accessibility.sh BIN_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
bin="$(realpath "$1")"
source_dir="$(realpath "$2")"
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

"$source_dir/installer/medium/make_medium.sh" "$bin" "$source_dir" "$work/medium" > /dev/null
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 1

export HOME="$work/user"
mkdir -p "$HOME"
export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$work/speech.log" QT_QPA_PLATFORM=xcb
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$work/medium/installer" 2>/dev/null &
app=$!
pids+=("$app")

/usr/bin/python3 "$here/installer_accessibility_check.py" "$app"
[[ ! -e "$HOME/tobira" ]] || { echo "FAIL: Esc in the wizard installed something" >&2; exit 1; }
