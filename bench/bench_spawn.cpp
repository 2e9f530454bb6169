// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a fetch command the way Bundor does (startCommand: posix_spawn in
// a group of its own, output on /dev/null, its mark, the lifeline told), and
// with its output on a scratch file as every command's now is (the file
// opened and closed within the timing: a memfd here, on the phone's kernel
// the unlinked file in /tmp), against a bare posix_spawnp of the same
// program: the time until the command runs (posix_spawn returns once it
// has been exec'd). Its wait is
// left out of both; ending a command (its group and its marked descendants
// killed) is timed on its own. The command is the default fetcher's
// program, busybox, with an applet that ends at once: a template whose
// program is a shell builtin ("true") would run through /bin/sh.
#include "engine/command.h"
#include "engine/lifeline.h"
#include "engine/scratchFile.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static void waitUntimed(benchmark::State& state, pid_t pid)
{
    state.PauseTiming();
    waitpid(pid, nullptr, 0);
    state.ResumeTiming();
}

static void startEach(benchmark::State& state, int (*openOutput)(const char*))
{
    // The lifeline starts with the first command, not within a key's step.
    Lifeline::instance();
    for (auto _ : state) {
        const int output = openOutput ? openOutput("bundor-output") : -1;
        if (openOutput && output < 0) {
            state.SkipWithError("cannot open a scratch file");
            return;
        }
        const auto command = startCommand(QStringLiteral("busybox true %1 %2"),
                                          {QStringLiteral("file.part"), QStringLiteral("url")}, 0,
                                          CommandLife::EndsWithBundor, output);
        if (!command) {
            state.SkipWithError("cannot start busybox");
            return;
        }
        // One pause, as bareSpawn's: the wait and the lifeline told of the end.
        state.PauseTiming();
        waitpid(command->pid, nullptr, 0);
        Lifeline::instance().release(command->pid);
        state.ResumeTiming();
        if (output >= 0)
            close(output);
    }
}

static void commandStart(benchmark::State& state)
{
    startEach(state, nullptr);
}
BENCHMARK(commandStart)->Unit(benchmark::kMicrosecond);

static void commandStartScratch(benchmark::State& state)
{
    startEach(state, openScratchFile);
}
BENCHMARK(commandStartScratch)->Unit(benchmark::kMicrosecond);

static void commandStartUnlinked(benchmark::State& state)
{
    startEach(state, openUnlinkedFile);
}
BENCHMARK(commandStartUnlinked)->Unit(benchmark::kMicrosecond);

static void bareSpawn(benchmark::State& state)
{
    char program[] = "busybox";
    char applet[] = "true";
    char part[] = "file.part";
    char url[] = "url";
    char* argv[] = {program, applet, part, url, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start busybox");
            return;
        }
        waitUntimed(state, pid);
    }
}
BENCHMARK(bareSpawn)->Unit(benchmark::kMicrosecond);

static void commandEnd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto command = startCommand(QStringLiteral("true"), {});
        if (!command) {
            state.SkipWithError("cannot start true");
            return;
        }
        waitpid(command->pid, nullptr, 0);
        state.ResumeTiming();
        endCommand(*command);
    }
}
BENCHMARK(commandEnd)->Unit(benchmark::kMicrosecond);
