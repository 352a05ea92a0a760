#!/usr/bin/env bash
# Runs the release test suite again and again under `ctest -j2` while busy loops keep every core
# occupied, the way a shared CI machine may be, and reports each run. Usage:
#   scripts/busy_suite.sh [RUNS]      (default 10; LUMIVEX_BUSY_LOOPS sets the loops, default nproc)
# The build is the release build of scripts/test.sh, in build/. The log of a failed run is kept
# as build/busy-suite/run-N.log. Exits non-zero when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
loops=${LUMIVEX_BUSY_LOOPS:-$(nproc)}
scripts/setup.sh
cmake -S . -B build -G Ninja -DLUMIVEX_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Release \
  -DLUMIVEX_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
logs=build/busy-suite
rm -rf "$logs" && mkdir -p "$logs"

busy=()
stop_busy() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
trap stop_busy EXIT
for ((i = 0; i < loops; ++i)); do
  (while :; do :; done) &
  busy+=($!)
done
echo "$loops busy loops on $(nproc) cores; $runs runs of ctest -j2" >&2

passed=0
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s)
  log=$logs/run-$run.log
  if ctest --test-dir build -j2 --output-on-failure >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed in $(($(date +%s) - start)) s"
    rm -f "$log"
  else
    failed=$(grep -E '^\s+[0-9]+ - ' "$log" | sed -E 's/^\s+[0-9]+ - //' | tr '\n' ' ')
    echo "run $run: FAILED in $(($(date +%s) - start)) s: $failed(log: $log)"
  fi
done
echo "$passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
