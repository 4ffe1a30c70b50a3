#!/bin/sh
# Draws tolvan's two embedded images with ImageMagick (run from this folder):
#   tolvan_icon.png  the program icon, 256 by 256: a deep blue rounded square with a
#                    light history lane and an amber branch leaving it
#   config_icon.png  the title bar's configuration button mask, 128 by 128: three
#                    white dots; the renderer uses only their alpha
# Both are written as 8-bit RGBA without time stamps, so a rerun gives the same bytes.
set -eu
out_opts="-strip -define png:exclude-chunks=date,time -define png:color-type=6 -define png:bit-depth=8"

convert -size 256x256 xc:none \
  -fill '#1f3b63' -draw 'roundrectangle 8,8 247,247 52,52' \
  -fill none -stroke '#f2b45a' -strokewidth 16 -draw "path 'M 100,170 C 100,128 164,142 164,100 L 164,88'" \
  -stroke '#e9f0f7' -strokewidth 16 -draw 'line 100,60 100,196' \
  -stroke none -fill '#e9f0f7' -draw 'circle 100,60 100,84' -draw 'circle 100,196 100,220' \
  -fill '#f2b45a' -draw 'circle 164,84 164,108' \
  -fill '#1f3b63' -draw 'circle 100,60 100,72' -draw 'circle 164,84 164,96' -draw 'circle 100,196 100,208' \
  $out_opts PNG32:tolvan_icon.png

convert -size 128x128 xc:'rgba(255,255,255,0)' -fill white \
  -draw 'circle 22,64 22,77' -draw 'circle 64,64 64,77' -draw 'circle 106,64 106,77' \
  $out_opts PNG32:config_icon.png
