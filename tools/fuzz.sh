#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets with clang in build-fuzz/ (or $FUZZ_BUILD_DIR). Each
# target first runs every saved input of fuzz/corpus/ (seeds and the faults
# found before, kept as seeds), then fuzzes. Under CI (CI=true) or with
# FUZZ_RUNS set it fuzzes a fixed number of runs from a fixed seed, so a run
# passes or fails the same way every time; by hand it fuzzes $FUZZ_SECONDS
# seconds (60) from a random seed and keeps what it finds in the build dir.
# A target that finds a fault stops the script; its input is left in the
# build dir, to be added to fuzz/corpus/TARGET/ once mended. Targets named
# as arguments run alone (tools/fuzz.sh fuzz_command).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
all_targets="fuzz_command fuzz_favouritesstate fuzz_indexdiff fuzz_installedstate fuzz_listing fuzz_packageinfo fuzz_paths fuzz_pinstate fuzz_serialstate fuzz_serverline fuzz_sumfile fuzz_zconfig"
usage="usage: tools/fuzz.sh [TARGET]...
Builds the fuzz targets with clang in build-fuzz/ (or \$FUZZ_BUILD_DIR), runs
each over its saved inputs (fuzz/corpus/), then fuzzes it: \$FUZZ_RUNS runs
from seed 1 (100000 with CI=true), else \$FUZZ_SECONDS seconds (60).
  TARGET  runs that target alone, one of:
          $all_targets
  --help  this text"
. "$top/tools/usage.sh"
answer_help "$@"
for target in "$@"; do
    case " $all_targets " in
    *" $target "*) ;;
    *) refuse "no fuzz target $target" ;;
    esac
done
"$top/tools/deps.sh" fuzz
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
if [ "${CI:-}" = true ] && [ -z "${FUZZ_RUNS:-}" ]; then
    FUZZ_RUNS=100000
fi
# The state-file targets write a file per run, some 50 times slower than
# the others: a fifth of the runs each.
slow_targets="fuzz_pinstate fuzz_serialstate"
targets=${*:-$all_targets}
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DBUNDOR_FUZZ=ON
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target $targets
# Qt wants a runtime directory only its user can enter, as a desktop session gives one.
mkdir -p "$build/runtime"
chmod 700 "$build/runtime"
# The targets run in the build dir and are given relative names only, as long
# wherever the clone lies: the heap's layout, and with it the addresses that
# reach libFuzzer's table of compared values, follows the lengths of the
# names libFuzzer and the targets hold (each new input's file name among
# them). A fixed Qt hash seed and no address randomisation do the rest.
ln -sfn "$top/fuzz/corpus" "$build/seeds"
cp "$top/tools/lsan.supp" "$build/lsan.supp"
# libFuzzer's progress lines go to a log; the summary and any fault come out.
run() {
    log="$build/$target.log"
    if (cd "$build" && QT_HASH_SEED=0 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=runtime \
        LSAN_OPTIONS=suppressions=lsan.supp \
        setarch -R "./fuzz/$target" -max_len=65536 -timeout=30 -rss_limit_mb=2048 "$@") >"$log" 2>&1; then
        grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done|INFO: seed:)' "$log" || true
    else
        grep -v -E '^#[0-9]+' "$log" | tail -n 60
        echo "== $target failed; its log: $log"
        exit 1
    fi
}
# The last progress line's coverage, features and corpus, and a digest of the
# inputs kept (their names are digests of their contents): two runs from the
# same tree give the same line.
figures() {
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$target.log" | tail -n 1)
    digest=$(cd "$build/$1" && printf '%s\n' * | LC_ALL=C sort | sha256sum | cut -c1-16)
    echo "== $target figures: $(echo "$done_line" | grep -o -E '(cov|ft|corp): [^ ]+' | tr '\n' ' ')corpus $digest"
}
for target in $targets; do
    seeds="seeds/$target"
    echo "== $target: saved inputs"
    run -runs=0 "$seeds"
    corpus="corpus/$target"
    if [ -n "${FUZZ_RUNS:-}" ]; then
        # A corpus of this run alone, so that the last run's finds change
        # nothing, and no reloading of it on a timer.
        rm -rf "${build:?}/$corpus"
        mkdir -p "$build/$corpus"
        runs=$FUZZ_RUNS
        case " $slow_targets " in *" $target "*) runs=$((runs / 5)) ;; esac
        echo "== $target: $runs runs from seed 1"
        run -seed=1 -reload=0 -runs="$runs" -print_final_stats=1 "$corpus" "$seeds"
        figures "$corpus"
    else
        mkdir -p "$build/$corpus"
        echo "== $target: $seconds s"
        run -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds"
    fi
done
