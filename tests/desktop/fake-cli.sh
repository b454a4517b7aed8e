#!/usr/bin/env bash
# Stands in for sigilcraft-cli when the man page and completion generator is
# tested on help lines the real commands may come to use.
case "$*" in
--version) echo "sigilcraft-cli 9.9.9" ;;
--help) cat <<'TXT'
Usage: sigilcraft-cli COMMAND [options]

Commands:
  make [options] -o FILE
      Make a seal.
  stamp IN.pdf -o OUT.pdf
      Stamp a PDF.

  sigilcraft-cli COMMAND --help   options of one command
  sigilcraft-cli --version
TXT
;;
"make --help") cat <<'TXT'
Usage: sigilcraft-cli make [options] -o FILE
Make a seal.

Options:
  --shape round|oval|rect
  --size MM|WxH          diameter, or width x height
  --ink red|green|#RRGGBB
  --emblem none|0..24|FILE   centre emblem
  --save-design OUT.json write the design
  -o, --output FILE      .png, .gif or .bmp
  --into DIR             folder
  --quiet                print nothing
.Notes: a line led by a dot, a back\slash, and
  - a dash list item, which is no option.
TXT
;;
"stamp --help") printf 'Usage: sigilcraft-cli stamp IN.pdf -o OUT.pdf\nStamp a PDF.\n\nOptions:\n  -o FILE   the PDF to write\n' ;;
*) echo "fake-cli: $*" >&2; exit 2 ;;
esac
