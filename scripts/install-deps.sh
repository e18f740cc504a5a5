#!/usr/bin/env bash
# Installs the Debian packages SkyTicker needs, only when some are missing.
# Usage: scripts/install-deps.sh build|desktop|all
set -euo pipefail
build_pkgs=(qt6-base-dev cmake g++ ninja-build libgtest-dev libgmock-dev libbenchmark-dev)
# qt6-wayland runs the program natively under Wayland; weston, dbus-daemon and Python's
# D-Bus bindings carry the Wayland and tray end-to-end runs, openbox the window-manager one;
# the desktop-file, AppStream and packaging tools check the install tree and the package;
# MapServer and the GDAL tools are the real map server of the radar integration test.
desktop_pkgs=(xvfb xauth trayer xdotool x11-utils fonts-comic-neue fonts-liberation2 python3
  qt6-wayland weston dbus-daemon python3-dbus python3-gi openbox
  desktop-file-utils appstream dpkg-dev file cgi-mapserver mapserver-bin gdal-bin)
case "${1:-all}" in
  build) want=("${build_pkgs[@]}") ;;
  desktop) want=("${desktop_pkgs[@]}") ;;
  all) want=("${build_pkgs[@]}" "${desktop_pkgs[@]}") ;;
  *) echo "usage: $0 build|desktop|all" >&2; exit 2 ;;
esac
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
