#!/usr/bin/env bash
# Starts a throw-away primary PostgreSQL server and a streaming standby of it
# that every commit waits for (synchronous replication), for the tests of a
# shop with two servers: the primary on 127.0.0.1, the standby on 127.0.0.2,
# both on one port, as a counter's data source lists them
# (Servername=127.0.0.1,127.0.0.2).
#
# The standby is made as an administrator makes one (docs/admin-guide.md,
# "A standby server"): a replication role on the primary, pg_basebackup -R
# into the standby's folder, the standby named by cluster_name, and the
# primary told to wait for it (synchronous_standby_names). Prints the shell
# lines of start-test-postgres.sh plus KELMORA_TEST_PG_STANDBY_DIR and
# KELMORA_TEST_PG_STANDBY_HOST; stop both with
#   bash scripts/stop-test-postgres.sh "$KELMORA_TEST_PG_DIR"
# (the standby lives inside the primary's folder).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

log() { echo "start-test-postgres-pair: $*" >&2; }

# The primary, made durable: a commit is acknowledged only once the standby
# has it, which synchronous_commit=off (the single test server's setting)
# would not wait for.
eval "$(KELMORA_TEST_PG_DURABLE=1 bash start-test-postgres.sh)"
dir=$KELMORA_TEST_PG_DIR
port=$KELMORA_TEST_PG_PORT
bin=$(printf "%s\n" /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_owner=()
((EUID == 0)) && as_owner=(runuser -u postgres --)
fail() {
  log "$*"
  bash stop-test-postgres.sh "$dir" >/dev/null 2>&1 || true
  exit 1
}
psql=("${as_owner[@]}" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -d postgres)

replicator_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
"${psql[@]}" -c "CREATE ROLE kelmora_replicator REPLICATION LOGIN PASSWORD '$replicator_password'" \
  || fail "the replication role cannot be made"
printf 'host replication kelmora_replicator 127.0.0.0/8 scram-sha-256\n' \
  | "${as_owner[@]}" tee -a "$dir/data/pg_hba.conf" >/dev/null
"${psql[@]}" -c "SELECT pg_reload_conf()" >/dev/null

standby=$dir/standby
"${as_owner[@]}" env PGPASSWORD="$replicator_password" "$bin/pg_basebackup" -h 127.0.0.1 -p "$port" \
  -U kelmora_replicator -D "$standby" -R -X stream -c fast >"$dir/basebackup.log" 2>&1 \
  || { cat "$dir/basebackup.log" >&2; fail "pg_basebackup failed"; }
"${as_owner[@]}" chmod 700 "$standby"
settings="-c listen_addresses=127.0.0.2 -c port=$port -c unix_socket_directories=$standby"
settings+=" -c cluster_name=kelmora_standby -c max_connections=200"
"${as_owner[@]}" "$bin/pg_ctl" start -D "$standby" -w -t 60 -l "$dir/standby.log" -o "$settings" >/dev/null \
  || { tail -n 20 "$dir/standby.log" >&2; fail "the standby did not start"; }

# From now on every commit on the primary waits until the standby has it.
"${psql[@]}" -c "ALTER SYSTEM SET synchronous_standby_names = 'kelmora_standby'" \
  -c "SELECT pg_reload_conf()" >/dev/null
for _ in $(seq 1 100); do
  state=$("${psql[@]}" -At -c "SELECT sync_state FROM pg_stat_replication WHERE application_name = 'kelmora_standby'")
  [[ $state == sync ]] && break
  sleep 0.1
done
[[ ${state:-} == sync ]] || fail "the standby did not become synchronous"

{
  cat "$dir/env.sh"
  printf 'export KELMORA_TEST_PG_STANDBY_DIR=%q\n' "$standby"
  printf 'export KELMORA_TEST_PG_STANDBY_HOST=%q\n' 127.0.0.2
} >"$dir/pair.sh"
log "a synchronous standby listens on 127.0.0.2:$port (folder $standby)"
cat "$dir/pair.sh"
