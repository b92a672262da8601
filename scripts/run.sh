#!/usr/bin/env bash
# Installs what is missing, builds, prepares this computer (the database, the
# data source and the settings file, each only when missing) and starts the
# program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-packages.sh
bash scripts/build.sh
build/kelmora-admin setup

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "run: there is no display to show the program on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "run: start it from a desktop session, or on a virtual display with: xvfb-run -a build/kelmora" >&2
  exit 1
fi
exec build/kelmora
