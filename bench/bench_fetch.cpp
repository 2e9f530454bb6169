// SPDX-License-Identifier: GPL-2.0-or-later
// A listing fetched over HTTP through fetchFile (the fetch command run by the
// shell), against running busybox wget on the same file directly. The server
// is given by BUNDOR_BENCH_SERVER (bench/run.py starts one on 127.0.0.1);
// it serves "l" + entries + "/E2.list".
#include "benchProgram.h"

#include "download.h"
#include "engine/command.h"
#include "engine/globals.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

static QString listingUrl(int entries)
{
    const QString base = qEnvironmentVariable("BUNDOR_BENCH_SERVER");
    return base.isEmpty() ? QString() : base + QStringLiteral("/l%1/E2.list").arg(entries);
}

static QString fetchedFile()
{
    return prog_dir + QStringLiteral("fetched.list");
}

// A listing is fetched only when the cache has none: every run starts without
// the file. (Replacing a file costs more, as the file system flushes the new
// one first.)
static void removeFetched(benchmark::State& state)
{
    state.PauseTiming();
    QFile::remove(fetchedFile());
    state.ResumeTiming();
}

// The last run's file is checked.
static void checkFetched(benchmark::State& state)
{
    if (!QFileInfo::exists(fetchedFile()))
        state.SkipWithError("nothing was fetched");
    QFile::remove(fetchedFile());
}

static void fetchCommand(benchmark::State& state)
{
    const QString url = listingUrl(int(state.range(0)));
    if (url.isEmpty()) {
        state.SkipWithError("BUNDOR_BENCH_SERVER is not set: run bench/run.py");
        return;
    }
    // Reads the settings: wget is the built-in fetch command.
    benchWindow();
    for (auto _ : state) {
        removeFetched(state);
        QEventLoop loop;
        fetchFile(fetchedFile(), url, {}, [&loop](FetchOutcome) { loop.quit(); });
        loop.exec();
    }
    checkFetched(state);
}
BENCHMARK(fetchCommand)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

static void wgetFloor(benchmark::State& state)
{
    const QByteArray url = listingUrl(int(state.range(0))).toUtf8();
    if (url.isEmpty()) {
        state.SkipWithError("BUNDOR_BENCH_SERVER is not set: run bench/run.py");
        return;
    }
    QByteArray local = QFile::encodeName(fetchedFile());
    QByteArray command[] = {"busybox", "wget", "-O", local, url};
    char* arguments[] = {command[0].data(), command[1].data(), command[2].data(),
                         command[3].data(), command[4].data(), nullptr};
    for (auto _ : state) {
        removeFetched(state);
        pid_t child = 0;
        int status = 0;
        if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments, environ) != 0 ||
            waitpid(child, &status, 0) != child) {
            state.SkipWithError("cannot run busybox wget");
            break;
        }
    }
    checkFetched(state);
}
BENCHMARK(wgetFloor)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
