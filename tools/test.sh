#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Bundor and runs every test: unit tests and the end-to-end tests,
# which start their own servers on 127.0.0.1.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/test.sh [CTEST_OPTION]...
Checks the sources' format and layers, builds Bundor in build/ (or \$BUILD_DIR)
and runs every test with ctest: the unit tests, then the end-to-end tests.
  CTEST_OPTION  handed to ctest: -R REGEX the tests whose names match, -L unit
                the unit tests alone, -E REGEX all but those that match
  --help        this text"
. "$top/tools/usage.sh"
ctest_arguments "$@"
"$top/tools/deps.sh" test
# The sources keep the shape of the .clang-format at the root.
find "$top/ezx" "$top/src" "$top/tests" "$top/bench" "$top/fuzz" -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run --Werror
"$top/tools/layers.sh"
"$top/tools/build.sh"
cd "${BUILD_DIR:-$top/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
