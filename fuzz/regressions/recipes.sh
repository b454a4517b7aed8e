#!/usr/bin/env bash
# How each file in this folder was made, one line per file (a crasher the
# fuzzer found gets a printf of its bytes): `bash recipes.sh DIR` writes them
# all into DIR; `bash recipes.sh --check` (run by CTest) fails unless every
# file here comes out byte for byte as committed. S is a 2-colour screen
# descriptor's tail plus its table; F is an image descriptor's start at (0, 0).
set -euo pipefail
if [ "${1:-}" = --check ]; then
  here=$(cd "$(dirname "$0")" && pwd)
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  bash "$here/recipes.sh" "$out"
  bad=0
  for f in "$here"/*; do
    name=$(basename "$f")
    case $name in *.md | *.sh | *.py) continue ;; esac  # notes and generators, not inputs
    if [ ! -f "$out/$name" ]; then echo "$name: no recipe"; bad=1
    elif ! cmp -s "$f" "$out/$name"; then echo "$name: the recipe writes other bytes"; bad=1; fi
  done
  exit $bad
fi
cd "$1"
S='\xf0\x00\x00\x00\x00\x00\x28\x50\x78'; F=',\x00\x00\x00\x00'
printf "GIF89a\xff\xff\xff\xff${S}${F}\xff\xff\xff\xff\x00\x02\x02\x4c\x01\x00;" > bomb-65535x65535.gif
printf "GIF89a\x40\x1f\x40\x1f${S}${F}\x40\x1f\x40\x1f\x00\x02\x02\x4c\x01\x00;" > sparse-8000x8000.gif
{ printf "GIF89a\x10\x00\x10\x00${S}"; for i in $(seq 200); do printf "${F}\xa0\x0f\xa0\x0f\x00\x02"; done; printf ';'; } > many-frames-no-data.gif
{ printf 'GIF89a\x10\x00\x10\x00\xf7\x00\x00'; for i in $(seq 0 255); do printf "$(printf '\\x%02x\\x%02x\\x%02x' $i $((3 * i % 256)) $((7 * i % 256)))"; done; for i in $(seq 270); do printf "${F}\xa0\x0f\xa0\x0f\x00\x08\x00"; done; printf ';'; } > many-large-frames.gif
printf "GIF89a\x02\x00\x02\x00${S}${F}\x02\x00\x02\x00\x00\xff\x02\x4c\x01\x00;" > code-size-255.gif
printf "GIF89a\x02\x00\x02\x00${S}${F}\x02\x00\x02\x00\x87\x01\x02\x03" > cut-in-local-table.gif
printf "GIF89a\x02\x00\x02\x00${S}!\x2c\x00;" > extension-label-2c.gif
printf "GIF89a\x02\x00\x02\x00${S}!\xff\x0bNETSCAPE2.0\x02\x01\x05\x00${F}\x02\x00\x02\x00\x00\x02\x02\x4c\x01\x00;" > loop-block-short.gif
printf "GIF89a\x02\x00\x02\x00\x00\x00\x00${F}\x02\x00\x02\x00\x00\x02\x03\x44\x34\x05\x00;" > no-color-table.gif
