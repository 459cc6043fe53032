#!/usr/bin/env bash
# The package holds what the program needs: builds the .deb from the build
# folder, unpacks it into a throwaway root and runs the installed tavrin-print
# there on a fresh data folder, once with $TAVRIN_HOME and once as an ordinary
# user whose data must land in their own home, never beside the program.
#   package-check.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

fail() {
  echo "package check: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/tavrin_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out" >&2; fail "no tavrin_${version}_amd64.deb"; }

# Dependencies come from the shared libraries, plus what is loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6sql6 libsodium libxlsxwriter libqt6sql6-sqlite qt6-qpa-plugins fonts-noto-cjk; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The server mode's driver comes with a default install.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q "libqt6sql6-psql" <<<"$recommends" || fail "Recommends lacks libqt6sql6-psql: $recommends"

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/tavrin usr/bin/tavrin-print usr/bin/tavrin-read-workbook usr/share/applications/tavrin.desktop \
  usr/share/icons/hicolor/scalable/apps/tavrin.svg usr/share/doc/tavrin/copyright; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
# The menu entry starts a program the package installs and shows its icon.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tavrin.desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/tavrin.desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no SVG"
# Nothing of the data folder is in the package: a shop's notes are never its files.
if dpkg-deb -c "$deb" | grep -q -e 'Data\.db' -e '/Data/'; then fail "the package carries a data folder"; fi

check_pdf() {
  [ -s "$1" ] || fail "no PDF at $1"
  pdftotext "$1" - | grep -q . || fail "the PDF at $1 holds no text"
}

# A fresh data folder named by $TAVRIN_HOME: the shipped files come from inside the program.
TAVRIN_HOME="$work/home" QT_QPA_PLATFORM=offscreen "$root/usr/bin/tavrin-print" --sample-data --out "$work/sample.pdf"
check_pdf "$work/sample.pdf"
[ -f "$work/home/Data/Config.ini" ] || fail "no Config.ini in the new data folder"
ls "$work/home/Data/Template/"*.fr3 >/dev/null 2>&1 || fail "no templates in the new data folder"

# An ordinary user may not write beside the installed program: the data go to
# the user's own folder.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  user_home="$work/user"
  mkdir -p "$user_home"
  chown nobody "$user_home"
  chmod -R a+rX "$root"
  (cd "$user_home" && env -i HOME="$user_home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$root/usr/bin/tavrin-print" --sample-data --out "$user_home/sample.pdf") ||
    fail "tavrin-print failed for an ordinary user"
  check_pdf "$user_home/sample.pdf"
  find "$user_home/.local/share" -name Config.ini -path '*/Data/*' | grep -q . ||
    fail "no data folder under the user's home"
  [ ! -e "$root/usr/bin/Data" ] || fail "a data folder was made beside the installed program"
fi
echo "package check: $(basename "$deb") installs and prints"
