#!/usr/bin/env bash
# Draws the pictures of the four small windows into data/:
#   splash.png      550 x 300  start-up splash: name, edition letters, credit line
#   opening.png     618 x 533  first-run introduction (the window puts "Ok" near the bottom centre)
#   traynotice.png  300 x 150  the tray notice with a small picture of the tray ("Double-click")
#   traynotice-click.png       the same for StatusNotifierItem trays ("Click")
#   about.png       100 x 239  sky picture of the About box
#   (each of the four also as name@2x.png at twice the size)
#   icons/org.skyticker.SkyTicker.svg       the application icon, kept as SVG
#   icons/hicolor/<N>x<N>/apps/org.skyticker.SkyTicker.png
#                   the icon at 16, 22, 24, 32, 48, 64, 128 and 256 pixels
#
# Each picture is an SVG written here and rendered with rsvg-convert.  Weather
# symbols are Meteocons (npm @bybas/weather-icons 2.0.0, MIT, (c) Bas Milius);
# text is set in Comic Neue and Liberation Sans (both SIL OFL 1.1).
#
#   cd tools && npm ci && ./make_artwork.sh            (writes ../data/*.png)
#   ./make_artwork.sh --keep-svg DIR                   (also keeps the SVGs)
#
# Needs: rsvg-convert (librsvg2-bin), fonts-comic-neue, fonts-liberation2.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../data"
# The splash shows the project version (project() in CMakeLists.txt).
version="$(sed -n 's/^project(SkyTicker VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")"
[[ -n "$version" ]] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
icons="$here/node_modules/@bybas/weather-icons/design/fill/export"

[[ -d "$icons" ]] || { echo "Meteocons not installed: run 'npm ci' in $here first" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for family in "Comic Neue" "Liberation Sans"; do
  [[ -n "$(fc-list "$family")" ]] || { echo "font '$family' missing (fonts-comic-neue, fonts-liberation2)" >&2; exit 1; }
done

if [[ "${1:-}" == "--keep-svg" ]]; then
  work="$(mkdir -p "$2" && cd "$2" && pwd)"
  keep=1
else
  work="$(mktemp -d)"
  keep=0
fi
cleanup() { if [[ $keep == 0 ]]; then rm -rf "$work"; fi; }
trap cleanup EXIT

# Places a Meteocons icon inline (an <image> of an SVG file would be rasterised
# at the icon's own 64-pixel size and then blurred by scaling).  Ids get a
# prefix made from the icon's name and place, so that icons drawn together
# cannot share gradient names.
icon() {  # name, x, y, size, [opacity]
  local file="$icons/wi_$1.svg"
  local p="i_${1}_${2}_${3}_"
  [[ "$(head -n 1 "$file")" == "<svg "*">" && "$(tail -n 1 "$file")" == "</svg>" ]] ||
    { echo "unexpected layout of $file" >&2; exit 1; }
  printf '<g opacity="%s"><svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 64 64">\n' \
    "${5:-1}" "$2" "$3" "$4" "$4"
  sed -e '1d' -e '$d' \
      -e "s/ id=\"\([^\"]*\)\"/ id=\"$p\1\"/g" \
      -e "s/url(#\([^)]*\))/url(#$p\1)/g" \
      -e "s/xlink:href=\"#\([^\"]*\)\"/xlink:href=\"#$p\1\"/g" \
      "$file"
  printf '</svg></g>\n'
}

# Each picture also goes out at twice its size as name@2x.png, for screens scaled by 2.
render() {  # svg file, width, height, output png
  rsvg-convert -w "$2" -h "$3" "$work/$1" -o "$out/$4"
  rsvg-convert -w "$(($2 * 2))" -h "$(($3 * 2))" "$work/$1" -o "$out/${4%.png}@2x.png"
  echo "wrote $out/$4 and ${4%.png}@2x.png"
}

TITLE='font-family="Comic Neue" font-weight="bold"'
BODY='font-family="Liberation Sans"'

# ---------------------------------------------------------------- splash
cat >"$work/splash.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="550" height="300" viewBox="0 0 550 300">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1c58b0"/>
      <stop offset="0.7" stop-color="#6aa8e8"/>
      <stop offset="1" stop-color="#a9d2f5"/>
    </linearGradient>
  </defs>
  <rect width="550" height="300" fill="url(#sky)"/>
  $(icon cloudy 380 -30 150 0.35)
  $(icon cloudy 250 165 120 0.3)
  $(icon partly-cloudy-day -6 20 230)
  <text x="200" y="118" $TITLE font-size="55" fill="#ffffff" stroke="#0f3a78" stroke-width="2"
        paint-order="stroke" stroke-linejoin="round">Sky Ticker</text>
  <rect x="472" y="78" width="64" height="42" rx="10" fill="#f59e0b" stroke="#b45309" stroke-width="2"/>
  <text x="504" y="111" $TITLE font-size="32" fill="#ffffff" text-anchor="middle">LT</text>
  <text $BODY font-size="18" fill="#0b2a55">
    <tspan x="210" y="158">Current weather for one station,</tspan>
    <tspan x="210" y="182">anywhere in the world</tspan>
  </text>
  <rect y="262" width="550" height="38" fill="#0b2a55" opacity="0.6"/>
  <text x="275" y="286" $BODY font-size="13" fill="#ffffff" text-anchor="middle">Version $version  \
·  by The SkyTicker developers  ·  weather icons: Meteocons by Bas Milius</text>
</svg>
EOF
render splash.svg 550 300 splash.png

# ---------------------------------------------------------------- opening
# Paragraphs, one under the other: an icon, then lines set by hand so nothing runs past the right
# edge.  The bottom 45 pixels stay empty for the window's "Ok" button.
top=134
para() {  # icon, lines...
  local icon="$1" y=$top
  shift
  icon "$icon" 22 "$((y - 27))" 48
  printf '  <text %s font-size="16" fill="#1b2b45">\n' "$BODY"
  local line
  for line in "$@"; do
    printf '    <tspan x="80" y="%d">%s</tspan>\n' "$y" "$line"
    y=$((y + 23))
  done
  printf '  </text>\n'
  top=$((y + 26))
}
B='<tspan font-weight="bold">'
E='</tspan>'
{
  cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="618" height="533" viewBox="0 0 618 533">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1c58b0"/>
      <stop offset="1" stop-color="#6aa8e8"/>
    </linearGradient>
    <linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#f7fbff"/>
      <stop offset="1" stop-color="#dcebfa"/>
    </linearGradient>
  </defs>
  <rect width="618" height="533" fill="url(#paper)"/>
  <rect width="618" height="92" fill="url(#sky)"/>
  $(icon partly-cloudy-day 6 -4 100)
  <text x="112" y="58" $TITLE font-size="34" fill="#ffffff" stroke="#0f3a78" stroke-width="1.5"
        paint-order="stroke" stroke-linejoin="round">Welcome to Sky Ticker Lite!</text>
EOF
  para thermometer \
    "Sky Ticker shows the current weather of a single weather station," \
    "anywhere in the world: temperature, dew point, visibility, pressure," \
    "clouds, wind, the weather itself and the forecast high and low."
  para compass \
    "After you press ${B}Ok${E}, a world map appears. Click on the area you are" \
    "interested in and the weather stations near it are listed. Choose the" \
    "station nearest to the place you want and press ${B}Select${E}."
  para windsock \
    "You can change the station later with ${B}Tools, Choose Location${E}."
  para barometer \
    "Reports are shown in the English system (miles, feet, inches) at first." \
    "${B}Tools, Go Metric${E} switches to metric units; ${B}Tools, Go English${E} back."
  para umbrella \
    "${B}Help, Show Help${E} gives more information about every part of the" \
    "window. ${B}Help, Show Opening Screen${E} brings this screen back."
  cat <<EOF
  <rect x="0.5" y="0.5" width="617" height="532" fill="none" stroke="#0f3a78"/>
</svg>
EOF
} >"$work/opening.svg"
render opening.svg 618 533 opening.png

# ---------------------------------------------------------------- tray notice
# The small tray picture shows the temperature tile the way the program draws
# it (light face, dark right and bottom edge), enlarged, in a taskbar strip.
# Two of them: "Double-click" for the XEmbed trays, "Click" for the
# StatusNotifierItem trays, which open a program with a single click.
tray_notice() {  # the word for opening, svg file, output png
cat >"$work/$2" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="300" height="150" viewBox="0 0 300 150">
  <defs>
    <linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#f4f9ff"/>
      <stop offset="1" stop-color="#cfe2f7"/>
    </linearGradient>
  </defs>
  <rect width="300" height="150" fill="url(#paper)"/>
  <rect x="0.5" y="0.5" width="299" height="149" fill="none" stroke="#0f3a78"/>
  <!-- taskbar strip: two other tray icons, the temperature tile, a clock -->
  <rect x="10" y="10" width="104" height="34" rx="3" fill="#2b3a52"/>
  <circle cx="24" cy="27" r="6" fill="#8aa0bf"/>
  <rect x="35" y="21" width="12" height="12" rx="2" fill="#8aa0bf"/>
  <rect x="53" y="14" width="26" height="26" fill="#f0f0ff"/>
  <rect x="77" y="14" width="2" height="26" fill="#000000"/>
  <rect x="53" y="38" width="26" height="2" fill="#000000"/>
  <text x="65" y="32" font-family="Liberation Serif" font-size="15" fill="#800040"
        text-anchor="middle">45</text>
  <text x="97" y="31" $BODY font-size="10" fill="#dfe7f3" text-anchor="middle">12:00</text>
  <path d="M66,58 L66,46 M61,51 L66,45 L71,51" fill="none" stroke="#c2410c" stroke-width="2.5"
        stroke-linecap="round" stroke-linejoin="round"/>
  <text $TITLE font-size="14.5" fill="#0f3a78">
    <tspan x="123" y="24">Sky Ticker is running</tspan>
    <tspan x="123" y="42">in the system tray</tspan>
  </text>
  <text $BODY font-size="11.5" fill="#1b2b45">
    <tspan x="10" y="74">Its box there shows the current temperature.</tspan>
    <tspan x="10" y="90"><tspan font-weight="bold">$1</tspan> the temperature box to reopen it.</tspan>
    <tspan x="10" y="106">To end Sky Ticker, choose <tspan font-weight="bold">File, Exit</tspan>.</tspan>
  </text>
</svg>
EOF
render "$2" 300 150 "$3"
}
tray_notice Double-click traynotice.svg traynotice.png
tray_notice Click traynotice-click.svg traynotice-click.png

# ---------------------------------------------------------------- about
cat >"$work/about.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="100" height="239" viewBox="0 0 100 239">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#123f8c"/>
      <stop offset="0.55" stop-color="#4f90dc"/>
      <stop offset="0.85" stop-color="#b7dcf7"/>
      <stop offset="1" stop-color="#f4e2b0"/>
    </linearGradient>
    <linearGradient id="hills" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#4f8a3c"/>
      <stop offset="1" stop-color="#2f5f26"/>
    </linearGradient>
  </defs>
  <rect width="100" height="239" fill="url(#sky)"/>
  $(icon clear-day 30 -8 84)
  $(icon cloudy -22 40 90)
  $(icon cloudy 38 92 70 0.9)
  $(icon cloudy -10 132 56 0.8)
  <path d="M0,214 C18,204 34,206 52,212 C70,218 84,208 100,204 L100,239 L0,239 Z" fill="url(#hills)"/>
  <path d="M0,226 C24,218 46,222 68,228 C80,231 92,228 100,224 L100,239 L0,239 Z" fill="#2a5222"/>
</svg>
EOF
render about.svg 100 239 about.png

# ---------------------------------------------------------------- application icon
# A sun behind a cloud on a rounded sky tile.  The SVG is kept in data/icons (icon
# themes and desktop entries take it as is) and rendered at the sizes of the hicolor
# theme; the layout under data/icons/hicolor is the installed one.
app_id=org.skyticker.SkyTicker
mkdir -p "$out/icons"
cat >"$out/icons/$app_id.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1c58b0"/>
      <stop offset="1" stop-color="#6aa8e8"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="44" fill="url(#tile)" stroke="#0f3a78" stroke-width="8"/>
  $(icon partly-cloudy-day -14 -4 290)
</svg>
EOF
echo "wrote $out/icons/$app_id.svg"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$out/icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$out/icons/$app_id.svg" \
    -o "$out/icons/hicolor/${size}x${size}/apps/$app_id.png"
done
echo "wrote $out/icons/hicolor/*/apps/$app_id.png"
