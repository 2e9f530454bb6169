#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Bundor and runs every test: unit tests and the end-to-end tests,
# which start their own servers on 127.0.0.1.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" test
# The sources keep the shape of the .clang-format at the root.
find "$top/ezx" "$top/src" "$top/tests" "$top/bench" "$top/fuzz" -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run --Werror
"$top/tools/layers.sh"
"$top/tools/build.sh"
cd "${BUILD_DIR:-$top/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
