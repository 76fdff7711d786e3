#!/usr/bin/env bash
# Runs every fuzz target (or those named) for SECONDS each, FUZZ_JOBS (default 1) at a time, on a
# corpus that grows across runs (fuzz/corpus-run/) and the seeds built from the test data. Prints the
# executions per target; exits 1 when a target found a crash, leaving it in fuzz/findings/.
#   scripts/fuzz.sh SECONDS [TARGET...]      (BUILD_FUZZ names the build folder, default build-asan)
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build=${BUILD_FUZZ:-build-asan}
if [ ! -x "$build/fuzz/codecs_fuzz" ]; then
  echo "fuzz targets not built: run make fuzz-build" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$program")"); done
fi

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
python3 scripts/fuzz_seeds.py "$seeds"
mkdir -p fuzz/findings

dictionary_of() {
  case "$1" in
    id3v2_reader_fuzz | id3v1_reader_fuzz | tag_contents_fuzz) echo fuzz/frames.dict ;;
    *) echo fuzz/names.dict ;;
  esac
}

# Runs one target and writes its line of the report to $build/fuzz-$target.result.
run_target() {
  local target=$1 corpus="fuzz/corpus-run/$1" log="$build/fuzz-$1.log" status runs units
  mkdir -p "$corpus"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -dict="$(dictionary_of "$target")" -artifact_prefix="fuzz/findings/$target-" -print_final_stats=1 \
    "$corpus" "$seeds/$target" > "$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  units=$(ls "$corpus" | wc -l)
  if [ $status -eq 0 ]; then
    printf '%-20s %10s executions in %ss, corpus %s\n' "$target" "${runs:-?}" "$seconds" "$units"
  else
    printf '%-20s FAILED (exit %s): see %s and fuzz/findings/\n' "$target" "$status" "$log"
  fi > "$build/fuzz-$target.result"
}

rm -f "$build"/fuzz-*.result
# FUZZ_JOBS targets at a time (each fuzzer runs on one core); the report in the targets' order.
jobs=${FUZZ_JOBS:-1}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  cat "$build/fuzz-$target.result"
  grep -q FAILED "$build/fuzz-$target.result" && failed=1
done
exit $failed
