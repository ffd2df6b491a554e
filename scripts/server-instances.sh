#!/usr/bin/env bash
# 1, 2 and 4 zelvorn-server instances over one PostgreSQL (a cluster of its own, with a
# million results), each process group on cores of its own where the machine has
# enough: the database on the first half, each instance on one core after it, the load
# (zelvorn-server-load, 8 clients an instance) on the rest. Prints the games page and
# submissions per second and how busy each group kept its cores, three rounds of reads.
# Usage: scripts/server-instances.sh [SECONDS] [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j2 --target zelvorn-server zelvorn-server-load >/dev/null
secs="${1:-4}" rows="${2:-1000000}"
n=$(nproc)
if [ "$n" -ge 8 ]; then
  half=$((n / 2))
  db="0-$((half - 1))"
  inst="$half $((half + 1)) $((half + 2)) $((half + 3))"
  load="$((half + 4))-$((n - 1))"
  [ $((half + 4)) -le $((n - 1)) ] || load="$((n - 1))"
else
  db="0-$((n - 1))" inst="0-$((n - 1)) 0-$((n - 1)) 0-$((n - 1)) 0-$((n - 1))" load="0-$((n - 1))"
  echo "only $n cores: nothing pinned apart" >&2
fi
echo "cores: database $db, instances $inst, load $load"
export SECS="$secs" ROWS="$rows" INST="$inst" LOAD="$load" SERVER="$PWD/build/server/zelvorn-server" LOADGEN="$PWD/build/server/zelvorn-server-load"
ZELVORN_PG_SETTINGS="-c shared_buffers=512MB" taskset -c "$db" tests/server/with_postgres.sh /usr/lib/postgresql/15/bin bash -c '
set -u
read -r -a cores <<< "$INST"
taskset -c "$LOAD" "$LOADGEN" --fill "$ROWS" --database "$ZELVORN_TEST_PG"
"$ZELVORN_TEST_PSQL" "$ZELVORN_TEST_PG" -X -q -c "VACUUM ANALYZE"
pids=()
for i in 0 1 2 3; do
  taskset -c "${cores[$i]}" "$SERVER" --listen 127.0.0.1:$((32100 + i)) --database "$ZELVORN_TEST_PG" --rate 0 \
    --max-score 2147483647 2>/dev/null &
  pids+=($!)
done
trap "kill -TERM ${pids[*]} 2>/dev/null; wait" EXIT
for i in 0 1 2 3; do
  for _ in $(seq 1 200); do curl -sf http://127.0.0.1:$((32100 + i))/healthz >/dev/null && break; sleep 0.05; done
done
pgdir=$(echo "$ZELVORN_TEST_PG" | sed -E "s/.*host=([^&]*).*/\1/")
ticks() { local t=0; for p in "$@"; do [ -r /proc/$p/stat ] && t=$((t + $(awk "{print \$14 + \$15}" /proc/$p/stat))); done; echo $t; }
database() { local m; m=$(head -1 "$pgdir/data/postmaster.pid"); echo "$m" $(pgrep -P "$m"); }
hz=$(getconf CLK_TCK)
run() {  # instances, then the load tool'"'"'s own options
  local k=$1; shift
  local ports; ports=$(seq -s, 32100 $((32100 + k - 1)))
  local d0 s0 d1 s1 line
  d0=$(ticks $(database)); s0=$(ticks "${pids[@]}")
  line=$(/usr/bin/time -f "%U %S" -o "$pgdir/load.cpu" taskset -c "$LOAD" "$LOADGEN" --ports "$ports" --clients $((8 * k)) --seconds "$SECS" "$@")
  d1=$(ticks $(database)); s1=$(ticks "${pids[@]}")
  echo "$k instance(s): ${line#*: } | cores busy: database $(( (d1 - d0) * 100 / hz / SECS ))%, servers $(( (s1 - s0) * 100 / hz / SECS ))%, load $(awk "{printf \"%d\", (\$1 + \$2) * 100 / $SECS}" "$pgdir/load.cpu")%"
}
for round in 1 2 3; do for k in 1 2 4; do echo -n "games page, "; run $k; done; done
for k in 1 2 4; do echo -n "submissions, "; run $k --submit "i$k"; done
'
