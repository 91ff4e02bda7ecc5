#!/usr/bin/env bash
# A bank statement into the books by keyboard alone, in the real program under Xvfb: after a
# first start, the main menu opens the deposit book on 普通預金, 「明細取り込み(I)」 asks for the file, the
# import window opens on its 300 lines with their counter items from the rules, F5 imports them
# and says the balance matches, Esc returns to the cash book, which reads the new entries. The
# year's balance of 普通預金 then equals the statement's last balance.
# Usage: statement_import.sh path/to/cashbook path/to/tobira-report
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

report="$(realpath "$2")"
begin_session "$1"

mark() { wc -l <"$log" 2>/dev/null || echo 0; }
await() {
    local text="$1" after="${2:-0}"
    for _ in $(seq 1 300); do
        tail -n +"$((after + 1))" "$log" 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "never heard: $text"
}

# 300 lines from 5 January to 13 March 2009, three payees the rules know, and the balance.
mkdir -p "$work/home"
python3 - "$work/home/meisai.csv" <<'PY'
import sys
payees = [("ﾌﾘｺﾐ ﾔﾏﾀﾞ ｼｮｳｼﾞ", True), ("NTT ﾃﾞﾝﾜﾘｮｳ", False), ("ｶｰﾄﾞ ｱﾏｿﾞﾝ", False)]
lines = ["日付,摘要,お支払金額,お預り金額,残高"]
balance = 0
before_last_day = None
for i in range(300):
    month, day = 1 + i // 100, 5 + (i % 100) // 12
    if (month, day) == (3, 13) and before_last_day is None:
        before_last_day = balance
    payee, deposit = payees[i % 3]
    amount = 3000 + i if deposit else 500 + i
    balance += amount if deposit else -amount
    cells = ["", f'"{amount:,}"'] if deposit else [f'"{amount:,}"', ""]
    lines.append(f"2009/{month}/{day},{payee},{cells[0]},{cells[1]},\"{balance:,}\"")
lines.append(",合計,,,")
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode("cp932"))
print(balance, f"{before_last_day:,}", file=open(sys.argv[1] + ".balance", "w"))
PY
read -r expected carried < "$work/home/meisai.csv.balance"
rm "$work/home/meisai.csv.balance"
printf '[振り分け規則]\r\n件数=3\r\n1=ﾔﾏﾀﾞ\t収入:売上\r\n2=NTT\t経費:通信費\r\n3=ｱﾏｿﾞﾝ\t経費:消耗品費\r\n' |
    iconv -f UTF-8 -t CP932 > "$work/home/StatementImport.ini"

export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" &
app=$!

await $'speak\t年度の 選択 2009'
press Tab
sleep 0.3
press space
await $'speak\tこの設定でデータを作成しますか'
sleep 0.3
press y
await $'speak\t現金出納帳の 確認'

# The main menu's second button opens the deposit class's book, on 普通預金.
sleep 0.3
at=$(mark)
press_in メイン画面 Tab
await $'speak\t預金の 確認' "$at"
at=$(mark)
press Return
await '繰越金額 0 普通預金' "$at"

# ファイル(F) → 明細取り込み(I); the chooser opens on the home folder: End is the statement.
sleep 0.3
at=$(mark)
press alt+f
sleep 0.5
press i
await '取り込む明細のファイルを選んでください' "$at"
sleep 0.3
press End
await 'meisai.csv' "$at"
at=$(mark)
press Return
await 'speak	明細取り込み 普通預金 300行 チェック 300行' "$at"

sleep 0.3
at=$(mark)
press F5
await '300件取り込みました。' "$at"
await "の残高は明細と一致しました。" "$at"

# Esc: nothing is left ticked, so the window closes and the cash book reads its row.
sleep 0.3
at=$(mark)
press Escape
await '普通預金' "$at"

# PageUp to the statement's last day, 13 March: its four entries, the first read on Down.
sleep 0.3
at=$(mark)
press Prior
await $'speak\t 3月13日 金曜  繰越金額 '"$carried"' 普通預金' "$at"
sleep 0.3
at=$(mark)
press Down
await 'ｶｰﾄﾞ ｱﾏｿﾞﾝ' "$at"
sleep 0.3
at=$(mark)
press Escape
await $'speak\t預金の 確認' "$at"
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

ours=$("$report" balance --home "$work/home" --date 20090314 --csv | tr -d '\r' |
    awk -F, '$2 == "普通預金" { print $3 }')
[[ "$ours" == "$expected" ]] || fail "普通預金 is $ours in the books, $expected on the statement"
count=$("$report" entries --home "$work/home" --csv | grep -c ',預金,普通預金,\|,預金,普通預金$' || true)
[[ "$count" -ge 300 ]] || fail "$count entries of 普通預金, not 300"
echo "statement import: ok ($ours)"
