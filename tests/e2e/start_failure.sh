#!/usr/bin/env bash
# A start that fails before the program's speech exists: "Zuzad.ini" cannot be read (a folder
# stands in its place). The user must hear why in a message box, and Enter ends the program.
# Usage: start_failure.sh path/to/cashbook
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

begin_session "$1"

await() {
    for _ in $(seq 1 200); do
        grep -qF -- "$1" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "never heard: $1"
}

mkdir -p "$work/home/Zuzad.ini"
export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
"$program" --home "$work/home" 2>"$work/stderr" &
app=$!

await $'speak\tとびらの白色申告を起動できません。'
grep -qF "Zuzad.ini" "$log" || fail "the message does not name the file"
sleep 0.5
press Return
for _ in $(seq 1 300); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end after the message"
status=0
wait "$app" || status=$?
kill "$wm" 2>/dev/null || true
[[ $status -eq 1 ]] || fail "exit status $status, not 1"
echo "start failure: ok"
