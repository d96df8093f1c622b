#!/usr/bin/env bash
# Prepares a company database on this machine's PostgreSQL, from a clean
# Debian machine (as root or with sudo):
#
#   bash scripts/postgres-base.sh [base] [rol]        (both "contalia" by default)
#
# Installs what is missing, builds the program, starts the local cluster when
# it is down, creates the server login (role) and the database it owns, keeps
# the engine and that login in ZT417mx.INI (the password protected, never on
# a command line), and creates the suite's tables and the sample company with
# `contarios --crear-base`. Safe to run again. The password is read from
# CONTARIOS_PG_CLAVE or asked for.
set -euo pipefail
cd "$(dirname "$0")/.."
BASE=${1:-contalia}
ROL=${2:-$BASE}
HOST=${CONTARIOS_PG_HOST:-localhost}
PUERTO=${CONTARIOS_PG_PUERTO:-5432}

scripts/deps.sh
scripts/build.sh --target contarios

SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
como_postgres() { $SUDO runuser -u postgres -- "$@" 2>/dev/null || $SUDO -u postgres "$@"; }

# The Debian cluster, started when it is down (no service manager in containers).
if ! pg_isready -q -h "$HOST" -p "$PUERTO"; then
  read -r version cluster _ < <(pg_lsclusters --no-header | head -1)
  $SUDO pg_ctlcluster "$version" "$cluster" start
  for _ in $(seq 30); do pg_isready -q -h "$HOST" -p "$PUERTO" && break; sleep 1; done
fi

CLAVE=${CONTARIOS_PG_CLAVE:-}
if [ -z "$CLAVE" ]; then
  read -rsp "Clave del rol $ROL en PostgreSQL: " CLAVE; echo
fi

# Role and database; names and password reach psql as variables, quoted by psql.
como_postgres psql -q -v ON_ERROR_STOP=1 -v rol="$ROL" -v clave="$CLAVE" -v base="$BASE" <<'SQL'
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'rol') AS falta_rol \gset
\if :falta_rol
  CREATE ROLE :"rol" LOGIN PASSWORD :'clave';
\else
  ALTER ROLE :"rol" LOGIN PASSWORD :'clave';
\endif
SELECT NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'base') AS falta_base \gset
\if :falta_base
  CREATE DATABASE :"base" OWNER :"rol" TEMPLATE template0 ENCODING 'UTF8';
\endif
SQL

printf '%s\n' "$CLAVE" | build/contarios --login-servidor postgresql "$ROL"
build/contarios --crear-base "@Server=$HOST:$PUERTO; @DbName=$BASE;"
echo "Listo: build/contarios \"@Server=$HOST:$PUERTO; @DbName=$BASE; @Usuario=DEPOSITO;\" (clave deposito)"
