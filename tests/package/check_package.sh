#!/bin/sh
# Builds the Debian package from a build folder, checks its contents and metadata, then (as
# root, or with sudo that needs no password) installs it with apt, starts the installed
# program under Xvfb, finds both windows by their titles, and removes the package again.
# Usage: check_package.sh BUILD_DIR        Exit 77: the install part was skipped.
set -eu
build=$(cd "$1" && pwd)
cd "$build"
rm -f orvex-companion_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls orvex-companion_*.deb)
echo "package: $deb"

fail() { echo "FAIL: $*"; exit 1; }
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/orvex-companion ./usr/share/applications/orvex-companion.desktop \
    ./usr/share/icons/hicolor/48x48/apps/orvex-companion.png ./usr/share/doc/orvex-companion/copyright \
    ./usr/share/man/man1/orvex-companion.1.gz; do
    echo "$contents" | grep -q " $path\$" || fail "$path missing from the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libpulse0 qt6-qpa-plugins fonts-arphic-uming; do
    echo "$depends" | grep -q "$dependency" || fail "$dependency missing from Depends: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = orvex-companion ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "section"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/orvex-companion.desktop >desktop-entry.desktop
desktop-file-validate desktop-entry.desktop || fail "desktop entry"
lintian --tag-display-limit 0 "$deb" >lintian.log 2>&1 || true
cat lintian.log
if grep -q '^E:' lintian.log; then fail "lintian reports errors"; fi
echo "contents and metadata: ok"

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
/usr/bin/orvex-companion >program.log 2>&1 &
pid=$!
calculator=$(timeout 20 xdotool search --sync --name '^Orvex Tarnovesta Points Calculator \(power by Vantrel\)$' | head -n 1)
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
