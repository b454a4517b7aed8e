#!/usr/bin/env bash
# Records what sigilcraft-cli gives for the design's fields: the presets'
# JSON, each preset's saved design, the seal commands' help, and the saved
# design or the error (stderr, in English and in Chinese) for a fixed list
# of --set values and design files, good and bad. Two runs, with two builds,
# compare with `diff -r`.
#
#   scripts/design-fields-golden.sh CLI OUTDIR
set -uo pipefail

cli=$(realpath "$1")
out=$(realpath -m "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work" || exit 1

# One call in both languages: stdout, stderr, exit status, and the saved
# design when it wrote one.
run() {
    local name=$1
    shift
    local lang
    for lang in en zh; do
        rm -f saved.json seal.svg
        if [ "$lang" = en ]; then
            LC_ALL=C.UTF-8 LANG=C.UTF-8 "$cli" "$@" >"$out/$name.$lang.stdout" 2>"$out/$name.$lang.stderr"
        else
            LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8 "$cli" "$@" >"$out/$name.$lang.stdout" 2>"$out/$name.$lang.stderr"
        fi
        echo $? >"$out/$name.$lang.rc"
        # The scratch folder's name changes from run to run.
        sed -i "s#$work#WORK#g" "$out/$name.$lang.stderr"
        if [ -e saved.json ]; then mv saved.json "$out/$name.$lang.json"; fi
    done
}

run presets-json presets --json
run presets presets
for p in classic company contract finance invoice name; do
    run "preset-$p" make --preset "$p" --save-design saved.json -o seal.svg
done
for c in make stamp sign batch; do run "help-$c" "$c" --help; done

# --set and the short options, on the company seal (round) and the name and
# invoice seals (rect, oval).
n=0
set_case() {
    local preset=$1
    shift
    n=$((n + 1))
    local args=()
    local a
    for a in "$@"; do args+=("$a"); done
    run "set-$(printf %03d $n)" make --preset "$preset" "${args[@]}" --save-design saved.json -o seal.svg
    printf '%s %s\n' "$preset" "$*" >"$out/set-$(printf %03d $n).args"
}
while IFS= read -r line; do
    [ -z "$line" ] && continue
    preset=${line%% *}
    rest=${line#* }
    # Each word after the preset is one --set FIELD=VALUE (values without spaces).
    args=()
    for w in $rest; do
        case "$w" in
        --*=*) args+=("${w%%=*}" "${w#*=}") ;;
        *) args+=(--set "$w") ;;
        esac
    done
    set_case "$preset" "${args[@]}"
done <<'CASES'
company convention=abc
company title.text=星河
company title.face=DejaVu_Sans
company title.height=6
company title.height=6.02
company title.height=0
company title.height=41
company title.height=abc
company title.height=inf
company title.height=nan
company title.height=0x10
company title.text.x=1
company lines[0]=x
company lines=x
company border=1
company emblem.size=9
company title.arc.x=1
company title.height=
company title.widthRatio=0.5
company title.widthRatio=0.05
company title.widthRatio=x
company title.inset=1.2
company title.inset=-1
company title.tilt=10
company title.tilt=46
company title.arc=auto
company title.arc=-115,115
company title.arc=115,-115
company title.arc=-200,100
company title.arc=abc
company title.arc.start=-100
company title.arc.end=100
company title.arc.start=x
company title.arc=nothing
company code.text=123
company code.face=Serif
company code.height=3
company code.height=11
company code.widthRatio=1
company code.span=90
company code.span=181
company code.inset=1
company code.inset=21
company lines[0].text=专用章
company lines[0].height=5
company lines[0].height=100
company lines[0].widthRatio=0.7
company lines[0].offset=8
company lines[0].offset=80
company lines[0].face=Serif
company lines[3].text=x
company lines[8].text=x
company lines[x].text=x
company lines[0].bogus=1
company lines.text=x
company shape.kind=oval
company shape.kind=rect
company shape.kind=round
company shape.kind=hexagon
company shape.diameter=40
company shape.diameter=4
company shape.diameter=200
company shape.diameter=40.01
company shape.width=40
company shape.cornerRadius=2
company border.width=1
company border.width=6
company border.innerGap=1
company border.innerGap=11
company border.innerWidth=0.5
company border.innerWidth=4
company border.width=abc
company emblem=none
company emblem=3
company emblem=30
company emblem=-1
company emblem=star.svg
company emblem.builtin=5
company emblem.builtin=25
company emblem.builtin=2.5
company emblem.file=x.svg
company emblem.file=
company emblem.size=10
company emblem.size=151
company emblem.offset=2
company emblem.offset=76
company emblem.bogus=1
company ink=blue
company ink=purple
company ink=#123456
company ink=#12345
company ink=pink
company ink=
company bold=false
company bold=true
company bold=yes
company bold=1
company name.text=王明
company aged.strength=50
company aged.strength=101
company aged.strength=5.5
company aged.strength=x
company aged.seed=7
company aged.seed=-1
company aged.seed=1000000000
company format=x
company version=2
company bogus=1
company title.bogus=1
company title=1
company title..text=x
company .title=x
company title.text.x=1
company nothing
company =x
name name.text=王明
name name.text=王明丽
name name.suffix=私印
name name.suffix=auto
name name.face=Serif
name name.margin=1
name name.margin=21
name name.style=yin
name name.style=yang
name name.style=red
name shape.width=30
name shape.height=25
name shape.cornerRadius=2
name shape.cornerRadius=11
name shape.cornerRadius=2.01
name shape.diameter=30
name shape.kind=round
name shape.kind=oval
invoice shape.width=45
invoice shape.height=25
invoice shape.cornerRadius=1
invoice shape.kind=rect
invoice shape.kind=round
company --title=财务处
company --code=1234567890123
company --line=第一行 --line=第二行
company --name=王明
company --shape=oval
company --shape=rect
company --shape=star
company --size=40
company --size=40x30
company --size=abc
company --size=4
company --ink=green
company --ink=nope
company --font=Serif
company --emblem=none
company --emblem=7
company --emblem=99
invoice --size=40x30
invoice --size=44
name --size=22x18
company line1=a
company line3=a
company line9=a
company line0=a
company title=abc
company code=abc
company name=abc
company shape=oval
company size=40
company size=1x2
company emblem=2
company font=Serif
company font=
CASES

# Design files: each field with a wrong type, out of range, unknown.
head='"format": "sigilcraft-seal-design", "version": 1'
m=0
file_case() {
    m=$((m + 1))
    local f
    f=$(printf 'file-%03d' $m)
    printf '%s' "$1" >"$f.json"
    cp "$f.json" "$out/$f.input"
    run "$f" make --design "$f.json" --save-design saved.json -o seal.svg
}
while IFS= read -r body; do
    [ -z "$body" ] && continue
    file_case "{$head, $body}"
done <<'FILES'
"convention": 1
"shape": 1
"shape": {"kind": 1}
"shape": {"kind": "round", "diameter": "x"}
"shape": {"kind": "round", "diameter": 400}
"shape": {"kind": "round", "width": 40}
"shape": {"kind": "oval", "width": 40, "height": 30}
"shape": {"kind": "oval", "width": 40, "height": true}
"shape": {"kind": "rect", "width": 40, "height": 30, "cornerRadius": 16}
"shape": {"kind": "rect", "width": 40, "height": 30, "cornerRadius": "x"}
"shape": {"kind": "oval", "width": 40, "height": 30, "cornerRadius": 1}
"shape": {"kind": "tri"}
"border": {"width": "x"}
"border": {"width": 9}
"border": {"innerGap": 12}
"border": {"innerWidth": null}
"border": {"innerWidth": 0.33}
"border": {"foo": 1}
"border": []
"title": {"text": 5}
"title": {"face": false}
"title": {"height": "6"}
"title": {"height": 0.1}
"title": {"widthRatio": 9}
"title": {"inset": -2}
"title": {"tilt": 90}
"title": {"arc": "x"}
"title": {"arc": 5}
"title": {"arc": {"start": -10}}
"title": {"arc": {"start": -10, "end": 10, "mid": 0}}
"title": {"arc": {"start": 10, "end": -10}}
"title": {"arc": {"start": "a", "end": 10}}
"title": {"foo": 1}
"code": {"text": []}
"code": {"height": 50}
"code": {"span": -1}
"code": {"widthRatio": "w"}
"code": {"inset": 30}
"code": {"x": 1}
"lines": {}
"lines": [1]
"lines": [{"text": 1}]
"lines": [{"height": 0}]
"lines": [{"offset": 99}]
"lines": [{"widthRatio": 0}]
"lines": [{"face": 2}]
"lines": [{"x": 2}]
"lines": [{},{},{},{},{},{},{},{},{}]
"emblem": "star"
"emblem": 3
"emblem": {}
"emblem": {"builtin": 1, "file": "a.svg"}
"emblem": {"builtin": 30}
"emblem": {"builtin": 1.5}
"emblem": {"builtin": "1"}
"emblem": {"file": ""}
"emblem": {"file": 3}
"emblem": {"builtin": 1, "size": 200}
"emblem": {"builtin": 1, "offset": "x"}
"emblem": {"builtin": 1, "x": 0}
"ink": 3
"ink": "orange"
"ink": "#GGGGGG"
"bold": "yes"
"bold": 1
"name": {"text": 1}
"name": {"text": "王明"}
"name": {"suffix": 3}
"name": {"margin": 30}
"name": {"style": "x"}
"name": {"style": 1}
"name": {"x": 1}
"aged": {"strength": 200}
"aged": {"strength": 2.5}
"aged": {"strength": "x"}
"aged": {"seed": -5}
"aged": {"seed": 1e12}
"aged": {"x": 1}
"aged": 1
"extra": 1
"format": "sigilcraft-seal-design"
"shape": {"kind": "rect", "width": 40, "height": 30, "cornerRadius": 2}, "name": {"text": "王明丽", "suffix": "私印", "style": "yin", "margin": 1}, "aged": {"strength": 40, "seed": 9}, "bold": false, "ink": "#102030", "emblem": {"file": "a.svg", "size": 8, "offset": 1}, "title": {"text": "星河", "arc": {"start": -100, "end": 100}, "tilt": 2}, "lines": [{"text": "a", "offset": 3}, {"text": "b", "offset": 9, "height": 3}]
FILES
# Each body above follows the head, so a duplicate "format" is tested too.
file_case '{"version": 1}'
file_case '{"format": "sigilcraft-seal-design"}'
file_case '{"format": "x", "version": 1}'
file_case '[]'
file_case '{"format": "sigilcraft-seal-design", "version": 1.5}'
