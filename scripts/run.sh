#!/usr/bin/env bash
# Installs what the program needs and is missing, builds the program and
# kelmora-admin (not the tests: test.sh builds everything), prepares this
# computer (the database, the data source and the settings file, each only
# when missing) and starts the program. Through sudo, everything but the
# installation is done as the user who called sudo.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/invoking-user.sh
bash scripts/install-packages.sh
check_build_folder run
"${as_user[@]}" bash scripts/build.sh kelmora kelmora-admin
"${as_user[@]}" build/kelmora-admin setup

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "run: there is no display to show the program on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "run: start it from a desktop session, or on a virtual display with: xvfb-run -a build/kelmora" >&2
  exit 1
fi
exec "${as_user[@]}" build/kelmora
