#!/usr/bin/env bash
# Checks the Debian package as a shop meets it, as root: builds it
# (scripts/package.sh), makes a fresh Debian 12 root with debootstrap
# (minbase) in build-package/debian-root from this computer's apt mirror,
# installs the package there with apt, sets up a counter user's shop with
# kelmora-admin setup, checks it, starts the program offscreen until its
# log-on dialog is shown, removes the package with apt and checks that the
# user's shop (database, settings, data source) is as it was. Needs
# debootstrap (scripts/install-packages.sh --tests) and a few minutes; the
# root is made afresh on every run and removed at the end unless
# KELMORA_KEEP_ROOT is set.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ((EUID != 0)); then
  echo "check-package: run as root (debootstrap and chroot need it)." >&2
  exit 1
fi
command -v debootstrap >/dev/null || { echo "check-package: debootstrap is not installed." >&2; exit 1; }

step() { echo "check-package: $*"; }

package=$(bash scripts/package.sh | tail -n 1)
step "built $package"
root=$PWD/build-package/debian-root

cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  [[ -n ${KELMORA_KEEP_ROOT:-} ]] || rm -rf "$root"
}
trap cleanup EXIT
[[ -d $root ]] && { mountpoint -q "$root/proc" && umount "$root/proc"; rm -rf "$root"; }

# This computer's mirror, from its deb822 sources or its sources.list.
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
  mirror=$(awk '$1 == "deb" && $3 ~ /^bookworm$/ { print $2; exit }' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}
step "debootstrap --variant=minbase bookworm from $mirror"
# A mirror that cannot be reached says nothing of the package: told apart
# (exit 77) from a package that fails.
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log" >&2; echo "check-package: no Debian root could be made from $mirror." >&2; exit 77; }
mount -t proc proc "$root/proc"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_shop() {
  chroot --userspec=shop:shop "$root" env -i PATH=/usr/bin:/bin HOME=/home/shop USER=shop LOGNAME=shop "$@"
}
shop_files() {
  (cd "$root/home/shop" && sha256sum .local/share/kelmora/kelmora.db .config/kelmora/kelmora.ini .odbc.ini)
}

cp "$package" "$root/tmp/"
in_root apt-get update -q >/dev/null
step "apt install ./$(basename "$package")"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$package")" >"$root.install.log" 2>&1 ||
  { tail -n 20 "$root.install.log" >&2; exit 1; }
step "installed: $(in_root dpkg-query -W -f='${Package} ${Version}, ${Installed-Size} KiB' kelmora)"
in_root useradd --create-home shop
step "kelmora-admin setup, as the user shop:"
as_shop KELMORA_INITIAL_PASSWORD=Counter7 kelmora-admin setup | sed 's/^/  /'
as_shop kelmora-admin check >"$root.check.log" || { cat "$root.check.log" >&2; exit 1; }
step "kelmora-admin check: $(tail -n 1 "$root.check.log")"

# The program runs until its log-on dialog is shown, then is stopped.
status=0
as_shop mkdir -m 0700 /home/shop/runtime
as_shop XDG_RUNTIME_DIR=/home/shop/runtime QT_QPA_PLATFORM=offscreen KELMORA_REPORT_SHOWN=/home/shop/shown \
  timeout 15 kelmora || status=$?
if [[ $status != 124 || ! -s $root/home/shop/shown ]]; then
  echo "check-package: the program did not show its log-on dialog (exit status $status)." >&2
  exit 1
fi
step "kelmora started offscreen: $(cat "$root/home/shop/shown")"

before=$(shop_files)
in_root apt-get remove -y -q kelmora >"$root.remove.log" 2>&1 || { cat "$root.remove.log" >&2; exit 1; }
[[ ! -e $root/usr/bin/kelmora && ! -e $root/usr/bin/kelmora-admin ]] ||
  { echo "check-package: apt remove left the programs." >&2; exit 1; }
if [[ $(shop_files) != "$before" ]]; then
  echo "check-package: apt remove changed the user's shop." >&2
  exit 1
fi
step "apt remove kelmora: the programs are gone; the user's database, settings and data source are as they were"
