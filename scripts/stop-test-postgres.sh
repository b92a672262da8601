#!/usr/bin/env bash
# Stops the server that start-test-postgres.sh started and removes its
# folder, given as the argument or in KELMORA_TEST_PG_DIR.
set -euo pipefail

dir=${1:-${KELMORA_TEST_PG_DIR:-}}
if [[ -z $dir ]]; then
  echo "stop-test-postgres: no server folder given" >&2
  exit 1
fi
# Only a folder that start-test-postgres.sh made is ever removed.
if [[ ! -f $dir/.kelmora-test-pg ]]; then
  echo "stop-test-postgres: $dir is not a test server's folder" >&2
  exit 1
fi

bin=$(printf "%s\n" /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_owner=()
((EUID == 0)) && as_owner=(runuser -u postgres --)
# A server killed on purpose (the failover test) may remain as a process
# nobody has reaped: there is nothing left to stop.
running() {
  local pid state
  pid=$(head -n 1 "$1/postmaster.pid" 2>/dev/null) || return 1
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}
# A standby (start-test-postgres-pair.sh) lives inside the folder.
if running "$dir/standby" && [[ -n $bin ]]; then
  "${as_owner[@]}" "$bin/pg_ctl" stop -D "$dir/standby" -m immediate -w -t 60 >/dev/null 2>&1 \
    || echo "stop-test-postgres: the standby in $dir did not stop cleanly" >&2
fi
if running "$dir/data" && [[ -n $bin ]]; then
  "${as_owner[@]}" "$bin/pg_ctl" stop -D "$dir/data" -m fast -w -t 60 >/dev/null \
    || echo "stop-test-postgres: the server in $dir did not stop cleanly" >&2
fi
rm -rf "$dir"
