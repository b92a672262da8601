#!/usr/bin/env bash
# Installs the Debian packages that building and running Kelmora DB need,
# and with --tests also those its tests need, only those that are missing:
# nothing happens when all are there. Runs as root, or asks sudo for the
# installation.
#
# A counter gets no database server from here: the tests' server comes only
# with --tests (Debian's postgresql package makes and starts a cluster of its
# own at every boot), and a shop's server is set up on the server's machine.
set -euo pipefail

# Every package is named here: the installation takes no recommended ones, so
# what a package only recommends (Qt's OpenGL files for Charts) is listed too.
packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsodium-dev unixodbc-dev libicu-dev libxcb1-dev libzint-dev
  # run: Qt's ODBC plugin, the driver manager and the two ODBC drivers
  libqt6sql6-odbc unixodbc libsqliteodbc odbc-postgresql sqlite3 libzint2.11
  # a server shop's backups: pg_dump and pg_restore
  postgresql-client
  # fonts with the widths of the screens' faces; emoji in colour; names in
  # Devanagari and in Chinese, Japanese and Korean letters
  fonts-dejavu-core fonts-liberation fonts-noto-color-emoji fonts-lohit-deva fonts-wqy-microhei
)
test_packages=(
  # a throw-away PostgreSQL server, a virtual display, pictures compared, a
  # pointer driven on the virtual display, the desktop entry's validator
  postgresql xvfb xauth imagemagick xdotool desktop-file-utils
  # a printed barcode read back: PDF pages to pictures, and a barcode reader
  poppler-utils zbar-tools
  # the fuzz targets: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev
  # a print server of the tests' own with a PDF printer, and the pages and
  # words of a PDF read back (CUPS-PDF needs Ghostscript, which it brings)
  cups printer-driver-cups-pdf ghostscript poppler-utils
  # the nightly backup's units checked by systemd-analyze verify
  systemd
  # the Debian package: its checker, and a fresh Debian root to install it in
  lintian debootstrap
)

case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: install-packages.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  echo "install-packages: every needed Debian package is installed."
  exit 0
fi

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "install-packages: these packages are missing: ${missing[*]}" >&2
    echo "install-packages: run this script as root, or install sudo." >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "install-packages: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o Dpkg::Use-Pty=0 "${missing[@]}" </dev/null
