#!/usr/bin/env bash
# First start of the real program under Xvfb: the initial settings by keyboard alone, then the
# main menu, then "終了" from the menu; the speech log must tell the whole way.
# Usage: first_start.sh path/to/cashbook
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

begin_session "$1"

# Waits until the speech log holds the text.
await() {
    for _ in $(seq 1 200); do
        grep -qF -- "$1" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "never heard: $1"
}

export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" &
app=$!

# Waits until the speech log holds the text in a line after the first n lines.
await_after() {
    local n=$1 text=$2
    for _ in $(seq 1 200); do
        tail -n +"$((n + 1))" "$log" 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "never heard after line $n: $text"
}
lines() { wc -l < "$log"; }

# 14 March offers 2008 and 2009 with 2009 chosen. Enter on the focused button registers.
await $'speak\t年度の 選択 2009'
press Tab
await $'speak\t登録の 確認'
press Return
await $'speak\tこの設定でデータを作成しますか'
sleep 0.3
press Return
await $'speak\t現金出納帳の 確認'

# Enter on a ledger button of the main menu opens the cash book; Esc comes back.
n=$(lines)
press_in メイン画面 Return
await_after "$n" $'speak\t2009年 3月14日 土曜 0件'
n=$(lines)
press Escape
await_after "$n" $'speak\t現金出納帳の 確認'

# Enter on 各種設定 opens its sub-menu, and Enter on its first button opens what it names.
press shift+Tab shift+Tab shift+Tab shift+Tab
await $'speak\t各種設定の 確認'
n=$(lines)
press Return
await_after "$n" $'speak\t科目設定の 確認'
n=$(lines)
press Return
for _ in $(seq 1 100); do
    tail -n +"$((n + 1))" "$log" | grep -q $'^speak\t' && break
    sleep 0.1
done
tail -n +"$((n + 1))" "$log" | grep -q $'^speak\t' || fail "Enter on 科目設定 did nothing"
n=$(lines)
press Escape
await_after "$n" $'speak\t科目設定の 確認'
n=$(lines)
press Escape
await_after "$n" $'speak\t各種設定の 確認'
press Tab Tab Tab
await $'speak\t終了の 確認'
n=$(lines)
press Tab
await_after "$n" $'speak\t現金出納帳の 確認'

[[ -f "$work/home/sinkokudat/SuitouSet.ini" ]] || fail "no SuitouSet.ini"
for table in KamokuBunTable KamokuTable SiwakeTable EtcSetTable; do
    [[ -f "$work/home/sinkokudat/2009/$table.dat" ]] || fail "no $table.dat"
done

# Tab to the next button, then end the program from the file menu.
n=$(lines)
press Tab
await_after "$n" $'speak\t預金の 確認'
press alt+f
sleep 0.5
press x
for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
wait "$app" || fail "the program ended with an error"
kill "$wm" 2>/dev/null || true
grep -q $'^stop$' "$log" || fail "no stop before the announcements"
echo "first start: ok"
