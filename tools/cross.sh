#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Bundor, bundor-repo and the unit tests for 32-bit ARM (Debian's armel:
# ARMv5TE, the phone's processor class) in build-armel/ (or $ARMEL_BUILD_DIR)
# and runs them under qemu-arm-static: every unit test, then the end-to-end
# tests named below with the armel program started through the emulator.
#
# The armel libraries come from a sysroot made once, by apt with a private
# configuration, in $BUNDOR_ARMEL_SYSROOT (default: a cache outside the
# tree, so that clones on one machine share it). Arguments go to ctest.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/cross.sh [CTEST_OPTION]...
Builds Bundor, bundor-repo and the unit tests for armel in build-armel/ (or
\$ARMEL_BUILD_DIR) and runs them under qemu-arm-static, then a set of
end-to-end tests with the armel program.
  CTEST_OPTION  handed to the unit tests' ctest: -R REGEX those whose names match
  --help        this text"
. "$top/tools/usage.sh"
ctest_arguments "$@"
"$top/tools/deps.sh" cross
build=${ARMEL_BUILD_DIR:-$top/build-armel}
sysroot=${BUNDOR_ARMEL_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/bundor/armel-sysroot}

# The end-to-end tests that run the armel program: browsing, a package page
# with screenshots, an install, a tampered signed tree, Find, a cancelled
# download.
e2e_tests="test_browse.HttpBrowsing test_packages.PackagePage.test_four_line_file test_packages.Viewer
test_packages.Installed.test_install_is_recorded_and_marked_after_a_restart
test_signing.Verify.test_each_kind_of_tampering_is_reported test_signing.Sign.test_roots_for_many_years
test_trust.SignedServer.test_each_file_rewritten_in_flight_is_caught test_find.Filtering
test_downloads.Cancel.test_cancel_by_soft_key_and_back_in_every_download"

BUNDOR_ARMEL_SYSROOT=$sysroot "$top/tools/cross/configure.sh" "$build" \
    -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBUNDOR_WERROR="${BUNDOR_WERROR:-OFF}"
cmake --build "$build" -j"$(nproc)"

# What the phone would hold: the programs stripped.
mkdir -p "$build/stripped"
for program in src/Bundor src/repo/bundor-repo; do
    arm-linux-gnueabi-strip -o "$build/stripped/${program##*/}" "$build/$program"
done
echo "Stripped armel sizes (bytes): $(cd "$build/stripped" && stat -c '%n %s' Bundor bundor-repo | tr '\n' ' ')"

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -L unit "$@"

# The driver starts the armel program through the emulator; the servers,
# busybox wget and the test code stay the host's.
export BUNDOR_BUILD_DIR="$build" BUNDOR_LAUNCHER="qemu-arm-static -cpu pxa270 -L $sysroot"
export BUNDOR_TIME_FACTOR="${BUNDOR_TIME_FACTOR:-10}"
export QT_QPA_PLATFORM=offscreen PYTHONDONTWRITEBYTECODE=1
cd "$top/tests/e2e"
# shellcheck disable=SC2086
/usr/bin/python3 -m unittest $e2e_tests
