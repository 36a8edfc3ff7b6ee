#!/usr/bin/env bash
# Installs the Debian package as a user does (apt-get install ./dolm_<version>_<arch>.deb), tries
# what it installed, and removes it again: lintian reports no error; lv2ls lists the LV2 plug-in;
# the VST3 hosting tests load /usr/lib/vst3/Dolm.vst3; /usr/bin/dolm-render prints the package's
# version and renders a song with the singer material from /usr/share; man finds both manual
# pages; the desktop entry and the AppStream file validate; and after apt-get remove not one of
# the files and folders the package brought is left. The package is removed on every way out.
#
#   bash scripts/package-check.sh <package.deb> <test_host executable> <song.mid>
set -euo pipefail

deb="$(realpath "${1:?package}")"
test_host="$(realpath "${2:?test_host executable}")"
song="$(realpath "${3:?MIDI song}")"
lv2_uri="https://morvellan.com/plugins/dolm"
app_id="com.morvellan.dolm"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
name="$(dpkg-deb -f "$deb" Package)"
version="$(dpkg-deb -f "$deb" Version)"
installed() { dpkg-query -W -f='${Status}' "$name" 2> /dev/null | grep -q "ok installed"; }
if installed; then
    echo "package check: $name is installed on this machine already; remove it first" >&2
    exit 1
fi

scratch="$(mktemp -d)"
cleanup() {
    if installed; then $sudo apt-get remove -y -qq "$name" > /dev/null 2>&1 || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP # through the EXIT trap: the package goes also when the check is stopped
fail() { echo "package check: $*" >&2; exit 1; }

echo "-- lintian"
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" > "$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

# What the archive holds, and which of those paths the machine has already (shared folders).
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' | grep -vx '/' > "$scratch/files"
while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done < "$scratch/files" > "$scratch/present-before"

# Minimal images tell dpkg to leave out manual pages (path-exclude in /etc/dpkg/dpkg.cfg.d); ours
# are put in all the same, and the check says so.
apt_options=()
if grep -qs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
    echo "-- this machine's dpkg leaves out manual pages; the check installs the package's own"
    apt_options+=(-o "DPkg::Options::=--path-include=/usr/share/man/man1/Dolm.1.gz"
                  -o "DPkg::Options::=--path-include=/usr/share/man/man1/dolm-render.1.gz")
fi

echo "-- apt-get install $(basename "$deb")"
$sudo apt-get install -y -qq --no-install-recommends "${apt_options[@]}" "$deb" > "$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "apt-get install failed"; }
dpkg-query -L "$name" > "$scratch/listed"

echo "-- LV2: lv2ls"
env -u LV2_PATH lv2ls | grep -qxF "$lv2_uri" || fail "lv2ls does not list $lv2_uri"

echo "-- VST3: the hosting tests on /usr/lib/vst3/Dolm.vst3"
DOLM_TEST_VST3_BUNDLE=/usr/lib/vst3/Dolm.vst3 "$test_host" --gtest_filter='Vst3Host.*' --gtest_brief=1

echo "-- dolm-render from /usr/bin, content from /usr/share"
[ "$(/usr/bin/dolm-render --version)" = "dolm-render $version" ] || fail "dolm-render --version does not print $version"
mkdir -p "$scratch/home"
(cd "$scratch" && env -u DOLM_SHARED_DATA_BASE -u DOLM_USER_DATA_BASE -u XDG_DATA_HOME HOME="$scratch/home" \
    /usr/bin/dolm-render "$song" demo.wav > render.log 2>&1) || { cat "$scratch/render.log" >&2; fail "dolm-render failed"; }
cat "$scratch/render.log"
grep -qF "Missing files" "$scratch/render.log" && fail "dolm-render did not find the installed singer material"
# Silence would be all zero bytes after the header.
[ -n "$(tail -c +4097 "$scratch/demo.wav" | tr -d '\0' | head -c 1)" ] || fail "the rendered demo is silent"

echo "-- manual pages, desktop entry, AppStream"
man -w dolm-render
man -w Dolm
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"

echo "-- apt-get remove"
$sudo apt-get remove -y -qq "$name" > "$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log" >&2; fail "apt-get remove failed"; }
left=0
while IFS= read -r path; do
    if [ -e "$path" ] && ! grep -qxF "$path" "$scratch/present-before"; then
        echo "left behind: $path" >&2
        left=$((left + 1))
    fi
done < <(sort -u "$scratch/files" "$scratch/listed")
[ "$left" -eq 0 ] || fail "$left installed paths remain after apt-get remove"
echo "package check passed: $(wc -l < "$scratch/files") paths installed and removed again"
