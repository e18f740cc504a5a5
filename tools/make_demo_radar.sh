#!/usr/bin/env bash
# Makes the six sample radar GIFs served by the offline demo (data/demo/radar-N.gif):
# a synthetic echo pattern drawn with ImageMagick, labelled with the product, so a
# newcomer sees the radar window work without a network.  No outside source.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/data/demo"
mkdir -p "$out"
convert=/usr/bin/convert
products=("Base Reflectivity - Short Range" "Base Reflectivity - Long Range"
          "Composite Reflectivity - Short Range" "Composite Reflectivity - Long Range"
          "One-Hour Storm Precipitation" "Storm Total Precipitation")
for i in 0 1 2 3 4 5; do
  # Echo cells move a little from product to product so the pictures differ.
  dx=$((i * 14)); dy=$((i * 9))
  "$convert" -size 600x550 xc:'#101820' \
    -stroke '#3a4a5a' -fill none -draw "circle 300,275 300,35" -draw "circle 300,275 300,155" \
    -draw "line 300,20 300,530" -draw "line 45,275 555,275" \
    -stroke none \
    -fill '#1f8f3f' -draw "ellipse $((180 + dx)),$((200 + dy)) 90,55 0,360" \
    -fill '#3fcf3f' -draw "ellipse $((190 + dx)),$((205 + dy)) 60,35 0,360" \
    -fill '#e8e83a' -draw "ellipse $((200 + dx)),$((210 + dy)) 30,18 0,360" \
    -fill '#e8302a' -draw "ellipse $((205 + dx)),$((212 + dy)) 10,7 0,360" \
    -fill '#1f8f3f' -draw "ellipse $((390 - dx)),$((360 - dy)) 70,40 20,340" \
    -fill '#3fcf3f' -draw "ellipse $((395 - dx)),$((362 - dy)) 40,22 0,360" \
    -fill white -font DejaVu-Sans -pointsize 16 \
    -annotate +12+24 "DEMO  ${products[$i]}" -annotate +12+540 "Sample picture, not real data" \
    -colors 16 "$out/radar-$i.gif"
done
ls -l "$out"/radar-*.gif
