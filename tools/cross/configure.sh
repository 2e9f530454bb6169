#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Configures an armel build in $1 against the sysroot in $BUNDOR_ARMEL_SYSROOT
# (made first when it is missing or out of date); the other arguments go to
# cmake. tools/cross.sh and tools/bench.sh build with it.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
sysroot=${BUNDOR_ARMEL_SYSROOT:?}
"$here/sysroot.sh" "$sysroot"
sed "s|@SYSROOT@|$sysroot|g" "$here/armel.cmake.in" >"$sysroot.cmake"
cmake -S "$here/../.." -B "$build" -DCMAKE_TOOLCHAIN_FILE="$sysroot.cmake" "$@"
