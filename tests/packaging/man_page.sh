#!/usr/bin/env bash
# Checks the manual page MAN_PAGE of the front end CLI: it is what the program prints now, groff
# reads it without a warning, and every option and every command's --help text appears in it.
# usage: man_page.sh CLI MAN_PAGE
set -euo pipefail
cli=$1
page=$2
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmp -s "$page" <("$cli" --man) || fail "$page is not what '$cli --man' prints"
warnings=$(groff -man -Tascii -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"

# The page as plain text, each line with its blanks squeezed, to compare with the program's texts.
squeeze() { sed -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' -e '/^$/d'; }
rendered=$(groff -man -Tascii -P-cbou "$page" | squeeze)
appears() { grep -qxF -- "$1" <<< "$rendered"; }

usage=$("$cli" --help)
section() { sed -n "/^$1:\$/,/^\$/p" <<< "$usage" | sed '1d;/^$/d'; }
# An option line is two blanks, the option, two or more blanks, its text.
while IFS=$'\t' read -r name text; do
  appears "$name" || fail "the option '$name' is not in the page"
  appears "$text" || fail "the text of the option '$name' is not in the page"
done < <(section options | sed -e 's/^  //' -e 's/   */\t/')

while read -r name summary; do
  appears "$name" || fail "the command '$name' has no section"
  help=$("$cli" "$name" --help) || fail "'$name --help' fails"
  while read -r line; do
    appears "$line" || fail "'$name --help' prints '$line', the page does not"
  done < <(squeeze <<< "$help")
done < <(section commands)
exit $status
