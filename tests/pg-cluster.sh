#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL cluster the server tests run on.
#   pg-cluster.sh start INFO_FILE   initdb into a fresh temporary folder, listen
#                                   only on a Unix socket there, write
#                                   "folder port user" into INFO_FILE
#   pg-cluster.sh stop INFO_FILE    stop it and remove the folder
# PostgreSQL refuses to run as root: as root the cluster runs as the postgres
# system user (made by the postgresql package).
set -euo pipefail

action=${1:?start or stop}
info=${2:?info file}
port=5432

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server binaries not found under /usr/lib/postgresql/*/bin (run scripts/install-deps.sh)" >&2
  exit 1
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "running as root and there is no postgres system user to run the cluster" >&2
    exit 1
  fi
  as_owner=(runuser -u postgres --)
fi

stop_cluster() {
  local dir=$1
  if [ -d "$dir/data" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  if [ -f "$info" ]; then
    read -r old _ < "$info" || true
    [ -n "${old:-}" ] && stop_cluster "$old"
    rm -f "$info"
  fi
  dir=$(mktemp -d /tmp/tavrin-pg-XXXXXX)
  chmod 755 "$dir"
  if [ ${#as_owner[@]} -gt 0 ]; then
    chown postgres "$dir"
    user=postgres
  else
    user=$(id -un)
  fi
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # One account that must give its password, for the tests of wrong passwords.
  { echo "local all tavrin_pw scram-sha-256"; echo "local all all trust"; } > "$dir/data/pg_hba.conf"
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c max_connections=200" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  "${as_owner[@]}" "$bindir/psql" -h "$dir" -p "$port" -U "$user" -d postgres -v ON_ERROR_STOP=1 -q \
    -c "CREATE ROLE tavrin_pw LOGIN PASSWORD 'Geheim-1' CREATEDB" >/dev/null
  echo "$dir $port $user" > "$info"
  echo "PostgreSQL cluster running in $dir (socket only, port $port, user $user)"
  ;;
stop)
  if [ -f "$info" ]; then
    read -r dir _ < "$info" || true
    [ -n "${dir:-}" ] && stop_cluster "$dir"
    rm -f "$info"
  fi
  ;;
*)
  echo "usage: $0 start|stop INFO_FILE" >&2
  exit 2
  ;;
esac
