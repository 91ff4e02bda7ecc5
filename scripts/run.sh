#!/usr/bin/env bash
# Sets up, builds and starts cashbook. The program and its data live in ~/tobira
# (override with TOBIRA_PREFIX); further arguments go to cashbook.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="${TOBIRA_PREFIX:-$HOME/tobira}"

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOBIRA_BENCHMARKS=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" > /dev/null
cmake --build build/release --target programs
cmake --install build/release > /dev/null
# A launcher for this copy, so the desktop's menu finds it.
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
printf '[Desktop Entry]\nType=Application\nName=とびらの白色申告\nExec="%s/cashbook"\nPath=%s\nIcon=%s/tobira.svg\nTerminal=false\nCategories=Office;Finance;\n' \
    "$prefix" "$prefix" "$prefix" > "$applications/tobira-cashbook.desktop"
exec "$prefix/cashbook" "$@"
