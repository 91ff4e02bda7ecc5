#!/usr/bin/env bash
# Installs from a freshly laid-out medium into a temporary HOME by keyboard under Xvfb, starts
# the installed cashbook from the path its desktop launcher names (its first start makes a year),
# then installs a newer medium over it: the program is replaced, the books and settings are not.
# Usage: install_from_medium.sh BIN_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh"
[[ -n "${TOBIRA_E2E_INNER:-}" ]] || run_under_xvfb "$0" "$@"
watch_display

bin="$(realpath "$1")"
source_dir="$(realpath "$2")"
begin_session "$bin/installer"
medium="$work/medium"
"$source_dir/installer/medium/make_medium.sh" "$bin" "$source_dir" "$medium" > /dev/null
export HOME="$work/user"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME TOBIRA_HOME
export TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" QT_QPA_PLATFORM=xcb

await_after() {
    local n=$1 text=$2
    for _ in $(seq 1 200); do
        tail -n +"$((n + 1))" "$log" 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "never heard after line $n: $text"
}
lines() { [[ -e "$log" ]] && wc -l < "$log" || echo 0; }
await_end() {
    for _ in $(seq 1 100); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "$1 did not end"
    wait "$app" || fail "$1 ended with an error"
}

# The launcher, the licence, the standard install, the completion message; then it ends.
install_by_keys() {
    local n
    n=$(lines)
    "$medium/installer" &
    app=$!
    await_after "$n" $'speak\tcashbookの 確認'
    press Return
    await_after "$n" $'speak\tライセンス とびらの白色申告　使用許諾'
    press Tab
    await_after "$n" $'speak\t同意するの 確認'
    press Return
    await_after "$n" $'speak\t標準インストールの 確認'
    press Return
    await_after "$n" "標準インストール先$HOME/tobiraにインストールしますか"
    sleep 0.3
    press Return
    await_after "$n" "インストールが完了しました"
    sleep 0.3
    press Return
    await_end "the installer"
}

install_by_keys
launcher="$HOME/.local/share/applications/とびらの白色申告.desktop"
desktop="$(xdg-user-dir DESKTOP 2>/dev/null || echo "$HOME/Desktop")/とびらの白色申告.desktop"
[[ -f "$launcher" ]] || fail "no launcher in the menu"
[[ -f "$desktop" ]] || fail "no launcher on the desktop"
installed="$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$launcher")"
[[ "$installed" == "$HOME/tobira/cashbook" ]] || fail "the launcher starts '$installed'"

# The installed program's first start, by its launcher's path: a year is made, then it ends.
n=$(lines)
(cd "$HOME/tobira" && at_fake_time '2009-03-14 10:00:00' "$installed") &
app=$!
await_after "$n" $'speak\t年度の 選択 2009'
press Tab
await_after "$n" $'speak\t登録の 確認'
press Return
await_after "$n" $'speak\tこの設定でデータを作成しますか'
sleep 0.3
press Return
await_after "$n" $'speak\t現金出納帳の 確認'
press alt+f
sleep 0.5
press x
await_end "cashbook"
[[ -f "$HOME/tobira/sinkokudat/2009/SiwakeTable.dat" ]] || fail "the installed cashbook made no year"

# The user's own words, then a newer medium over the installation.
printf 'わたしの言葉\r\n' | iconv -f UTF-8 -t CP932 >> "$HOME/tobira/tango.txt"
fingerprint() {
    (cd "$HOME/tobira" && { find sinkokudat -type f; ls Zuzad.ini tango.txt 2>/dev/null || true; } |
        sort | while read -r file; do sha256sum "$file"; done)
}
before="$(fingerprint)"
program_before="$(stat -c %Y "$HOME/tobira/cashbook")"
find "$medium/cashbook/Program" -type f -exec touch -d 'tomorrow' {} +
install_by_keys
[[ "$(fingerprint)" == "$before" ]] || fail "the books or settings changed: $(diff <(echo "$before") <(fingerprint))"
[[ "$(stat -c %Y "$HOME/tobira/cashbook")" != "$program_before" ]] || fail "the newer program was not installed"
kill "$wm" 2>/dev/null || true
echo "install from medium: ok"
