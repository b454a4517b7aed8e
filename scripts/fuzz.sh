#!/usr/bin/env bash
# One minute of libFuzzer, run by ./test after the other tests, shared out:
# two fifths to the GIF reader, the rest in turn to the design reader, the
# emblem loader (SVG and PNG), the table reader and the stamping path (a PDF
# in, seals placed, written to memory). Builds with clang into build-fuzz/ (ASan and UBSan),
# seeds each from its committed inputs (the GIF reader also from the
# conformance suite in tests/data), and fails on any crash, sanitizer
# report, timeout or memory blow-up, keeping the input that did it. Skipped
# when clang is not installed.
#   scripts/fuzz.sh [SECONDS]   (60 unless given; for trying things out)
#   FUZZ_TARGETS="fuzz_emblem_load" scripts/fuzz.sh 300   (one target, all the time)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
started=$SECONDS
targets=(${FUZZ_TARGETS:-fuzz_gif_read fuzz_design_read fuzz_emblem_load fuzz_table_read fuzz_stamp})

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ is not installed"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$build"
# The build's chatter goes to a file; it is shown only when the build fails.
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DSIGIL_BUILD_FUZZ=ON -DSIGIL_BUILD_TESTS=OFF \
         -DSIGIL_BUILD_BENCH=OFF "${launcher[@]}" &&
       cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"; } >"$build/fuzz-build.log" 2>&1; then
  tail -n 40 "$build/fuzz-build.log"
  echo "fuzz: FAILED to build ${targets[*]} (log: $build/fuzz-build.log)"
  exit 1
fi

# Each target's share of the time: the GIF reader, the oldest and widest
# surface, two fifths when all run.
share() {
  if [ "${#targets[@]}" -eq 1 ]; then echo "$seconds"; return; fi
  case $1 in
    fuzz_gif_read) echo $((seconds * 2 / 5)) ;;
    *) echo $(((seconds - seconds * 2 / 5) / (${#targets[@]} - 1))) ;;
  esac
}

# fuzz TARGET WORKDIR MAXLEN SEEDS... [-- EXTRA FLAGS...]
# New inputs go to WORKDIR/found/ (kept between local runs, never committed).
fuzz() {
  local target=$1 work=$2 maxlen=$3
  shift 3
  local seeds=() extra=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do seeds+=("$1"); shift; done
  [ $# -gt 0 ] && shift && extra=("$@")
  local secs
  secs=$(share "$target")
  # libFuzzer reads 0 as no limit at all.
  [ "$secs" -ge 1 ] || secs=1
  mkdir -p "$work/found" "$work/artifacts"
  rm -f "$work"/artifacts/*
  local status=0
  LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp "$build/bin/$target" -max_total_time="$secs" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
    "${extra[@]}" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$work/found" "${seeds[@]}" >"$work/fuzz.log" 2>&1 || status=$?
  local runs kept
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
  kept=$(find "$work/artifacts" -type f | head -n 1)
  if [ "$status" -ne 0 ] || [ -n "$kept" ]; then
    grep -E 'ERROR|SUMMARY|runtime error|#[0-9]+ 0x|Test unit written' "$work/fuzz.log" | head -n 40 || true
    echo "fuzz: FAILED: $target stopped with status $status; the input is kept as ${kept:-(none written)}"
    echo "fuzz: full log: $work/fuzz.log; replay with: $build/bin/$target ${kept:-FILE}"
    exit 1
  fi
  echo "fuzz: $target, ${secs} s, ${runs:-?} inputs, no finding"
}

for target in "${targets[@]}"; do
  case $target in
    fuzz_gif_read)
      work=$build/fuzz-gif
      mkdir -p "$work/suite"
      cp tests/data/gif-test-suite/*.gif "$work/suite/"
      fuzz fuzz_gif_read "$work" 4096 fuzz/corpus fuzz/regressions "$work/suite" -- -dict=fuzz/gif.dict
      ;;
    fuzz_design_read)
      fuzz fuzz_design_read "$build/fuzz-design" 8192 fuzz/design-seeds -- -dict=fuzz/design.dict
      ;;
    fuzz_emblem_load)
      fuzz fuzz_emblem_load "$build/fuzz-emblem" 32768 fuzz/emblem-seeds -- -dict=fuzz/svg.dict
      ;;
    fuzz_table_read)
      fuzz fuzz_table_read "$build/fuzz-table" 16384 fuzz/table-seeds
      ;;
    fuzz_stamp)
      # Each input is written out and read back whole: slower per run.
      fuzz fuzz_stamp "$build/fuzz-stamp" 65536 fuzz/stamp-seeds -- -timeout=20
      ;;
  esac
done
echo "fuzz: done in $((SECONDS - started)) s with the build"
