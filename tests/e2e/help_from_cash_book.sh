#!/usr/bin/env bash
# Help from the cash book in the real program under Xvfb: after a first start (the question
# answered with the Y key), the cash book opens from the main menu, F1 opens the help viewer on
# the cash book's chapter, Enter reads a section, Esc goes back to the contents and Esc again
# returns to the ledger, which reads its row; the speech log must tell the whole way.
# Usage: help_from_cash_book.sh path/to/cashbook
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

begin_session "$1"

# Lines of the log so far: what a key makes the program say must come after them.
mark() { wc -l <"$log" 2>/dev/null || echo 0; }

# Waits until a log line after line $2 contains the text ($1); with $3 = whole, the line must
# be exactly the text.
await() {
    local text="$1" after="${2:-0}" how="${3:-part}"
    local flags=(-qF)
    [[ "$how" == whole ]] && flags=(-qxF)
    for _ in $(seq 1 200); do
        tail -n +"$((after + 1))" "$log" 2>/dev/null | grep "${flags[@]}" -- "$text" && return 0
        sleep 0.1
    done
    fail "never heard: $text"
}

export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" &
app=$!

await $'speak\t年度の 選択 2009'
press Tab
sleep 0.3
press space
await $'speak\tこの設定でデータを作成しますか'
sleep 0.3
# The manual says Y answers "はい".
press y
await $'speak\t現金出納帳の 確認'

# The cash book, on today's page.
at=$(mark)
press_in メイン画面 Return
await $'speak\t2009年 3月14日 土曜 0件  繰越金額 0 現金' "$at" whole

# F1: the viewer, on the chapter of the window it was pressed in.
sleep 0.3
at=$(mark)
press F1
await $'speak\tヘルプ 大目次　現金出納帳' "$at" whole

# Right to the first minor section, Enter reads it whole, Esc goes back to the contents.
sleep 0.3
at=$(mark)
press Right
await $'speak\t小目次 画面の見かた' "$at" whole
at=$(mark)
press Return
await $'speak\t表のいちばん上の行は「繰越金額」です。' "$at"
sleep 0.3
at=$(mark)
press Escape
await $'speak\t小目次　画面の見かた' "$at" whole

# Esc closes the viewer: the ledger reads its row from the first column.
sleep 0.3
at=$(mark)
press Escape
await $'speak\t 繰越金額 0 現金' "$at" whole

# Esc closes the cash book; the file menu ends the program.
sleep 0.3
at=$(mark)
press Escape
await $'speak\t現金出納帳の 確認' "$at" whole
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
echo "help from the cash book: ok"
