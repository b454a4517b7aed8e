#!/usr/bin/env bash
# One minute of libFuzzer on the GIF reader, run by ./test after the other
# tests. Builds with clang into build-fuzz/ (ASan and UBSan), seeds from the
# committed corpus, the regressions and the conformance suite in tests/data, and
# fails on any crash, sanitizer report, timeout or memory blow-up, keeping
# the input that did it. Skipped when clang is not installed.
#   scripts/fuzz-gif.sh [SECONDS]   (60 unless given; for trying things out)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
work=$build/fuzz-gif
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
# The build's chatter goes to a file; it is shown only when the build fails.
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DSIGIL_BUILD_FUZZ=ON -DSIGIL_BUILD_TESTS=OFF \
         -DSIGIL_BUILD_BENCH=OFF "${launcher[@]}" &&
       cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target fuzz_gif_read; } >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "fuzz: FAILED to build fuzz_gif_read (log: $work/build.log)"
  exit 1
fi

# New inputs go to found/ (kept between local runs, never committed); the
# conformance suite's GIF files (tests/data/gif-test-suite) seed it too.
mkdir -p "$work/found" "$work/artifacts"
seeds=(fuzz/corpus fuzz/regressions)
mkdir -p "$work/suite"
cp tests/data/gif-test-suite/*.gif "$work/suite/"
seeds+=("$work/suite")
rm -f "$work"/artifacts/*

status=0
"$build/bin/fuzz_gif_read" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/gif.dict -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/found" "${seeds[@]}" >"$work/fuzz.log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
took=$((SECONDS - started))
kept=$(find "$work/artifacts" -type f | head -n 1)
if [ "$status" -ne 0 ] || [ -n "$kept" ]; then
  grep -E 'ERROR|SUMMARY|runtime error|#[0-9]+ 0x|Test unit written' "$work/fuzz.log" | head -n 40 || true
  echo "fuzz: FAILED: fuzz_gif_read stopped with status $status; the input is kept as ${kept:-(none written)}"
  echo "fuzz: full log: $work/fuzz.log; replay with: $build/bin/fuzz_gif_read ${kept:-FILE}"
  exit 1
fi
echo "fuzz: GIF reader, ${seconds} s, ${runs:-?} inputs, no finding (${took} s with the build)"
