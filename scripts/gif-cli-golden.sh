#!/usr/bin/env bash
# Records what sigilcraft-cli's GIF commands (convert, decode, info, and the
# GIF, PNG and BMP that render and make write) give over a fixed set of inputs,
# one file per call: output bytes, stdout, stderr and exit status. Two runs,
# with two builds, compare with `diff -r`.
#
#   scripts/gif-cli-golden.sh CLI OUTDIR [INPUTDIR]
#
# The input pictures are made once by the first CLI given into INPUTDIR
# (default OUTDIR/../gif-golden-inputs) and reused as they are, so that a
# later build is fed the very same bytes.
set -uo pipefail

cli=$(realpath "$1")
out=$(realpath -m "$2")
inputs=$(realpath -m "${3:-$out/../gif-golden-inputs}")
suite=$(realpath "$(dirname "$0")/../tests/data/gif-test-suite")

mkdir -p "$out"

# One call: its output file (when it made one), stdout, stderr, exit status.
run() {
    local name=$1 made=$2
    shift 2
    rm -f "$made"
    "$cli" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr"
    echo $? >"$out/$name.rc"
    if [ -n "$made" ] && [ -e "$made" ]; then mv "$made" "$out/$name.file"; fi
}

# A BMP of the given bits (16 or 32) from a 24-bit one, written by hand:
# the reader's other true-colour depths.
bmp_depth() {
    python3 - "$1" "$2" "$3" <<'EOF'
import struct, sys
src, bits, dst = sys.argv[1], int(sys.argv[2]), sys.argv[3]
b = open(src, 'rb').read()
off = struct.unpack_from('<I', b, 10)[0]
w, h = struct.unpack_from('<ii', b, 18)
stride24 = (w * 3 + 3) & ~3
stride = ((w * bits + 31) // 32) * 4
rows = bytearray()
for y in range(h):
    row = bytearray()
    for x in range(w):
        bl, g, r = b[off + y * stride24 + 3 * x: off + y * stride24 + 3 * x + 3]
        if bits == 32:
            row += bytes((bl, g, r, 0))
        else:
            row += struct.pack('<H', ((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3))
    rows += row + bytes(stride - len(row))
head = struct.pack('<2sIHHI', b'BM', 54 + len(rows), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(rows), 2835, 2835, 0, 0)
open(dst, 'wb').write(head + info + rows)
EOF
}

if [ ! -d "$inputs" ]; then
    mkdir -p "$inputs"
    "$cli" make --preset company --dpi 150 -o "$inputs/company.png"
    "$cli" make --preset invoice --dpi 96 -o "$inputs/invoice.png"
    "$cli" make --preset name --dpi 300 --ink blue -o "$inputs/name.png"
    "$cli" render --dpi 96 -o "$inputs/render.bmp"
    "$cli" render --title "财务处" --color green -o "$inputs/render.png"
    bmp_depth "$inputs/render.bmp" 32 "$inputs/render32.bmp"
    bmp_depth "$inputs/render.bmp" 16 "$inputs/render16.bmp"
    "$cli" convert "$inputs/company.png" -o "$inputs/company.gif"
    # Indexed BMPs of 1, 4 and 8 bits, decoded from GIFs of those depths.
    "$cli" decode "$suite/depth1.gif" -o "$inputs/indexed1.bmp"
    "$cli" decode "$suite/max-codes.gif" -o "$inputs/indexed4.bmp"
    "$cli" decode "$inputs/company.gif" -o "$inputs/indexed8.bmp"
    "$cli" convert "$inputs/render.bmp" --method median-cut -o "$inputs/render-mc.gif"
    printf 'not a picture' >"$inputs/junk.png"
    head -c 300 "$inputs/company.png" >"$inputs/cut.png"
fi

# Outputs named relative to OUTDIR, so messages that name them compare.
cd "$out"
tmp=tmp
mkdir -p "$tmp"

# Pictures to GIF, each way the command allows.
for pic in "$inputs"/*.png "$inputs"/*.bmp; do
    base=$(basename "$pic")
    for method in frequent median-cut levels784 levels666 mosaic gray; do
        run "convert-$base-$method" "$tmp/o.gif" convert "$pic" --method "$method" -o "$tmp/o.gif"
        run "convert-$base-$method-opaque" "$tmp/o.gif" convert "$pic" --method "$method" --opaque -o "$tmp/o.gif"
    done
    run "convert-$base-default" "$tmp/o.gif" convert "$pic" -o "$tmp/o.gif"
done
run convert-bad-method "$tmp/o.gif" convert "$inputs/company.png" --method best -o "$tmp/o.gif"
run convert-bad-ext "$tmp/o.png" convert "$inputs/company.png" -o "$tmp/o.png"

# GIFs: info both ways, and frames to BMP and PNG.
gifs=("$suite"/*.gif "$inputs"/*.gif)
for gif in "${gifs[@]}"; do
    base=$(basename "$gif")
    run "info-$base" "" info "$gif"
    run "info-json-$base" "" info --json "$gif"
    frames=$(grep -c '^frame ' "$out/info-$base.stdout" || true)
    [ "$frames" -gt 0 ] || frames=1
    [ "$frames" -le 4 ] || frames=4
    for ((f = 0; f < frames; f++)); do
        run "decode-$base-$f-bmp" "$tmp/o.bmp" decode "$gif" --frame "$f" -o "$tmp/o.bmp"
        run "decode-$base-$f-png" "$tmp/o.png" decode "$gif" --frame "$f" -o "$tmp/o.png"
    done
    run "decode-$base-past-png" "$tmp/o.png" decode "$gif" --frame "$frames" -o "$tmp/o.png"
done
head -c 40 "$suite/four-colors.gif" >"$tmp/cut.gif"
run info-cut "" info "$tmp/cut.gif"
run info-json-cut "" info --json "$tmp/cut.gif"
run decode-cut "$tmp/o.png" decode "$tmp/cut.gif" -o "$tmp/o.png"

# The seal as the render and make commands write it.
for ext in gif png bmp; do
    run "render-default-$ext" "$tmp/o.$ext" render -o "$tmp/o.$ext"
    run "render-blue-$ext" "$tmp/o.$ext" render --color blue --title "测试专用" --dpi 200 -o "$tmp/o.$ext"
    run "make-contract-$ext" "$tmp/o.$ext" make --preset contract --dpi 120 -o "$tmp/o.$ext"
done

rm -rf "$tmp"
echo "recorded $(ls "$out" | grep -c '\.rc$') calls in $out"
