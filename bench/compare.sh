#!/usr/bin/env bash
# Side by side with ledger and hledger, on the same books, whole process against whole process:
# the register of the cash item over the year and the balances of every item.
#
#   bench/compare.sh [--rounds N] [SIZE...]      (sizes default to 10000 100000)
#
# Installs Debian's ledger and hledger when they are missing, builds tobira-report and the year
# generator (Release) outside the source tree, in $TOBIRA_BENCH_BUILD (default
# /tmp/tobira-bench-build), so that it runs from a read-only checkout too; generates each size
# once into $TOBIRA_BENCH_DATA (default
# /tmp/tobira-bench; a million entries take a few minutes and about 230 MB), checks that the
# three programs agree on the cash balance, then runs every command once per round, in an order
# that turns each round, and prints the minimum and the median of each and ours / theirs.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=10
sizes=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --rounds=*) rounds="${1#*=}"; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) sizes+=("$1"); shift ;;
    esac
done
[[ ${#sizes[@]} -gt 0 ]] || sizes=(10000 100000)

# Japanese account names need a UTF-8 locale in both journal programs.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

missing=()
command -v ledger > /dev/null || missing+=(ledger)
command -v hledger > /dev/null || missing+=(hledger)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    if ! "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        "${as_root[@]}" apt-get update -q
        "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

bash scripts/deps.sh
build="${TOBIRA_BENCH_BUILD:-/tmp/tobira-bench-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOBIRA_BENCHMARKS=ON > /dev/null
cmake --build "$build" --target tobira-report generate_year
report="$build/bin/tobira-report"
data="${TOBIRA_BENCH_DATA:-/tmp/tobira-bench}"

echo
echo "$(date '+%Y-%m-%d %H:%M'), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ledger $(ledger --version | head -1 | awk '{print $2}' | tr -d ,), hledger $(hledger --version | awk '{print $2}' | tr -d ,), $rounds rounds"

# Milliseconds, from bash's own clock: the same small cost for every command.
milliseconds() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null
    local end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) / 1000 ))
}

# min and median of the numbers on stdin
summary() {
    sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%d %d\n", v[1], m }'
}

for size in "${sizes[@]}"; do
    folder="$data/year-$size"
    "$build/bin/generate_year" "$size" "$folder"
    home="$folder/home"
    journal="$folder/journal.ledger"

    ours=$("$report" balance --home "$home" --csv | tr -d '\r' | awk -F, '$1 == "現金" && $2 == "現金" { print $3 }')
    theirs=$(ledger -f "$journal" balance '^現金:現金$' --flat --no-total | awk '{ print $1 }')
    hours=$(hledger -f "$journal" balance '^現金:現金$' --flat -N | awk '{ print $1 }')
    echo
    echo "== $size entries: cash balance $ours (tobira-report), $theirs (ledger), $hours (hledger)"
    if [[ "$ours" != "$theirs" || "$ours" != "$hours" ]]; then
        echo "the three programs disagree on the cash balance: the comparison would mean nothing" >&2
        exit 1
    fi

    names=(ours_register ledger_register hledger_register ours_balance ledger_balance hledger_balance)
    run() {
        case "$1" in
        0) "$report" register 現金 --home "$home" ;;
        1) ledger -f "$journal" register '^現金:現金$' ;;
        2) hledger -f "$journal" register '^現金:現金$' ;;
        3) "$report" balance --home "$home" ;;
        4) ledger -f "$journal" balance ;;
        5) hledger -f "$journal" balance ;;
        esac
    }
    declare -A times=()
    # One round to warm the file cache, not counted.
    for c in "${!names[@]}"; do run "$c" > /dev/null; done
    for ((round = 0; round < rounds; round++)); do
        for ((k = 0; k < ${#names[@]}; k++)); do
            c=$(( (k + round) % ${#names[@]} ))
            times[$c]+="$(milliseconds run "$c") "
        done
    done

    printf '%-18s %8s %8s\n' "command" "min ms" "median"
    declare -A mins=() medians=()
    for c in "${!names[@]}"; do
        read -r min median < <(tr ' ' '\n' <<< "${times[$c]}" | grep . | summary)
        mins[$c]=$min
        medians[$c]=$median
        printf '%-18s %8d %8d\n' "${names[$c]}" "$min" "$median"
    done
    for pair in "0 1 register/ledger" "0 2 register/hledger" "3 4 balance/ledger" "3 5 balance/hledger"; do
        read -r a b label <<< "$pair"
        awk -v l="$label" -v a="${medians[$a]}" -v b="${medians[$b]}" -v x="${mins[$a]}" -v y="${mins[$b]}" \
            'BEGIN { printf "ours / %-17s median %.3f (%.1f times faster), min %.3f\n", l, a / b, b / a, x / y }'
    done
    unset times mins medians
done
