#!/usr/bin/env bash
# The keyboard is never lost when a window or a box closes: under Xvfb with a window manager and
# the accessibility bus, every way of closing a window after a question or a command (the entry
# form discarded and registered, the print preview, help, the sub-menus and every window they
# open) is taken 20 times in a row, and each time the key pressed next must be spoken by the
# window the user is back in.
# Usage: focus_return.sh path/to/cashbook [rounds]
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
# A session bus of its own, for the accessibility bus.
if [[ -z "${TOBIRA_FOCUS_BUS:-}" ]]; then
    export TOBIRA_FOCUS_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

begin_session "$1"
rounds="${2:-20}"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT

mark() { wc -l <"$log" 2>/dev/null || echo 0; }

# Waits (polling, generously: the machine may be busy) until a spoken line after line $2
# contains the text $1; $1 empty: any spoken line.
await() {
    local text="$1" after="${2:-0}"
    for _ in $(seq 1 600); do
        tail -n +"$((after + 1))" "$log" 2>/dev/null | grep $'^speak\t' | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "${context:-}: never heard after line $after: ${text:-anything}"
}

# Waits until nothing more has been spoken for half a second: the window has said what it says
# on returning, so that the next line can only come from the next key.
quiet() {
    local last now same=0
    last=$(mark)
    for _ in $(seq 1 100); do
        sleep 0.1
        now=$(mark)
        if [[ $now == "$last" ]]; then
            same=$((same + 1))
            [[ $same -ge 5 ]] && return 0
        else
            same=0
            last=$now
        fi
    done
}

# The key the user presses next, once a window of the program holds the X input focus; a key
# sent before would go nowhere. When none gets it within 30 seconds, the keyboard is lost.
next_key() {
    for _ in $(seq 1 300); do
        if [[ "$(xdotool getwindowfocus getwindowpid 2>/dev/null)" == "$app" ]]; then
            xdotool key "$@"
            return 0
        fi
        sleep 0.1
    done
    fail "${context:-}: no window of the program has the keyboard"
}

# Presses the closing key(s) and checks the return: what the window says ($1, may be empty),
# then the next key ($2) must be spoken ($3, may be empty).
close_and_check() {
    local back="$1" key="$2" spoken="$3"
    shift 3
    local at
    at=$(mark)
    next_key "$@"
    await "$back" "$at"
    quiet
    at=$(mark)
    next_key "$key"
    await "$spoken" "$at"
    quiet
}

export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
at_fake_time '2009-03-14 10:00:00' "$program" --home "$work/home" 2>/dev/null &
app=$!

context="first start"
await $'年度の 選択 2009'
next_key Tab
await '登録の 確認'
next_key Return
await 'この設定でデータを作成しますか'
close_and_check '現金出納帳の 確認' Tab '' y
# Back on 現金出納帳.
at=$(mark)
next_key shift+Tab
await '現金出納帳の 確認' "$at"
quiet

context="the cash book opens"
at=$(mark)
next_key Return
await '土曜' "$at"
quiet

for round in $(seq 1 "$rounds"); do
    context="round $round, entry form registered"
    at=$(mark)
    next_key F2
    await '日付の　文字入力' "$at"
    quiet
    for _ in 1 2 3 4 5; do next_key Tab; sleep 0.05; done
    await '金額の　文字入力' "$at"
    next_key 1 0 0
    quiet
    at=$(mark)
    next_key F5
    await 'データを登録しますか' "$at"
    quiet
    close_and_check '' Up '' y

    context="round $round, entry form discarded"
    at=$(mark)
    next_key F2
    await '日付の　文字入力' "$at"
    quiet
    next_key Tab
    await '種別の　選択' "$at"
    quiet
    at=$(mark)
    next_key Down
    await '出金' "$at"
    quiet
    at=$(mark)
    next_key Escape
    await '編集中のデータを登録せずにデータ表に戻りますか' "$at"
    quiet
    close_and_check '' Down '' y

    context="round $round, print preview"
    at=$(mark)
    next_key ctrl+p
    await '' "$at"
    quiet
    close_and_check '' Up '' Escape

    context="round $round, help"
    at=$(mark)
    next_key F1
    await 'ヘルプ 大目次' "$at"
    quiet
    close_and_check '' Down '' Escape
done

context="the cash book closes"
close_and_check '現金出納帳の 確認' shift+Tab '終了の 確認' Escape
at=$(mark)
next_key Tab
await '現金出納帳の 確認' "$at"
quiet

# The last sentence spoken, as the log writes it.
last_spoken() { grep $'^speak\t' "$log" | tail -n 1 | cut -f 2-; }

# A sub-menu of the main menu ($1, reached by the keys $2) and every window its buttons open:
# each window opened and closed with Esc $rounds times, the key after it spoken; then the
# sub-menu itself closes.
submenu() {
    local name="$1" keys="$2"
    local at first sentence buttons=()
    at=$(mark)
    for key in $keys; do next_key "$key"; sleep 0.05; done
    await "${name}の 確認" "$at"
    quiet
    at=$(mark)
    next_key Return
    await 'の 確認' "$at"
    quiet
    # Its buttons: Tab until the first comes round again.
    first="$(last_spoken)"
    buttons=("$first")
    for _ in $(seq 1 10); do
        at=$(mark)
        next_key Tab
        await 'の 確認' "$at"
        quiet
        sentence="$(last_spoken)"
        [[ $sentence == "$first" ]] && break
        buttons+=("$sentence")
    done
    for sentence in "${buttons[@]}"; do
        for round in $(seq 1 "$rounds"); do
            context="round $round, $name, $sentence"
            at=$(mark)
            next_key Return
            await '' "$at"
            quiet
            # Back on the button; the next key is Tab to the next one, then shift+Tab back.
            close_and_check "$sentence" Tab '' Escape
            at=$(mark)
            next_key shift+Tab
            await "$sentence" "$at"
            quiet
        done
        at=$(mark)
        next_key Tab
        await 'の 確認' "$at"
        quiet
    done
    context="$name closes"
    close_and_check "${name}の 確認" Tab '' Escape
    at=$(mark)
    next_key shift+Tab
    await "${name}の 確認" "$at"
    quiet
}

# From 現金出納帳: 各種設定 is four buttons back, 集計 and 決算 follow it.
submenu 各種設定 "shift+Tab shift+Tab shift+Tab shift+Tab"
submenu 集計 "Tab"
submenu 決算 "Tab"

kill "$app" "$wm" 2>/dev/null || true
echo "focus after closing windows and boxes, $rounds rounds: ok"
