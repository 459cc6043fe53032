#!/usr/bin/env bash
# Runs `make test` on a clean clone of the committed HEAD inside a fresh minimal
# Debian 12 root, as a new machine sees the project: nothing installed but git,
# make, sudo and ca-certificates. Run it before resolving an issue; it needs
# root (debootstrap, mounts, chroot) and takes about as long as a first build.
#
#   sudo scripts/test-in-fresh-root.sh [WORK_DIR]
#
# WORK_DIR (default: a new folder under /var/tmp) keeps the root and the log
# (WORK_DIR/make-test.log) afterwards; remove it with rm -rf once done.
# DEBIAN_MIRROR chooses the mirror (default http://deb.debian.org/debian).
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "$0 must run as root (debootstrap and chroot)" >&2
  exit 2
fi
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=${1:-$(mktemp -d /var/tmp/tavrin-fresh-root.XXXXXX)}
root="$work/root"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap; }

if [ ! -x "$root/usr/bin/git" ]; then
  debootstrap --variant=minbase --include=git,make,sudo,ca-certificates bookworm "$root" "$mirror"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
fi

mounted=()
unmount_all() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT
for fs in proc sys dev dev/pts; do
  mkdir -p "$root/$fs"
  case $fs in
  proc) mount -t proc proc "$root/proc" ;;
  sys) mount -t sysfs sys "$root/sys" ;;
  dev) mount --bind /dev "$root/dev" ;;
  dev/pts) mount -t devpts devpts "$root/dev/pts" ;;
  esac
  mounted+=("$root/$fs")
done
mkdir -p "$root/dev/shm"
mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")

rm -rf "$root/src/tavrin"
git clone --quiet --no-local "$repo" "$root/src/tavrin"
echo "== make test in $root/src/tavrin (log: $work/make-test.log)"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  /bin/bash -c 'cd /src/tavrin && make test' 2>&1 | tee "$work/make-test.log"
status=${PIPESTATUS[0]}
echo "== make test in a fresh Debian 12 root: exit $status"
exit "$status"
