#!/usr/bin/env bash
# Builds the fuzz targets and runs them side by side. Usage: fuzz.sh [SECONDS] [libFuzzer flags]
# Corpora, logs and findings are kept in build/fuzz/work.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true

scripts/install-packages.sh
cmake --preset fuzz
cmake --build build/fuzz --target fuzzers

run() {
  local work=build/fuzz/work/${1##*/}
  mkdir -p "$work/corpus"
  if "$1" "$work/corpus" -max_total_time="$seconds" -max_len=256 -len_control=0 -timeout=120 \
    -artifact_prefix="$work/" "${@:2}" >"$work/log" 2>&1; then
    echo "${1##*/}: $(grep '^Done' "$work/log")"
  else
    tail -n 60 "$work/log"
    return 1
  fi
}

jobs=()
for fuzzer in build/fuzz/bin/fuzz-*; do
  run "$fuzzer" "$@" &
  jobs+=($!)
done
status=0
for job in "${jobs[@]}"; do wait "$job" || status=1; done
exit $status
