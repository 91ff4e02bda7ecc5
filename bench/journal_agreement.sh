#!/usr/bin/env bash
# Does ledger read our journal to the same figures as our own balances? For every item:
#
#   bench/journal_agreement.sh [SIZE]      (default 100000)
#
# Generates the year once (as compare.sh does), writes it with "tobira-report journal", times
# the export, and compares "ledger balance" on it with "tobira-report balance" at the end of the
# books (the newest year runs into February), item by item, the sign turned for items counted
# on the credit side. Exits 1 on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-100000}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
command -v ledger > /dev/null || { echo "ledger is missing: apt-get install ledger" >&2; exit 2; }
build="${TOBIRA_BUILD:-build/test}"
cmake --build "$build" --target tobira-report generate_year > /dev/null
report="$build/bin/tobira-report"
folder="${TOBIRA_BENCH_DATA:-/tmp/tobira-bench}/year-$size"
"$build/bin/generate_year" "$size" "$folder"
home="$folder/home"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

start=$EPOCHREALTIME
"$report" journal --home "$home" > "$out/year.journal"
end=$EPOCHREALTIME
echo "journal of $size entries: $(( (${end/./} - ${start/./}) / 1000 )) ms, $(wc -c < "$out/year.journal") bytes"

# The books' last day: the last entry's day in the journal.
last=$(grep -E '^[0-9]{4}/' "$out/year.journal" | tail -1 | cut -d' ' -f1 | tr / -)
"$report" balance --home "$home" --date "$last" --csv | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' |
    awk -F, 'NR > 1 { print $1 ":" $2 "\t" $3 }' | sort > "$out/ours"
ledger -f "$out/year.journal" balance --flat --no-total --balance-format '%(account)\t%(quantity(display_total))\n' |
    grep -v '^期首残高:' | sort > "$out/ledger"

# Ledger counts debits positive: an item of a class counted on the credit side (the shipped
# chart's liabilities, capital, income, closing stock, 事業主借) shows its balance negated.
python3 - "$out/ours" "$out/ledger" <<'PY'
import sys
debit_classes = {"現金", "預金", "売掛金・商品等", "その他の資産", "固定資産", "仕入", "期首棚卸", "経費", "事業主貸"}
ours = dict(l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip())
theirs = dict(l.rstrip("\n").split("\t") for l in open(sys.argv[2]) if l.strip())
bad = 0
for account in sorted(set(ours) | set(theirs)):
    sign = 1 if account.split(":")[0] in debit_classes else -1
    a, b = int(ours.get(account, "0")), int(float(theirs.get(account, "0").replace(",", "") or 0))
    if a != sign * b:
        print(f"differs: {account}: tobira-report {a}, ledger {b}")
        bad += 1
print(f"{len(set(ours) | set(theirs))} items compared, {bad} differ")
sys.exit(1 if bad else 0)
PY
