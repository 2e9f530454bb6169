#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Draws the program's icons with ImageMagick: res/img/*.png and ../../Bundor.png.
# Shapes are given in icon pixels, drawn eight times larger and scaled down,
# which gives smooth edges at 16 to 48 pixels. Run it after changing a picture
# and commit the PNGs: the build does not draw them.
set -eu
cd "$(dirname "$0")"

S=8
# The viewer's icons lie over any screenshot: a dark translucent disc with a
# light rim stays readable on both light and dark pictures.
DISC='rgba(0,0,0,0.6)'
RIM='rgba(255,255,255,0.85)'
# Drawing setting for lines and outlines with soft ends and corners.
R='stroke-linecap round stroke-linejoin round'

# icon FILE WIDTH HEIGHT DRAWING-OPTIONS...
icon() {
    file=$1 w=$2 h=$3
    shift 3
    convert -size "$((w * S))x$((h * S))" xc:none -affine "$S,0,0,$S,0,0" \
        -stroke none -strokewidth 1 "$@" \
        -filter box -resize "${w}x${h}" -strip "PNG32:$file"
}

# Notices: starting, finished or cancelled, failed.
icon open_with.png 18 18 \
    -fill none -stroke '#1E88E5' -strokewidth 2 \
    -draw "$R path 'M 14.26,10.92 A 5.6,5.6 0 0,1 3.74,10.92'" \
    -draw "$R path 'M 3.74,7.08 A 5.6,5.6 0 0,1 14.26,7.08'" \
    -fill '#1E88E5' -strokewidth 0.8 \
    -draw "$R polygon 2.71,8.10 1.29,11.80 6.18,10.03" \
    -draw "$R polygon 15.29,9.90 16.71,6.20 11.82,7.97"

icon warning.png 18 18 \
    -fill '#FBC02D' -stroke '#E65100' \
    -draw "$R polygon 9,1.5 17,16 1,16" \
    -stroke none -fill '#3E2723' \
    -draw 'roundrectangle 8,5.5 10,11.5 1,1' -draw 'circle 9,13.7 9,12.6'

icon error.png 18 18 \
    -fill '#E53935' -stroke '#B71C1C' \
    -draw 'circle 9,9 9,1.5' \
    -fill none -stroke white -strokewidth 2.2 \
    -draw "$R line 6,6 12,12" -draw "$R line 12,6 6,12"

# Server list: web and file-transfer servers.
icon http.png 20 20 \
    -fill '#42A5F5' -stroke '#1565C0' \
    -draw 'circle 10,10 10,1.5' \
    -fill none -stroke '#E3F2FD' -strokewidth 0.8 \
    -draw 'ellipse 10,10 3.6,8 0,360' -draw "$R line 10,2 10,18" \
    -draw "$R line 2,10 18,10" -draw "$R line 3.2,6 16.8,6" -draw "$R line 3.2,14 16.8,14"

icon ftp.png 20 20 \
    -fill '#78909C' -stroke '#37474F' \
    -draw 'roundrectangle 1.5,2.5 12.5,9 1.5,1.5' -draw 'roundrectangle 1.5,11 12.5,17.5 1.5,1.5' \
    -stroke '#ECEFF1' -draw "$R line 4,5.7 8,5.7" -draw "$R line 4,14.2 8,14.2" \
    -stroke none -fill '#76FF03' -draw 'circle 10.3,5.7 10.3,4.8' -draw 'circle 10.3,14.2 10.3,13.3' \
    -fill '#43A047' -stroke '#43A047' -strokewidth 1.6 \
    -draw "$R line 16,3.5 16,9.5" -draw "$R line 16,10.5 16,16.5" \
    -strokewidth 0.6 -draw "$R polygon 16,1 19,4.5 13,4.5" -draw "$R polygon 16,19 19,15.5 13,15.5"

# A server entered signed: the signed mark (alone in a signed folder's title
# bar) laid over the bottom right of its server icon.
icon signed.png 12 12 \
    -fill '#2E7D32' -stroke white -strokewidth 0.8 -draw 'circle 6,6 6,0.7' \
    -fill none -strokewidth 1.5 -draw "$R polyline 3.4,6.2 5.3,8.1 8.7,4.3"
for server in http ftp; do
    convert "$server.png" signed.png -gravity southeast -composite -strip "PNG32:$server-signed.png"
done

# Directory listing: back to the parent, folders, packages.
icon back.png 20 20 \
    -fill none -stroke '#546E7A' -strokewidth 2.6 \
    -draw "$R path 'M 3.5,16.5 L 10,16.5 Q 14,16.5 14,12.5 L 14,8.5'" \
    -fill '#546E7A' -strokewidth 1 -draw "$R polygon 14,2.5 18.5,9 9.5,9"

icon folder.png 20 20 \
    -fill '#F9A825' -stroke '#E65100' \
    -draw "$R path 'M 1.5,5 Q 1.5,3.5 3,3.5 L 7,3.5 L 9,5.5 L 17,5.5 Q 18.5,5.5 18.5,7 L 18.5,15 L 1.5,15 Z'" \
    -fill '#FFCA28' -draw 'roundrectangle 1.5,8 18.5,16.5 1.2,1.2'

# A closed box seen from above a corner: light lid with tape, two shaded sides.
# package_icon FILE DRAWING-OPTIONS...: the box, with the options drawn over it.
package_icon() {
    file=$1
    shift
    icon "$file" 20 20 \
        -stroke '#6D4C41' -strokewidth 0.8 \
        -fill '#E0AC69' -draw "$R polygon 10,1.5 18,5.5 10,9.5 2,5.5" \
        -fill '#C68642' -draw "$R polygon 2,5.5 10,9.5 10,18.5 2,14.5" \
        -fill '#A0682F' -draw "$R polygon 10,9.5 18,5.5 18,14.5 10,18.5" \
        -stroke '#F5E6C8' -strokewidth 1.4 -draw "$R line 6,3.5 14,7.5" "$@"
}

package_icon pkg.png

# An installed package: the box marked with a green disc and a tick at its
# lower right, clear of the row's text.
package_icon installed.png \
    -fill '#43A047' -stroke white -strokewidth 1 -draw 'circle 14.5,14.5 14.5,9.3' \
    -fill none -stroke white -strokewidth 1.6 -draw "$R polyline 12,14.6 13.9,16.5 17.2,12.6"

# An installed package changed on its server since: the box marked with a
# blue disc and an arrow pointing up, where the installed mark stands.
package_icon update.png \
    -fill '#1E88E5' -stroke white -strokewidth 1 -draw 'circle 14.5,14.5 14.5,9.3' \
    -fill none -stroke white -strokewidth 1.6 \
    -draw "$R polyline 12.3,14.4 14.5,12 16.7,14.4" -draw "$R line 14.5,12.4 14.5,17.2"

# Program icon: the package box with a download arrow going into it.
icon ../../Bundor.png 48 48 \
    -stroke '#6D4C41' -strokewidth 1.2 \
    -fill '#E0AC69' -draw "$R polygon 24,19 41.5,26 24,33 6.5,26" \
    -fill '#C68642' -draw "$R polygon 6.5,26 24,33 24,46.5 6.5,39.5" \
    -fill '#A0682F' -draw "$R polygon 24,33 41.5,26 41.5,39.5 24,46.5" \
    -fill '#43A047' -stroke white -strokewidth 1.5 \
    -draw "$R polygon 19.5,1.5 28.5,1.5 28.5,13 36,13 24,27 12,13 19.5,13"

# Screenshot viewer's bar.
icon info.png 24 24 \
    -fill "$DISC" -stroke "$RIM" -draw 'circle 12,12 12,1' \
    -stroke none -fill white \
    -draw 'circle 12,7.3 12,5.6' -draw 'roundrectangle 10.6,10 13.4,18.5 1,1'

icon close.png 24 24 \
    -fill "$DISC" -stroke "$RIM" -draw 'circle 12,12 12,1' \
    -fill none -stroke white -strokewidth 2.4 \
    -draw "$R line 8,8 16,16" -draw "$R line 16,8 8,16"

icon space.png 44 24 \
    -fill "$DISC" -stroke "$RIM" -draw 'roundrectangle 0.5,0.5 43.5,23.5 11.5,11.5'

icon left.png 16 16 \
    -fill white -stroke 'rgba(0,0,0,0.7)' -strokewidth 1.2 -draw "$R polygon 3,8 12.5,2 12.5,14"

icon right.png 16 16 \
    -fill white -stroke 'rgba(0,0,0,0.7)' -strokewidth 1.2 -draw "$R polygon 13,8 3.5,2 3.5,14"
