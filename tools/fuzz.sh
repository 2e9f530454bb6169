#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets with clang in build-fuzz/ (or $FUZZ_BUILD_DIR) and
# runs each for $FUZZ_SECONDS seconds (60) from its seed corpus. A target
# that finds a fault stops the script; its input is left in the build dir.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" fuzz
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets="fuzz_command fuzz_installedstate fuzz_listing fuzz_packageinfo fuzz_paths fuzz_sumfile fuzz_zconfig"
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DBUNDOR_FUZZ=ON
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target $targets
# Qt wants a runtime directory only its user can enter, as a desktop session gives one.
mkdir -p "$build/runtime"
chmod 700 "$build/runtime"
for target in $targets; do
    # New inputs go to a corpus of the build's own; the seeds stay as they are.
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    (cd "$build" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$build/runtime" \
        LSAN_OPTIONS="suppressions=$top/tools/lsan.supp" \
        "./fuzz/$target" -max_total_time="$seconds" \
        -max_len=65536 -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        "$corpus" "$top/fuzz/corpus/$target")
done
