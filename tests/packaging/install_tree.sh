#!/usr/bin/env bash
# Installs BUILD_DIR into a temporary prefix and checks that exactly the EXPECTED files (paths
# relative to the prefix) arrive, that the programs run and that the icons are PNGs of their size.
# usage: install_tree.sh BUILD_DIR EXPECTED...
set -euo pipefail
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
diff -u <(printf '%s\n' "$@" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (- expected, + installed)"

"$prefix/bin/sorrelwright-cli" --version | grep -qx "sorrelwright-cli [0-9.]*" ||
  fail "the installed sorrelwright-cli does not print its version"
for png in "$prefix"/share/icons/hicolor/*/apps/*.png; do
  [ -e "$png" ] || continue
  size=$(basename "$(dirname "$(dirname "$png")")")  # e.g. 48x48
  file -b "$png" | grep -q "^PNG image data, ${size/x/ x }," || fail "$png: $(file -b "$png")"
done
exit $status
