#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Bundor with its benchmarks in build-bench/ (Release, or $BUILD_DIR)
# and for armel in build-armel-bench/ (or $ARMEL_BENCH_DIR), and prints the
# table of figures, each beside the floor measured with it.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/bench.sh
Builds Bundor with its benchmarks in build-bench/ (Release, or \$BUILD_DIR) and
prints the table of figures, each beside the floor measured with it
(doc/benchmarks.md).
  --help  this text"
. "$top/tools/usage.sh"
answer_help "$@"
[ $# -eq 0 ] || refuse "takes no arguments, not $1"
"$top/tools/deps.sh" bench cross
build=${BUILD_DIR:-$top/build-bench}
BUILD_DIR=$build BUILD_TYPE=Release "$top/tools/build.sh" -DBUNDOR_BENCH=ON -DBUILD_TESTING=OFF
# The phone's rows: Bundor and the floor built for armel (Release, as the
# host's), run under the emulator as tools/cross.sh runs its tests.
armel=${ARMEL_BENCH_DIR:-$top/build-armel-bench}
sysroot=${BUNDOR_ARMEL_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/bundor/armel-sysroot}
BUNDOR_ARMEL_SYSROOT=$sysroot "$top/tools/cross/configure.sh" "$armel" -DCMAKE_BUILD_TYPE=Release \
    -DBUNDOR_FLOOR=ON -DBUILD_TESTING=OFF
cmake --build "$armel" -j"$(nproc)"
BUNDOR_ARMEL_LAUNCHER="qemu-arm-static -cpu pxa270 -L $sysroot" \
    /usr/bin/python3 "$top/bench/run.py" "$build" "$armel"
