#!/usr/bin/env bash
# How often each action of the cash book is heard with Orca running (see docs/WINDOWS.md): a
# private session bus with the accessibility bus, Xvfb and a window manager, a private
# speech-dispatcher whose output module writes every text it is given to a file, Orca 43, and the
# program on a first start. orca_counts.py presses the keys and prints one row per action.
# A measurement, not a test: Orca is installed by `scripts/deps.sh --orca`.
# Usage: orca_counts.sh path/to/cashbook
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
program="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
command -v orca >/dev/null || { echo "Orca is not installed: scripts/deps.sh --orca" >&2; exit 2; }

# Orca's settings, speech-dispatcher's socket and configuration, and the settings the session
# bus's services write (Orca turns the desktop's screen-reader setting on through dconf): all
# private to this run, so set before the session bus starts.
if [[ -z "${TOBIRA_ORCA_INNER:-}" ]]; then
    export TOBIRA_ORCA_INNER=1 TOBIRA_ORCA_WORK="$(mktemp -d)"
    export HOME="$TOBIRA_ORCA_WORK/user" XDG_RUNTIME_DIR="$TOBIRA_ORCA_WORK/run"
    export XDG_CONFIG_HOME="$TOBIRA_ORCA_WORK/config" XDG_DATA_HOME="$TOBIRA_ORCA_WORK/user/.local/share"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher/modules"
    chmod 700 "$XDG_RUNTIME_DIR"
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work="$TOBIRA_ORCA_WORK"
pids=()
cleanup() {
    # speech-dispatcher may ignore SIGTERM at shutdown.
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    if [[ -n "${TOBIRA_ORCA_KEEP:-}" ]]; then echo "files kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

heard="$work/heard.txt"
: > "$heard"
cat > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogLevel 1
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultLanguage "ja"
AddModule "file" "sd_generic" "file.conf"
DefaultModule "file"
LanguageDefaultModule "ja" "file"
EOF
# One line per text as speech-dispatcher hands it on; never split at punctuation.
cat > "$XDG_CONFIG_HOME/speech-dispatcher/modules/file.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\"\$DATA\\" >> $heard"
GenericMaxChunkLength 100000
GenericDelimiters ""
GenericLanguage "ja" "ja" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "ja" "MALE1" "file"
AddVoice "en" "MALE1" "file"
DefaultVoice "file"
EOF

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
LANG=C.UTF-8 LC_ALL=C.UTF-8 speech-dispatcher -s -t 0 -C "$XDG_CONFIG_HOME/speech-dispatcher" >/dev/null 2>&1 &
pids+=($!)
sleep 2

orca --replace --debug-file="$work/orca.debug" >/dev/null 2>&1 &
pids+=($!)
# The accessibility bus says a screen reader runs once Orca is up; the program follows it.
for _ in $(seq 1 100); do
    grep -q "SPEECH OUTPUT" "$work/orca.debug" 2>/dev/null && break
    sleep 0.1
done
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' >/dev/null
sleep 1

export TOBIRA_SPEECH=speechd TOBIRA_SPEECH_LOG="$work/speech.log" QT_QPA_PLATFORM=xcb
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" 2>/dev/null &
app=$!
pids+=("$app")

/usr/bin/python3 "$here/orca_counts.py" "$app" "$work/speech.log" "$work/orca.debug" "$heard"
