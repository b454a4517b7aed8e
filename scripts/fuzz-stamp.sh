#!/usr/bin/env bash
# libFuzzer on the stamping path: a PDF in, seals placed, written to memory.
# Builds with clang into build-fuzz/ (ASan and UBSan), seeds from
# fuzz/stamp-seeds, and fails on any crash, sanitizer report, timeout or
# memory blow-up, keeping the input that did it. Skipped without clang.
#   scripts/fuzz-stamp.sh [SECONDS]   (60 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
work=$build/fuzz-stamp
started=$SECONDS

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ is not installed"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$work"
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DSIGIL_BUILD_FUZZ=ON -DSIGIL_BUILD_TESTS=OFF \
         -DSIGIL_BUILD_BENCH=OFF "${launcher[@]}" &&
       cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target fuzz_stamp; } >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "fuzz: FAILED to build fuzz_stamp (log: $work/build.log)"
  exit 1
fi

# New inputs go to found/ (kept between local runs, never committed).
mkdir -p "$work/found" "$work/artifacts"
rm -f "$work"/artifacts/*

status=0
"$build/bin/fuzz_stamp" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/found" fuzz/stamp-seeds >"$work/fuzz.log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
took=$((SECONDS - started))
kept=$(find "$work/artifacts" -type f | head -n 1)
if [ "$status" -ne 0 ] || [ -n "$kept" ]; then
  grep -E 'ERROR|SUMMARY|runtime error|#[0-9]+ 0x|Test unit written|terminate' "$work/fuzz.log" | head -n 40 || true
  echo "fuzz: FAILED: fuzz_stamp stopped with status $status; the input is kept as ${kept:-(none written)}"
  echo "fuzz: full log: $work/fuzz.log; replay with: $build/bin/fuzz_stamp ${kept:-FILE}"
  exit 1
fi
echo "fuzz: stamping, ${seconds} s, ${runs:-?} inputs, no finding (${took} s with the build)"
