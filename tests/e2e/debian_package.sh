#!/usr/bin/env bash
# The Debian package of this build: made with cpack, unpacked into a scratch root, its launcher
# and metadata validated, and the unpacked cashbook started by an ordinary user with a fresh
# XDG_DATA_HOME: its folder is not writable, so its home must be made there.
# Usage: debian_package.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'kill "${app:-}" 2> /dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
deb="$(ls "$scratch"/out/*.deb)"
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"

for file in opt/tobira/cashbook opt/tobira/installer opt/tobira/tobira-report opt/tobira/kamokudat.txt \
            opt/tobira/sinkokuhelp_w.txt opt/tobira/tango.txt usr/share/applications/tobira-cashbook.desktop \
            usr/share/icons/hicolor/scalable/apps/tobira.svg usr/share/metainfo/jp.tobira.cashbook.metainfo.xml; do
    [[ -e "$root/$file" ]] || fail "the package lacks /$file"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libsqlcipher0 libspeechd2 fonts-ipafont-gothic qt6-qpa-plugins; do
    grep -q "$package" <<< "$depends" || fail "Depends lacks $package: $depends"
done
desktop-file-validate "$root/usr/share/applications/tobira-cashbook.desktop" || fail "the launcher is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/jp.tobira.cashbook.metainfo.xml" > /dev/null ||
    fail "the AppStream metadata is not valid"
exec_line="$(grep '^Exec=' "$root/usr/share/applications/tobira-cashbook.desktop")"
[[ -x "$root${exec_line#Exec=}" ]] || fail "the launcher starts ${exec_line#Exec=}, which the package lacks"

# The unpacked copy as an installed one: read-only for the user who starts it.
chmod -R a-w "$root/opt"
chmod 755 "$scratch"
mkdir -p "$scratch/xdg"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    chown nobody "$scratch/xdg"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
log="$scratch/xdg/speech.log"
env -u TOBIRA_HOME HOME="$scratch/xdg" XDG_DATA_HOME="$scratch/xdg/data" QT_QPA_PLATFORM=offscreen \
    TOBIRA_SPEECH=none TOBIRA_SPEECH_LOG="$log" "${as_user[@]}" "$root/opt/tobira/cashbook" &
app=$!
for _ in $(seq 1 150); do
    grep -q '年度' "$log" 2> /dev/null && break
    kill -0 "$app" 2> /dev/null || fail "cashbook ended at its first start"
    sleep 0.1
done
grep -q '年度' "$log" || fail "cashbook never offered its first year"
[[ -d "$scratch/xdg/data/tobira" ]] || fail "no home in XDG_DATA_HOME/tobira"
[[ ! -e "$root/opt/tobira/Zuzad.ini" ]] || fail "cashbook wrote beside itself"
echo "ok: $(basename "$deb")"
