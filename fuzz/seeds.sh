#!/usr/bin/env bash
# The seeds the committed corpus was grown from, all ours: GIFs written by
# our own writer through sigilcraft-cli, and small hand-made ones, one line
# each. `bash fuzz/seeds.sh CLI DIR` writes them into DIR; the README says
# how the corpus is grown and minimised from them.
set -euo pipefail
cli=$(realpath "$1")
mkdir -p "$2"
cd "$2"

# Our writer: the classic seal as the window saves it, the engine's seal, and
# pictures through each colour reduction, transparent and opaque.
"$cli" render --diameter 6 -o render-6mm.gif
"$cli" render --diameter 9 --color blue --emblem 7 --title AB --rider2 C -o render-9mm-blue.gif
"$cli" render --diameter 5 --emblem -1 --color purple -o render-5mm-no-emblem.gif
"$cli" make --preset name --name 王 --size 5 --dpi 96 -o make-name.gif
"$cli" make --preset invoice --dpi 30 --ink green -o make-invoice.gif
"$cli" make --preset company --shape oval --dpi 20 -o make-company-oval.gif
"$cli" render --diameter 4 -o picture.png
"$cli" render --diameter 4 -o picture.bmp
for m in frequent median-cut levels784 levels666 mosaic gray; do "$cli" convert picture.png --method "$m" -o "convert-$m.gif"; done
"$cli" convert picture.bmp --opaque -o convert-opaque.gif
rm picture.png picture.bmp

# By hand. T2 is a 2-colour table (black, white); P1 a 1 x 1 image's LZW data
# (code size 2: clear, index 0, end); D1 an image descriptor 1 x 1 at (0, 0).
T2='\x00\x00\x00\xff\xff\xff'; P1='\x02\x02\x44\x01\x00'; D1=',\x00\x00\x00\x00\x01\x00\x01\x00'
printf "GIF87a\x01\x00\x01\x00\x80\x00\x00${T2}${D1}\x00${P1};" > hand-87a-1x1.gif
printf "GIF89a\x02\x00\x02\x00\x80\x00\x00${T2}!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00!\xf9\x04\x09\x0a\x00\x01\x00${D1}\x00${P1}!\xf9\x04\x0c\x05\x00\x00\x00,\x01\x00\x01\x00\x01\x00\x01\x00\xc0${T2}${P1};" > hand-animation-loop-local-interlaced.gif
printf "GIF89a\x01\x00\x01\x00\x00\x00\x00${D1}\x00${P1};" > hand-no-colour-table.gif
printf "GIF89a\x01\x00\x01\x00\x80\x00\x00${T2}!\xfe\x05hello\x01,\x01 \x00!\x01\x0c\x00\x00\x00\x00\x01\x00\x01\x00\x01\x01\x00\x01\x02hi\x00!\xff\x0bXMP DataXMP\x03<x>\x00${D1}\x00${P1};" > hand-comment-text-xmp.gif
printf "GIF89a\x01\x00\x01\x00\x80\x00\x00${T2},\x05\x00\x07\x00\x03\x00\x02\x00\x00\x02\x04\x84\x1d\x51\x00;" > hand-frame-outside-screen.gif
printf "GIF89a\x01\x00\x01\x00\xf7\x00\x00$(for i in $(seq 0 255); do printf '\\x%02x\\x%02x\\x%02x' $i $i $i; done)${D1}\x00\x08\x04\x00\x01\x04\x04\x00;" > hand-256-grey-code-size-8.gif
