#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Bundor with its benchmarks in build-bench/ (Release, or $BUILD_DIR)
# and prints the table of figures, each beside the floor measured with it.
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
"$top/tools/deps.sh" bench
build=${BUILD_DIR:-$top/build-bench}
BUILD_DIR=$build BUILD_TYPE=Release "$top/tools/build.sh" -DBUNDOR_BENCH=ON -DBUILD_TESTING=OFF
/usr/bin/python3 "$top/bench/run.py" "$build"
