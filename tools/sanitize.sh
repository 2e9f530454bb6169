#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Bundor and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ (or $ASAN_BUILD_DIR) and runs the whole suite. Any report
# fails its test: leaks too, but for those of system libraries that Qt
# keeps until exit (tools/lsan.supp).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/sanitize.sh [CTEST_OPTION]...
Builds Bundor and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
in build-asan/ (or \$ASAN_BUILD_DIR) and runs the whole suite with ctest.
  CTEST_OPTION  handed to ctest: -R REGEX the tests whose names match, -L unit
                the unit tests alone
  --help        this text"
. "$top/tools/usage.sh"
ctest_arguments "$@"
"$top/tools/deps.sh" sanitize
BUILD_DIR=${ASAN_BUILD_DIR:-$top/build-asan} "$top/tools/build.sh" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cd "${ASAN_BUILD_DIR:-$top/build-asan}"
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
