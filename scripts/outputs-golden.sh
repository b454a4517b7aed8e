#!/usr/bin/env bash
# Records what sigilcraft-cli's seal commands give over a fixed set of
# inputs, one file per call: output bytes, stdout, stderr and exit status.
# make (each preset in each format at two resolutions, with its layout),
# stamp (the ways of placing), batch, presets, and the GIF commands through
# gif-cli-golden.sh. Two runs, with two builds, compare with `diff -r`.
#
#   scripts/outputs-golden.sh CLI OUTDIR [INPUTDIR]
#
# The inputs (a plain A4 document, a table, a design) are made once into
# INPUTDIR (default OUTDIR/../outputs-golden-inputs) and reused as they are.
set -uo pipefail

cli=$(realpath "$1")
out=$(realpath -m "$2")
inputs=$(realpath -m "${3:-$out/../outputs-golden-inputs}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"
cd "$work"
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LC_MESSAGES

# One call: the file or folder it made (when any), stdout, stderr, status.
run() {
    local name=$1 made=$2
    shift 2
    rm -rf "$made"
    "$cli" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr"
    echo $? >"$out/$name.rc"
    if [ -n "$made" ] && [ -e "$made" ]; then mv "$made" "$out/$name.file"; fi
}

if [ ! -d "$inputs" ]; then
    mkdir -p "$inputs"
    # Three A4 pages of text, written by hand so that no build makes them.
    python3 - "$inputs/doc.pdf" <<'EOF'
import sys
objs = []
pages = 3
kids = ' '.join(f'{3 + 2 * i} 0 R' for i in range(pages))
objs.append('<< /Type /Catalog /Pages 2 0 R >>')
objs.append(f'<< /Type /Pages /Kids [{kids}] /Count {pages} >>')
font = 3 + 2 * pages
for i in range(pages):
    objs.append(f'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] '
                f'/Resources << /Font << /F1 {font} 0 R >> >> /Contents {4 + 2 * i} 0 R >>')
    text = f'BT /F1 14 Tf 72 760 Td (Page {i + 1} of a contract) Tj ET'
    objs.append(f'<< /Length {len(text)} >>\nstream\n{text}\nendstream')
objs.append('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>')
body = b'%PDF-1.4\n'
offsets = []
for n, o in enumerate(objs, 1):
    offsets.append(len(body))
    body += f'{n} 0 obj\n{o}\nendobj\n'.encode()
xref = len(body)
body += f'xref\n0 {len(objs) + 1}\n0000000000 65535 f \n'.encode()
for off in offsets:
    body += f'{off:010d} 00000 n \n'.encode()
body += f'trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n'.encode()
open(sys.argv[1], 'wb').write(body)
EOF
    printf '名称,编码,output\n北京示例科技有限公司,1101080012345,a.png\n上海样本贸易有限公司,3101150067890,b.svg\n广州测试物流有限公司,4401060011111,c.pdf\n深圳某某电子有限公司,4403050022222,d.gif\n' \
        >"$inputs/table.csv"
    printf '姓名,工号\n张三,001\n欧阳修远,002\n' >"$inputs/names.csv"
    "$cli" make --preset contract --title 乙方测试有限公司 --save-design "$inputs/b.json" -o "b.svg" >/dev/null 2>&1
fi

run presets "" presets
run presets-json "" presets --json

for preset in classic company contract finance invoice name; do
    for format in png gif svg pdf jpg bmp; do
        for dpi in 300 600; do
            case $format in svg | pdf) [ $dpi = 600 ] && continue ;; esac
            run "make-$preset-$dpi.$format" "x.$format" make --preset "$preset" --dpi $dpi -o "x.$format"
        done
    done
    run "make-$preset.layout" "l.json" make --preset "$preset" --dpi 300 --layout "l.json" -o "x.png"
    run "make-$preset.design" "d.json" make --preset "$preset" --save-design "d.json" -o "x.svg"
done
run make-px.png "x.png" make --preset invoice --px 500 -o "x.png"
run make-aged.png "x.png" make --preset company --set aged.strength=60 --set aged.seed=7 --dpi 300 -o "x.png"
run make-aged.pdf "x.pdf" make --preset company --set aged.strength=60 -o "x.pdf"
run make-fields.png "x.png" make --preset company --title 一个很长很长的公司名称有限责任公司 --code 123 \
    --ink blue --emblem 5 --set title.height=5 --set lines[0].offset=9 --dpi 300 -o "x.png"
run make-name-intaglio.svg "x.svg" make --name 欧阳修远 --set name.style=yin -o "x.svg"
run make-design.pdf "x.pdf" make --design "$inputs/b.json" -o "x.pdf"
run make-bad-set "" make --preset company --set title.height=abc -o "x.png"
run make-bad-field "" make --preset company --set title.nothing=1 -o "x.png"

doc=$inputs/doc.pdf
run stamp-one "o.pdf" stamp "$doc" --preset contract --page -1 --at 150,240 -o "o.pdf"
run stamp-two "o.pdf" stamp "$doc" --preset company --page 1 --at 40,40 --page 3 --at 150,250 --rotate -12 -o "o.pdf"
run stamp-across "o.pdf" stamp "$doc" --preset contract --across --at-y 140 -o "o.pdf"
run stamp-place "o.pdf" stamp "$doc" --place 'preset=company,page=-1,at=60,230' \
    --place "design=$inputs/b.json,page=-1,at=150,230,rotate=-8" -o "o.pdf"
run stamp-bad-page "o.pdf" stamp "$doc" --preset company --page 9 --at 50,50 -o "o.pdf"

mkdir -p batch
run batch-table "batch" batch "$inputs/table.csv" --preset company --dpi 300 -o "batch"
mkdir -p batch
run batch-names "batch" batch "$inputs/names.csv" --preset name --name-pattern '{工号}_{姓名}.png' --layout -o "batch"

# A PDF carries the time it was written and a random file ID: compared
# rewritten by qpdf with a fixed ID and the dates blanked.
find "$out" -type f -print0 |
    while IFS= read -r -d '' f; do
        [ "$(head -c 5 "$f")" = "%PDF-" ] || continue
        qpdf --qdf --object-streams=disable --static-id "$f" "$f.qdf" 2>/dev/null
        LC_ALL=C sed -E -e 's/(CreationDate|ModDate) *\(D:[^)]*\)/\1 ()/g' -e 's/^( *\/ID \[<)[0-9a-f]*>/\1>/' "$f.qdf" >"$f"
        rm -f "$f.qdf"
    done

bash "$here/gif-cli-golden.sh" "$cli" "$out/gif" "$inputs/gif" >/dev/null 2>&1
