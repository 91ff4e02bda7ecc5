#!/usr/bin/env bash
# The chart link in the real program under Xvfb: a sample chart made by the shipped command, a
# first start, the link switched on with the keyboard (the message is heard, nothing imported),
# the program started again (the takings imported), and the chart-sales ledger of the year read
# out with the totals the chart database holds; the speech log must tell the whole way.
# Usage: chart_link.sh path/to/cashbook path/to/tobira-sample-chart
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

begin_session "$1"
sample_chart="$(realpath "$2")"
chart="$work/home/kartedat"

# Lines of the log so far: what a key makes the program say must come after them.
mark() { wc -l <"$log" 2>/dev/null || echo 0; }

# Waits until a log line after line $2 contains the text ($1).
await() {
    local text="$1" after="${2:-0}"
    for _ in $(seq 1 300); do
        tail -n +"$((after + 1))" "$log" 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "never heard: $text"
}

# Waits until the program has ended by itself, without an error.
await_end() {
    for _ in $(seq 1 100); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "the program did not end"
    wait "$app" || fail "the program ended with an error"
}

start_program() {
    at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" &
    app=$!
}

# 1,234,500
with_commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# The sample chart of a practice, January to 14 March 2009, as a user makes it.
"$sample_chart" "$chart" --patients 30 --days 70 --until 20090314 --seed 7 >"$work/sample.txt" ||
    fail "tobira-sample-chart failed"
grep -qF '患者 30 人' "$work/sample.txt" || fail "tobira-sample-chart said: $(cat "$work/sample.txt")"
[[ -f "$chart/sejyutuTable.dat" && -f "$chart/UserTable.dat" ]] || fail "no chart database"
# What the year should get, straight from the chart database: entries per day and name, and the sum.
read -r entries total < <(sqlcipher "$chart/sejyutuTable.dat" <<SQL | tail -n 1
PRAGMA key='kqxwnpl';
ATTACH DATABASE '$chart/UserTable.dat' AS patients KEY 'kqxwnpl';
SELECT count(*) || ' ' || sum(kei) FROM (SELECT sum(ifnull(num1,0)+ifnull(num2,0)+ifnull(num3,0)) AS kei
  FROM sejyutuTable AS s JOIN patients.UserTable AS u ON u.kkid=s.kkid
  WHERE s.timeline BETWEEN 20090101 AND 20100228 GROUP BY s.timeline, u.namae1);
SQL
)
[[ "$entries" -gt 100 && "$total" -gt 0 ]] || fail "the sample chart holds no takings ($entries, $total)"
grep -qF "料金の合計 $(with_commas "$total") 円" "$work/sample.txt" || fail "the chart's sum is not the sample's"

export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
start_program

# The first start: 2009 chosen, Enter registers, Enter answers the question.
await $'speak\t年度の 選択 2009'
press Tab
await $'speak\t登録の 確認'
press Return
await $'speak\tこの設定でデータを作成しますか'
sleep 0.3
press Return
await $'speak\t現金出納帳の 確認'

# 環境設定 (Alt+M), down to カルテ連携, right into it, Enter on する.
at=$(mark)
press_in メイン画面 alt+m
sleep 0.5
press Down
sleep 0.2
press Down
sleep 0.2
press Right
sleep 0.5
press Return
await $'speak\tカルテ連携機能を開始します。\\r\\n取り込み機能が有効になり\\r\\n次回起動時に治療費売上が転記されます' "$at"
sleep 0.3
press Return
await $'speak\t現金出納帳の 確認' "$at"
grep -qF '治療費売上を取り込んでいます' "$log" && fail "imported before the next start"

# End from the file menu, then start again: the takings are imported.
press_in メイン画面 alt+f
sleep 0.5
press x
await_end
at=$(mark)
start_program
await $'speak\t現金出納帳の 確認' "$at"
tail -n +"$((at + 1))" "$log" | grep -qF '取り込めませんでした' && fail "the import failed"

# The 収入 ledger, 科目切替 (Alt+A) down to 治療費売上, the year view with Ctrl+F1 twice.
press Tab Tab Tab Tab
await $'speak\t収入の 確認' "$at"
at=$(mark)
press_in メイン画面 Return
await ' 売上' "$at"
at=$(mark)
press_in 売上 alt+a
sleep 0.5
press Down
sleep 0.2
press Return
await ' 治療費売上' "$at"
at=$(mark)
press ctrl+F1
await '2009年 3月度' "$at"
at=$(mark)
press ctrl+F1
await '年間表示 2009年 1月 1日 木曜 ～ 2009年12月31日 木曜 '"$entries"'件' "$at"

# Ctrl+End: the last row's balance is the chart's sum; Down at the bottom reads the totals row.
at=$(mark)
press ctrl+End
await "ﾐｷﾞﾊｼ 残高 $(with_commas "$total")" "$at"
at=$(mark)
press Down
await "ｼﾀﾊｼ  集計金額 金額合計 $(with_commas "$total")" "$at"

press Escape
await $'speak\t収入の 確認' "$at"
press_in メイン画面 alt+f
sleep 0.5
press x
await_end
kill "$wm" 2>/dev/null || true
echo "chart link: ok ($entries entries, $(with_commas "$total") yen)"
