#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server for the tests: a new cluster in a
# temporary folder, listening on 127.0.0.1 only, on the first free port from
# 55432, with a test role that logs on by password and a database it owns.
#
# Prints the shell lines that export where the server is, so use it as
#   eval "$(bash scripts/start-test-postgres.sh)"
# and stop it with  bash scripts/stop-test-postgres.sh  (which reads
# KELMORA_TEST_PG_DIR). The same lines are kept in $KELMORA_TEST_PG_DIR/env.sh.
set -euo pipefail

log() { echo "start-test-postgres: $*" >&2; }

bin=$(printf "%s\n" /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
if [[ -z $bin || ! -x $bin/initdb ]]; then
  log "no PostgreSQL server under /usr/lib/postgresql (package postgresql)"
  exit 1
fi

# initdb and the server refuse to run as root: as root the cluster belongs to
# the postgres system user, in a folder that user can reach.
as_owner=()
parent=${TMPDIR:-/tmp}
if ((EUID == 0)); then
  if ! id postgres >/dev/null 2>&1; then
    log "the postgres system user is missing (package postgresql)"
    exit 1
  fi
  as_owner=(runuser -u postgres --)
  parent=/tmp
fi

dir=$(mktemp -d "$parent/kelmora-test-pg.XXXXXX")
touch "$dir/.kelmora-test-pg"
chmod 700 "$dir"
if ((EUID == 0)); then
  chown postgres: "$dir"
fi
fail() {
  log "$*"
  [[ -f $dir/server.log ]] && tail -n 20 "$dir/server.log" >&2
  if [[ -f $dir/data/postmaster.pid ]]; then
    "${as_owner[@]}" "$bin/pg_ctl" stop -D "$dir/data" -m immediate >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  exit 1
}

user=kelmora_test
database=kelmora_test
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')

"${as_owner[@]}" "$bin/initdb" -D "$dir/data" --no-locale --encoding=UTF8 \
  --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log" >&2; fail "initdb failed"; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Durability is of no use to a server that lives for one test run, unless
# the run is about it (KELMORA_TEST_PG_DURABLE=1: a primary with a standby).
settings="-c listen_addresses=127.0.0.1 -c unix_socket_directories=$dir -c max_connections=200"
if [[ ${KELMORA_TEST_PG_DURABLE:-} != 1 ]]; then
  settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
fi
port=
for candidate in $(seq 55432 55531); do
  port_in_use "$candidate" && continue
  if "${as_owner[@]}" "$bin/pg_ctl" start -D "$dir/data" -w -t 60 -l "$dir/server.log" \
       -o "$settings -c port=$candidate" >/dev/null 2>&1; then
    port=$candidate
    break
  fi
  # Another server took the port in between: try the next one.
  grep -q "could not bind" "$dir/server.log" 2>/dev/null || fail "the server did not start"
done
[[ -n $port ]] || fail "no free port between 55432 and 55531"

psql=("${as_owner[@]}" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -d postgres)
"${psql[@]}" -c "CREATE ROLE $user LOGIN CREATEDB PASSWORD '$password'" \
  || fail "the test role cannot be made"
"${psql[@]}" -c "CREATE DATABASE $database OWNER $user" || fail "the test database cannot be made"

{
  printf 'export KELMORA_TEST_PG_DIR=%q\n' "$dir"
  printf 'export KELMORA_TEST_PG_HOST=%q\n' 127.0.0.1
  printf 'export KELMORA_TEST_PG_PORT=%q\n' "$port"
  printf 'export KELMORA_TEST_PG_DATABASE=%q\n' "$database"
  printf 'export KELMORA_TEST_PG_USER=%q\n' "$user"
  printf 'export KELMORA_TEST_PG_PASSWORD=%q\n' "$password"
} >"$dir/env.sh"
log "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') listens on 127.0.0.1:$port (folder $dir)"
cat "$dir/env.sh"
