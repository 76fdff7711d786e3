#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo in DATA_DIR, and checks that they name
# each other, the icon and the program consistently.
# usage: validate_data.sh DATA_DIR
set -euo pipefail
data=$1
id=org.sorrelwright.Sorrelwright
desktop=$data/$id.desktop
metainfo=$data/$id.metainfo.xml
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# desktop-file-validate exits 0 on warnings and hints; any message at all counts as a failure.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate failed"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Categories)" = "AudioVideo;Audio;" ] || fail "Categories is '$(key Categories)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)', not $id"
[ -f "$data/icons/$(key Icon).svg" ] || fail "no icon $data/icons/$(key Icon).svg"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch $id.desktop"
program=$(key Exec | cut -d' ' -f1)
grep -q "<binary>$program</binary>" "$metainfo" || fail "metainfo does not provide '$program'"
# A file manager offers the program for folders, and hands it the folder chosen.
[ "$(key Exec)" = "$program %F" ] || fail "Exec is '$(key Exec)', not '$program %F'"
[ "$(key MimeType)" = "inode/directory;" ] || fail "MimeType is '$(key MimeType)'"
for binary in sorrelwright sorrelwright-cli; do
  grep -q "<binary>$binary</binary>" "$metainfo" || fail "metainfo does not provide $binary"
done
exit $status
