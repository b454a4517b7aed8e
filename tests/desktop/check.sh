#!/usr/bin/env bash
# check.sh CHECK BUILD_DIR APP_ID VERSION: one desktop-integration check.
set -euo pipefail
check=$1 build=$2 id=$3 version=$4
share=$build/share
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
has() { grep -qF -- "$2" "$1" || fail "$1 lacks: $2"; }
reply() {  # reply WORD...: the completions for the last word
  COMP_WORDS=(sigilcraft-cli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _sigilcraft_cli
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {  # expect "WANT" WORD...
  local want=$1 got
  shift
  got=$(reply "$@")
  [ "$got" = "$want" ] || fail "sigilcraft-cli $* -> '$got', want '$want'"
}

case $check in
desktop-entry)
  f=$share/applications/$id.desktop
  desktop-file-validate "$f"
  out=$(desktop-file-validate "$f" 2>&1) && [ -z "$out" ] || fail "validator notes: $out"
  has "$f" "Name=Sigilcraft"
  has "$f" "Name[zh_CN]=电子印章生成器"
  has "$f" "Icon=$id"
  has "$f" "MimeType=application/x-sigilcraft-design+json;"
  ;;
metainfo)
  f=$share/metainfo/$id.metainfo.xml
  appstreamcli validate --no-net "$f"
  has "$f" "<launchable type=\"desktop-id\">$id.desktop</launchable>"
  has "$f" "<release version=\"$version\""
  ;;
mime-type)
  # Install the package into a scratch database as the system would.
  mkdir -p "$scratch/mime/packages"
  cp "$share/mime/packages/$id.xml" "$scratch/mime/packages/"
  out=$(XDG_DATA_HOME=$scratch update-mime-database "$scratch/mime" 2>&1)
  [ -z "$out" ] || fail "update-mime-database: $out"
  grep -qx "60:application/x-sigilcraft-design+json:\*.sigil.json" "$scratch/mime/globs2" || fail "no glob: $(cat "$scratch/mime/globs2")"
  has "$scratch/mime/subclasses" "application/x-sigilcraft-design+json application/json"
  ;;
man-pages)
  cli=$share/man/man1/sigilcraft-cli.1 win=$share/man/man1/sigilcraft.1
  has "$cli" '.SH NAME'
  has "$cli" 'sigilcraft-cli \- make Chinese ink seals'
  has "$win" 'sigilcraft \- design Chinese ink seals'
  has "$cli" "sigilcraft-cli $version"
  has "$win" "sigilcraft $version"
  # Every command and each of its options, from the program's own help.
  for cmd in $("$build/bin/sigilcraft-cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p'); do
    has "$cli" ".SS $cmd"
    for opt in $("$build/bin/sigilcraft-cli" "$cmd" --help | grep -o -- '^  \(-., \)\?--[a-z0-9-]*' | grep -o -- '--[a-z0-9-]*'); do
      has "$cli" "${opt//-/\\-}"
    done
  done
  has "$win" '\-\-version'
  ;;
bash-completion)
  # shellcheck disable=SC1090
  source "$share/bash-completion/completions/sigilcraft-cli"
  complete -p sigilcraft-cli | grep -q _sigilcraft_cli || fail "not registered"
  touch "$scratch/seal one.png" "$scratch/seal two.gif"
  expect "render " re
  expect "decode " de
  expect "--help --version " --
  expect "red " render --color r
  expect "blue " render --title x --color b
  expect "--json " info --j
  expect "--rider1 --rider1-shift --rider1-size --rider1-width " render --rider1
  expect "" render --title ""
  expect "$scratch/seal one.png $scratch/seal two.gif " render -o "$scratch/seal"
  expect "$scratch/seal two.gif " convert "$scratch/seal one.png" -o "$scratch/seal t"
  ;;
docs-generator)
  # The man page and completion made from help lines of every kind.
  src=$(cd "$(dirname "$0")/../.." && pwd)
  cmake -DCLI="$src/tests/desktop/fake-cli.sh" -DHELP2MAN="$(command -v help2man)" -DMAN_OUT="$scratch/fake.1" \
        -DINCLUDE_IN="$src/data/sigilcraft-cli.h2m" -DCOMPLETION_IN="$src/data/sigilcraft-cli.bash.in" \
        -DCOMPLETION_OUT="$scratch/fake.bash" -P "$src/data/cli_docs.cmake"
  has "$scratch/fake.1" '.SS make'
  has "$scratch/fake.1" '.SS stamp'
  has "$scratch/fake.1" '\-\-emblem none|0..24|FILE'
  has "$scratch/fake.1" '\&.Notes: a line led by a dot, a back\eslash'
  # shellcheck disable=SC1091
  source "$scratch/fake.bash"
  mkdir "$scratch/seals"
  touch "$scratch/seal.png"
  expect "stamp " st
  expect "oval rect round " make --shape ""
  expect "" make --size ""
  expect "green red " make --ink ""
  expect "none " make --emblem n
  expect "$scratch/seal.png $scratch/seals " make --emblem "$scratch/seal"
  expect "$scratch/seal.png $scratch/seals " make --save-design "$scratch/seal"
  expect "$scratch/seals " make --into "$scratch/seal"
  expect "--quiet " make --q
  expect "--ink --into " make --i
  ;;
window-help)
  # --help and --version answer with no display and no platform at all.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$build/bin/sigilcraft" --help)
  grep -q "^Usage: sigilcraft" <<<"$out" || fail "help: $out"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$build/bin/sigilcraft" --version)
  [ "$out" = "sigilcraft $version" ] || fail "version: $out"
  set +e
  # Qt's own options go to Qt; ours are checked once Qt has taken its own.
  err=$(QT_QPA_PLATFORM=offscreen "$build/bin/sigilcraft" -style fusion --bogus 2>&1 >/dev/null)
  status=$?
  set -e
  [ $status -eq 2 ] || fail "--bogus exit status $status"
  grep -qx "sigilcraft: unknown option '--bogus'" <<<"$err" || fail "--bogus message: $err"
  ! grep -q fusion <<<"$err" || fail "Qt's option taken as ours: $err"
  ;;
install)
  cmake --install "$build" --prefix "$scratch/usr" >/dev/null
  for f in bin/sigilcraft bin/sigilcraft-cli share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
           share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
           share/man/man1/sigilcraft.1 share/man/man1/sigilcraft-cli.1 \
           share/bash-completion/completions/sigilcraft-cli; do
    [ -f "$scratch/usr/$f" ] || fail "not installed: $f"
  done
  for side in 16 22 24 32 48 64 128 256; do
    [ -f "$scratch/usr/share/icons/hicolor/${side}x${side}/apps/$id.png" ] || fail "no ${side}px icon"
  done
  [ -x "$scratch/usr/bin/sigilcraft-cli" ] || fail "sigilcraft-cli not executable"
  ;;
deb)
  (cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log") || { cat "$scratch/cpack.log"; fail cpack; }
  deb=$(ls "$scratch"/out/*.deb)
  echo "package: $(basename "$deb")"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib (shlibdeps)"
  done
  dpkg-deb -x "$deb" "$scratch/root"
  bin=$scratch/root/usr/bin
  [ "$("$bin/sigilcraft-cli" --version)" = "sigilcraft-cli $version" ] || fail "unpacked --version"
  "$bin/sigilcraft-cli" render --title 包装测试 -o "$scratch/seal.png"
  [ "$(head -c 8 "$scratch/seal.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "render wrote no PNG"
  [ "$(env -u DISPLAY "$bin/sigilcraft" --version)" = "sigilcraft $version" ] || fail "window --version"
  [ -f "$scratch/root/usr/share/applications/$id.desktop" ] || fail "no desktop entry in the package"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "ok: $check"
