#!/usr/bin/env bash
# Lays out an installation medium: the setup program beside the application folder "cashbook"
# with its Shortcut.ini (CP932, CR LF), its Program folder and the enciphered list of the user's
# own files. Usage: make_medium.sh BIN_DIR SOURCE_DIR OUT_DIR
set -euo pipefail
bin="$1" source="$2" out="$3"
medium="$source/installer/medium"

rm -rf "$out"
mkdir -p "$out/cashbook/Program"
cp "$bin/installer" "$out/"
cp "$bin/cashbook" "$bin/tobira-report" "$out/cashbook/Program/"
cp -r "$source/data/." "$out/cashbook/Program/"
cat "$medium/Shortcut.ini" "$medium/licence.txt" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 \
    > "$out/cashbook/Shortcut.ini"
tr -d '\n' < "$medium/setupteigi.txt" | iconv -f UTF-8 -t CP932 > "$out/setupteigi.plain"
"$bin/tobira-exclusion-list" "$out/setupteigi.plain" "$out/setupteigi.dat"
rm "$out/setupteigi.plain"
