#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Configures and builds Bundor in build/ (or $BUILD_DIR).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" build
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DBUNDOR_WERROR=${BUNDOR_WERROR:-OFF} "$@"
cmake --build "$build" -j"$(nproc)"
