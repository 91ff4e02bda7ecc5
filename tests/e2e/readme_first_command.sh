#!/usr/bin/env bash
# The README's first command as a newcomer runs it: ./scripts/run.sh into a fresh prefix, under
# Xvfb with a window manager and the speech log. The program must build, install, start and speak
# its first window, then close on Esc (the initial settings cancelled) with exit status 0.
# Usage: tests/e2e/readme_first_command.sh   (from any folder; CI runs it from .ci/run)
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

repo="$(realpath "$(dirname "$0")/../..")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="$work/speech.log"
openbox --sm-disable > /dev/null 2>&1 &
wm=$!

# A fresh prefix, as on a new machine; no speech daemon in CI, the log records what is said.
export TOBIRA_PREFIX="$work/prefix" TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
"$repo/scripts/run.sh" &
app=$!

# The build comes first: wait as long as it takes, as long as the command is still running.
until grep -q $'^speak\t' "$log" 2> /dev/null; do
    kill -0 "$app" 2> /dev/null || { wait "$app" || true; fail "./scripts/run.sh ended before the program spoke"; }
    sleep 1
done
echo "Heard: $(grep -m1 $'^speak\t' "$log" | cut -f2)"
[[ -x "$TOBIRA_PREFIX/cashbook" && -x "$TOBIRA_PREFIX/tobira-report" ]] || fail "the prefix lacks a program"

# The initial settings window has the focus; Esc cancels it and the program ends.
press Escape
for _ in $(seq 1 100); do
    kill -0 "$app" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$app" 2> /dev/null && fail "the program did not close on Esc"
status=0
wait "$app" || status=$?
[[ $status -eq 0 ]] || fail "the program ended with status $status"
kill "$wm" 2> /dev/null || true
echo "The README's first command built, started, spoke and closed."
