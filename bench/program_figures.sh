#!/usr/bin/env bash
# The real program's figures on a generated year: bench/program_figures.sh CASHBOOK SIZE [ROUNDS]
# Starts a virtual X server with a window manager (xvfb-run, openbox, as the end-to-end tests
# do) and runs program_figures.py there on a copy of the generated year's home.
set -euo pipefail
program="$(realpath "$1")"
size="$2"
rounds="${3:-5}"
here="$(cd "$(dirname "$0")" && pwd)"
data="${TOBIRA_BENCH_DATA:-/tmp/tobira-bench}"

if [[ -z "${TOBIRA_FIGURES_INNER:-}" ]]; then
    [[ -f "$data/year-$size/complete" ]] || "$(dirname "$program")/generate_year" "$size" "$data/year-$size"
    export TOBIRA_FIGURES_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# The program writes its settings and window memory into its home: a copy keeps the generated
# year as it was made.
work="$(mktemp -d)"
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$data/year-$size/home" "$work/home"
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
sleep 1
echo "$size entries, $(date '+%Y-%m-%d %H:%M'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/program_figures.py" "$program" "$work/home" "$rounds"
