#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Configures and builds Bundor in build/ (or $BUILD_DIR).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/build.sh [CMAKE_OPTION]...
Configures and builds Bundor, bundor-repo and the tests in build/ (or
\$BUILD_DIR; \$BUILD_TYPE, RelWithDebInfo by default; \$BUNDOR_WERROR=ON makes
warnings errors).
  CMAKE_OPTION  handed to cmake's configure step, e.g. -DBUILD_TESTING=OFF
  --help        this text"
. "$top/tools/usage.sh"
answer_help "$@"
for arg in "$@"; do
    case $arg in
    -*) ;;
    *) refuse "$arg is no cmake option (-DNAME=VALUE sets a cache entry)" ;;
    esac
done
"$top/tools/deps.sh" build
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DBUNDOR_WERROR=${BUNDOR_WERROR:-OFF} "$@"
cmake --build "$build" -j"$(nproc)"
