#!/usr/bin/env bash
# zelvorn-server's figures: SQLite, then PostgreSQL (a cluster of its own), each with a
# million stored results, with 8 and 32 clients; PostgreSQL also with 1, 2 and 4
# instances over one database; then other clients' answers while 8, 64 and 512 idle or
# slowloris connections are open. The servers' request log goes to build/server-bench.log.
# Usage: scripts/server-bench.sh [SECONDS] [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j2 --target zelvorn-server zelvorn-server-bench
secs="${1:-3}" rows="${2:-1000000}"
log=build/server-bench.log
: > "$log"
for clients in 8 32; do
  nice -n 10 build/server/zelvorn-server-bench --seconds "$secs" --rows "$rows" --clients "$clients" \
    --server build/server/zelvorn-server 2>>"$log"
done
tests/server/with_postgres.sh /usr/lib/postgresql/15/bin bash -c \
  'nice -n 10 build/server/zelvorn-server-bench --database "$ZELVORN_TEST_PG" --seconds '"$secs"' --rows '"$rows"' --server build/server/zelvorn-server --instances 1,2,4 2>>'"$log"
python3 tests/server/hostile_test.py build/server/zelvorn-server bench
