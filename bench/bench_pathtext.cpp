// SPDX-License-Identifier: GPL-2.0-or-later
// Shortening a path for the info area, against measuring the whole text once.
#include "benchProgram.h"

#include "mainWidget.h"
#include "pathText.h"

#include <QFontMetrics>

#include <benchmark/benchmark.h>

// A server URL and folders, Latin and Cyrillic, cut to length characters.
static QString pathOfLength(int length)
{
    QString path = QStringLiteral("http://repo.example.org/ezx/");
    const QStringList folders{QStringLiteral("games/"), QStringLiteral("arcade-2008/"),
                              QStringLiteral("игры/"), QStringLiteral("puzzles/")};
    for (int i = 0; path.size() < length; ++i)
        path += folders.at(i % folders.size());
    return path.left(length);
}

// The width of the info area's text when it reports none.
static constexpr int AreaWidth = 228;

static void shortenPathText(benchmark::State& state)
{
    const QString text = pathOfLength(int(state.range(0)));
    const QFontMetrics metrics(benchWindow().font());
    for (auto _ : state)
        benchmark::DoNotOptimize(shortenPath(text, AreaWidth, metrics));
}
BENCHMARK(shortenPathText)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

static void horizontalAdvanceFloor(benchmark::State& state)
{
    const QString text = pathOfLength(int(state.range(0)));
    const QFontMetrics metrics(benchWindow().font());
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.horizontalAdvance(text));
}
BENCHMARK(horizontalAdvanceFloor)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
