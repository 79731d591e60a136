#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a few seconds from its
# committed seed corpus. A long run is described in tests/fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-8}
targets=(text_reading text_writing record_size restore round_trip)

has_libfuzzer() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null
}
missing=()
command -v clang++ >/dev/null || missing+=(clang)
if [ ${#missing[@]} -gt 0 ] || ! has_libfuzzer; then
  missing+=(libclang-rt-14-dev)
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$build" --target fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  mkdir "$work/$target"
  log=$work/$target.log
  # New inputs go to the scratch corpus; the committed seeds stay as they are.
  if ! "$build/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$work/$target-" \
      "$work/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] && { echo "input that failed ($artifact):"; od -A x -t x1z "$artifact" | head -n 20; }
    done
    echo "fuzz: $target failed" >&2
    exit 1
  fi
  executions=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  echo "$target: $executions inputs in $seconds s, no failure"
done
