// SPDX-License-Identifier: GPL-2.0-or-later
// A package's page built from its information file as info() builds it (the
// file read and parsed, the page composed and made safe to show), against
// reading the same file line by line. info() itself then waits for the user.
#include "benchProgram.h"

#include "packageInfoPage.h"
#include "richText.h"

#include <QFile>

#include <benchmark/benchmark.h>

// Every key the page knows, a localized description, a line no key begins
// and a blank one, repeated to the number of lines.
static QByteArray infoText(int lines)
{
    static const QByteArrayList sample{
        "info=A puzzle of <b>falling</b> blocks for the keypad, with twelve levels",
        "info.ru=Головоломка с падающими блоками, двенадцать уровней",
        "version=1.2.3",
        "size=120 Kb",
        "lng=English, Russian",
        "E2=blocks.mpkg",
        "screens=3",
        "author=The Blocks team",
        "",
        "sha256=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"};
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += sample.at(i % sample.size()) + "\r\n";
    return text;
}

static QString infoFile(int lines)
{
    return writeProgramFile(QStringLiteral("cache/info%1/i.nfo").arg(lines), infoText(lines));
}

static void infoPage(benchmark::State& state)
{
    const QString path = infoFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tameRichText(packagePage(readPackageInfo(path, QStringLiteral("en")))));
}
BENCHMARK(infoPage)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

static void readInfoFloor(benchmark::State& state)
{
    const QString path = infoFile(int(state.range(0)));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the information file");
            break;
        }
        while (!file.atEnd())
            benchmark::DoNotOptimize(file.readLine());
    }
}
BENCHMARK(readInfoFloor)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
