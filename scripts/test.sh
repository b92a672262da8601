#!/usr/bin/env bash
# Installs what is missing, builds, prepares this computer like run.sh does
# (nothing that exists is touched), starts a throw-away PostgreSQL server and
# runs every test through CTest. Needs no display: the tests draw offscreen.
# Exits with CTest's code, or 1 when an earlier step failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-packages.sh
bash scripts/build.sh

setup_failed=0
if ! build/kelmora-admin setup </dev/null; then
  echo "test: kelmora-admin setup failed; the tests run all the same." >&2
  setup_failed=1
fi

server_failed=0
if server=$(bash scripts/start-test-postgres.sh); then
  eval "$server"
  trap 'bash scripts/stop-test-postgres.sh "$KELMORA_TEST_PG_DIR"' EXIT
  trap 'exit 130' INT TERM
else
  echo "test: the PostgreSQL test server did not start; the tests run on SQLite only." >&2
  server_failed=1
fi

status=0
(cd build && ctest --output-on-failure -j"$(nproc)") </dev/null || status=$?
if ((status == 0 && (setup_failed || server_failed))); then
  status=1
fi
exit "$status"
