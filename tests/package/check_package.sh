#!/bin/sh
# Builds the Debian package with scripts/package.sh into BUILD_DIR and checks its contents,
# metadata, versions, hardening, AppStream description and lintian's verdict; then (as root, or
# with sudo that needs no password) installs it with apt, starts the installed program under
# Xvfb, finds both windows by their titles, and removes the package again.
# Usage: check_package.sh BUILD_DIR        Exit 77: the install part was skipped.
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
sh "$source/scripts/package.sh" "$build"
cd "$build"
deb=$(ls orvex-companion_*.deb)
echo "package: $deb"

fail() { echo "FAIL: $*"; exit 1; }
app_id=com.example.OrvexCompanion
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/orvex-companion ./usr/share/applications/$app_id.desktop \
    ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/doc/orvex-companion/copyright \
    ./usr/share/doc/orvex-companion/changelog.gz ./usr/share/man/man1/orvex-companion.1.gz; do
    echo "$contents" | grep -q " $path\$" || fail "$path missing from the package"
done
for size in 16 24 32 48 64 128 256; do
    path=./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    echo "$contents" | grep -q " $path\$" || fail "$path missing from the package"
done

field() { dpkg-deb -f "$deb" "$1"; }
for dependency in libqt6widgets6 libpulse0 qt6-qpa-plugins fonts-arphic-uming; do
    field Depends | grep -q "$dependency" || fail "$dependency missing from Depends: $(field Depends)"
done
[ "$(field Package)" = orvex-companion ] || fail "package name"
[ "$(field Section)" = education ] || fail "section"
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends)"
[ "$(field Homepage)" = https://www.example.com/orvex-companion ] || fail "Homepage: $(field Homepage)"

rm -rf root
dpkg-deb -x "$deb" root
desktop-file-validate root/usr/share/applications/$app_id.desktop || fail "desktop entry"
# The AppStream description, with the desktop entry and icons it names; no network.
appstreamcli validate-tree --no-net --strict root || fail "AppStream description"

# One version everywhere: the package, the program, its changelog, manual page and AppStream
# release.
version=$(field Version)
[ "$(root/usr/bin/orvex-companion --version)" = "orvex-companion $version" ] ||
    fail "--version says $(root/usr/bin/orvex-companion --version), the package $version"
[ "$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -SVersion)" = "$version" ] ||
    fail "the changelog's latest version is not $version"
zcat root/usr/share/man/man1/orvex-companion.1.gz | grep -q "^\.TH .* \"orvex-companion $version\"" ||
    fail "the manual page is not of version $version"
grep -q "<release version=\"$version\"" root/usr/share/metainfo/$app_id.metainfo.xml ||
    fail "the AppStream description has no release $version"

# Hardening of every ELF file the package installs (the program and the practice log's
# library): stack protector, full RELRO with immediate binding, read from each file, and PIE for
# programs (hardening-check passes a shared library as one). Whether a binary uses fortified
# functions depends on its code, so _FORTIFY_SOURCE is read from the compiler's command lines,
# every one of the build. Debian 12's flags bring no control-flow protection (CET).
elf_files=$(find root -type f | sort | while read -r file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then echo "$file"; fi
done)
for needed in root/usr/bin/orvex-companion root/usr/lib/*/orvex-companion/libcompanion_log.so*; do
    echo "$elf_files" | grep -qx "$needed" || fail "$needed is not among the ELF files: $elf_files"
done
for file in $elf_files; do
    hardening-check --nofortify --nocfprotection "$file" || fail "hardening of $file"
done
# The log's library shows the program its entry point and nothing else.
exported=$(nm -D --defined-only root/usr/lib/*/orvex-companion/libcompanion_log.so* |
    awk '{ print $3 }' | sort -u)
[ "$exported" = companionPracticeLog ] ||
    fail "the log's library shows more than its entry point: $(echo "$exported" | head -n 5)"
compiles=$(ninja -t commands | grep -- ' -c ')
[ -n "$compiles" ] || fail "no compiler command lines found"
if echo "$compiles" | grep -v -q -- '-D_FORTIFY_SOURCE=2'; then
    fail "not compiled with _FORTIFY_SOURCE=2: $(echo "$compiles" | grep -v -- '-D_FORTIFY_SOURCE=2' | head -n 1)"
fi

lintian --tag-display-limit 0 "$deb" >lintian.log 2>&1 || true
cat lintian.log
if grep -q '^[EW]:' lintian.log; then fail "lintian reports errors or warnings"; fi
echo "contents, metadata, versions, hardening, AppStream and lintian: ok"

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root="sudo -n"
else
    echo "SKIP: installing the package needs root"
    exit 77
fi
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get install -y -qq --no-install-recommends "./$deb" >apt-install.log 2>&1 || { cat apt-install.log; fail "apt-get install"; }
trap '$as_root apt-get remove -y -qq orvex-companion >/dev/null 2>&1 || true' EXIT
[ -x /usr/bin/orvex-companion ] || fail "not installed"

cat >start-installed.sh <<'SCRIPT'
#!/bin/sh
set -eu
# On X11 whatever the caller's environment says (ctest may run with the offscreen platform).
QT_QPA_PLATFORM=xcb /usr/bin/orvex-companion >program.log 2>&1 &
pid=$!
calculator=$(timeout 20 xdotool search --sync --name '^Orvex Tarnovesta Points Calculator \(power by Vantrel\)$' | head -n 1)
# The desktop entry's StartupWMClass, by which docks match the window to the entry's icon.
[ "$(xdotool search --class '^orvex-companion$' | grep -c "^$calculator\$")" = 1 ]
# The "Timer" button sits at (120, 7440) twips: pixel (8, 496), 97 x 41 pixels.
xdotool mousemove --window "$calculator" 56 516 click 1
timer=$(timeout 20 xdotool search --sync --name '^Orvex Timer \(power by Vantrel\)$' | head -n 1)
echo "calculator window $calculator, timer window $timer"
kill "$pid"
SCRIPT
xvfb-run -a -s "-screen 0 1280x1024x24" sh start-installed.sh || { cat program.log; fail "the installed program did not show both windows"; }
$as_root apt-get remove -y -qq orvex-companion >/dev/null 2>&1 || fail "apt-get remove"
trap - EXIT
[ ! -e /usr/bin/orvex-companion ] || fail "still installed after removal"
echo "installed, started, both windows found, removed: ok"
