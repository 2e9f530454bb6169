#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a layer includes a header of a layer above it (doc/architecture.md),
# and when the engine includes a Widgets header or reads a screen text.
# Below the screens every quoted include names its folder: "format/listing.h".
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/layers.sh
Fails when a layer includes a header of a layer above it (doc/architecture.md).
  --help  this text"
. "$top/tools/usage.sh"
answer_help "$@"
[ $# -eq 0 ] || refuse "takes no arguments, not $1"
status=0
check() { # folder, the folders it may include
    folder=$1
    shift
    allowed=$*
    for file in "$top/src/$folder"/*.h "$top/src/$folder"/*.cpp; do
        grep -n '^#include "' "$file" | while IFS= read -r line; do
            header=${line#*\"}
            header=${header%%\"*}
            layer=${header%%/*}
            [ "$layer" != "$header" ] && case " $allowed " in *" $layer "*) continue ;; esac
            echo "${file#"$top"/}:${line%%:*}: $folder may not include \"$header\""
        done
    done
}
# ezx/ is the platform: it includes nothing of the program.
ezx() {
    grep -n '^#include "' "$top"/ezx/*.h "$top"/ezx/*.cpp | while IFS= read -r line; do
        header=${line#*\"}
        header=${header%%\"*}
        place=${line%%:#include*}
        [ -f "$top/ezx/$header" ] || echo "${place#"$top"/}: ezx may not include \"$header\""
    done
}
# The engine has no screen: no Widgets header, and no interface text but
# what it is handed (the texts are the globals' lang_ names).
qtHeaders=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
screenless() {
    for file in "$top"/src/engine/*.h "$top"/src/engine/*.cpp; do
        grep -n '^#include <' "$file" | while IFS= read -r line; do
            header=${line#*<}
            header=${header%%>*}
            [ -f "$qtHeaders/QtWidgets/${header#QtWidgets/}" ] &&
                echo "${file#"$top"/}:${line%%:*}: the engine may not include <$header>"
        done
        case $file in */globals.h | */globals.cpp) continue ;; esac
        grep -n '\blang_[a-z_]*' "$file" | while IFS= read -r line; do
            echo "${file#"$top"/}:${line%%:*}: the engine may not read a screen text"
        done
    done
}
problems=$(
    check format format
    check sign format sign
    check engine format sign engine
    check repo format sign repo
    ezx
    screenless
)
if [ -n "$problems" ]; then
    echo "$problems"
    echo "layers: a lower layer includes a higher one"
    status=1
fi
exit $status
