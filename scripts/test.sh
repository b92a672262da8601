#!/usr/bin/env bash
# Installs what is missing, builds, runs the set-up the way run.sh runs it but
# on a computer of its own (see below), starts a throw-away PostgreSQL server
# and runs every test through CTest, then builds the fuzz targets in
# build-fuzz/ and runs each a little (fuzz/run.sh). Needs no display: the
# tests draw offscreen. Exits with CTest's code, or 1 when another step failed.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the jobs of the
# build and of CTest (default: every core).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/invoking-user.sh
bash scripts/install-packages.sh --tests
check_build_folder test
"${as_user[@]}" bash scripts/build.sh

# The set-up and its check run against private folders, data sources and
# settings in a temporary folder, with a first password made up for the run:
# the user's own database, ~/.odbc.ini and settings are never read or touched,
# and no shop password reaches the output.
private=$("${as_user[@]}" mktemp -d "${TMPDIR:-/tmp}/kelmora-test-setup.XXXXXX")
server_dir=
cleanup() {
  [[ -n $server_dir ]] && bash scripts/stop-test-postgres.sh "$server_dir"
  rm -rf "$private"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"${as_user[@]}" mkdir -p "$private/home" "$private/odbc"
if [[ -f /etc/odbcinst.ini ]]; then
  "${as_user[@]}" cp /etc/odbcinst.ini "$private/odbc/odbcinst.ini"
fi
private_env=(
  "${as_user[@]}" env HOME="$private/home"
  XDG_DATA_HOME="$private/home/.local/share"
  XDG_CONFIG_HOME="$private/home/.config"
  ODBCSYSINI="$private/odbc" ODBCINSTINI=odbcinst.ini ODBCINI="$private/home/.odbc.ini"
  KELMORA_CONFIG="$private/home/.config/kelmora/kelmora.ini"
  KELMORA_INITIAL_PASSWORD="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-12)"
)

setup_failed=0
if ! "${private_env[@]}" build/kelmora-admin setup </dev/null; then
  echo "test: kelmora-admin setup failed; the tests run all the same." >&2
  setup_failed=1
elif ! "${private_env[@]}" build/kelmora-admin check </dev/null; then
  echo "test: kelmora-admin check finds the new database unusable; the tests run all the same." >&2
  setup_failed=1
fi

server_failed=0
if server=$(bash scripts/start-test-postgres.sh); then
  eval "$server"
  server_dir=$KELMORA_TEST_PG_DIR
else
  echo "test: the PostgreSQL test server did not start; the tests run on SQLite only." >&2
  server_failed=1
fi

status=0
server_env=()
for name in ${!KELMORA_TEST_PG_*}; do
  server_env+=("$name=${!name}")
done
"${as_user[@]}" env "${server_env[@]}" bash -c 'cd build && exec ctest --output-on-failure -j"$1"' ctest \
  "${CTEST_PARALLEL_LEVEL:-$(nproc)}" </dev/null || status=$?

# The fuzz targets (fuzz/), built with clang, each over its seed corpus and a
# fixed number of further inputs: seconds in all. A failing input fails the
# tests; without clang they are not run, and say so.
fuzz_status=0
"${as_user[@]}" bash fuzz/run.sh --runs "${KELMORA_FUZZ_RUNS:-2000}" </dev/null || fuzz_status=$?
if ((fuzz_status == 77)); then
  echo "test: the fuzz targets were not run." >&2
  fuzz_status=0
fi

# The Debian package installed, run and removed on a fresh Debian 12 root:
# as root only (debootstrap, chroot), a few minutes.
package_status=0
if ((EUID == 0)); then
  bash scripts/check-package.sh </dev/null || package_status=$?
  if ((package_status == 77)); then
    echo "test: the package's check found no Debian mirror to make its root from; not run." >&2
    package_status=0
  fi
else
  echo "test: the package's check needs root (debootstrap, chroot); not run." >&2
fi

if ((status == 0 && (setup_failed || server_failed || fuzz_status || package_status))); then
  status=1
fi
exit "$status"
