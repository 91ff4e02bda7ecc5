#!/usr/bin/env bash
# Installs the Debian packages the build (and, with --test, the tests) need; quick when all are there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libsqlcipher-dev sqlcipher
          libspeechd-dev speech-dispatcher libssl-dev libjpeg62-turbo-dev libgtest-dev libbenchmark-dev
          fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n ccache
          libxcb1-dev)
packages+=(libcurl4-openssl-dev libgcab-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(xvfb xauth xdotool openbox faketime poppler-utils
               dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
               desktop-file-utils appstream dpkg-dev)
    packages+=(python3-aiosmtpd cabextract openssl)
fi
# The screen reader, for the Orca counts (tests/e2e/orca_counts.sh).
if [[ "${1:-}" == "--orca" ]]; then
    packages+=(xvfb xauth xdotool openbox faketime dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
               speech-dispatcher orca)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
