#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Only what is missing is installed; running it again does nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache make pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
  postgresql libpq-dev
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6svg6
  libxlsxwriter-dev libminizip-dev zlib1g-dev libfreexl-dev
  libsodium-dev sqlite3 libsqlite3-dev
  fonts-noto-cjk fonts-dejavu-core fonts-liberation2
  libbenchmark-dev
  qt6-translations-l10n
  clang libclang-rt-14-dev clang-format
  xvfb xauth imagemagick poppler-utils
  openbox xdotool x11-utils dbus at-spi2-core python3 python3-gi gir1.2-atspi-2.0
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
