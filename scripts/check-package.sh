#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get as a user would, runs the programs from
# /usr/bin and removes the package again. It changes the system: run it as root on a disposable
# machine or container. BUILD names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
package=sorrelwright

[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root" >&2; exit 2; }
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-package: $package is installed already; this check would remove it" >&2
  exit 2
fi

make package BUILD="$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(realpath "$build/${package}_${version}_$(dpkg --print-architecture).deb")
echo "== $deb"
dpkg-deb --field "$deb" Package Version Section Depends Recommends

trap 'echo "== removing $package"; apt-get remove --purge -y -q "$package" > /dev/null' EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb"

echo "== the installed files"
dpkg -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done
echo "== /usr/bin/sorrelwright-cli --version"
/usr/bin/sorrelwright-cli --version
echo "== /usr/bin/sorrelwright-cli --help"
/usr/bin/sorrelwright-cli --help
echo "== man sorrelwright-cli"
man -P cat sorrelwright-cli | sed -n 1,12p

if [ -e /usr/bin/sorrelwright ]; then
  echo "== the window program"
  if ldd /usr/bin/sorrelwright | grep 'not found'; then
    echo "check-package: sorrelwright misses shared libraries" >&2
    exit 1
  fi
  desktop-file-validate /usr/share/applications/org.sorrelwright.Sorrelwright.desktop
  appstreamcli validate --no-net /usr/share/metainfo/org.sorrelwright.Sorrelwright.metainfo.xml
  # Started off screen, the window must still be up after a few seconds; it is then closed.
  status=0
  QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/sorrelwright || status=$?
  if [ "$status" -ne 124 ]; then
    echo "check-package: sorrelwright ended with status $status instead of running" >&2
    exit 1
  fi
  echo "started and ran until closed"
fi
echo "== check-package: the package installs and runs"
