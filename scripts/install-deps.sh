#!/usr/bin/env bash
# Installs the Debian packages SkyTicker needs, only when some are missing.
# Usage: scripts/install-deps.sh build|desktop|all
set -euo pipefail
# libqt6sql6-sqlite: Qt's SQLite driver, which keeps the observation history.
build_pkgs=(qt6-base-dev libqt6sql6-sqlite cmake g++ ninja-build libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev)
# qt6-wayland runs the program natively under Wayland; weston, dbus-daemon and Python's
# D-Bus bindings carry the Wayland and tray end-to-end runs, openbox the window-manager one;
# dbus-x11 is on every desktop (libdbus then autolaunches a bus where none is set), so the
# runs meet it as users do; xfce4-panel (with its settings store xfconf) is a tray host
# written by others; the desktop-file, AppStream and packaging tools check the install
# tree and the package (lintian is Debian's checker of the package); dunst is the
# notification server of the weather-alert notification run; MapServer and the GDAL
# tools are the real map server of the radar integration test.
desktop_pkgs=(xvfb xauth trayer xdotool x11-utils fonts-comic-neue fonts-liberation2 python3
  qt6-wayland weston dbus-daemon dbus-x11 python3-dbus python3-gi openbox xfce4-panel xfconf
  desktop-file-utils appstream dpkg-dev file lintian dunst cgi-mapserver mapserver-bin gdal-bin)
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
