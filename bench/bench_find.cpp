// SPDX-License-Identifier: GPL-2.0-or-later
// A keystroke in the find field over a folder of 100,000 entries (the list
// filtered and its visible rows painted), against a bare loop over the same
// texts with QString::contains.
#include "benchProgram.h"

#include "ZFindField.h"
#include "ZListBox.h"
#include "mainWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <vector>

// Each press of key 2 gives the key's next character in place of the last
// one ("a", "b", "c", "2"), and none holds the one before: every keystroke
// looks at every row, the most a keystroke costs.
static const QString Taps[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("2")};

static void findKeystroke(benchmark::State& state)
{
    mainWidget& window = benchWindow();
    auto* list = window.findChild<ZListBox*>();
    auto* field = window.findChild<ZFindField*>();
    window.setDir(cachedFolder(int(state.range(0))));
    if (!runUntilPainted(list->viewport(),
                         [list] { return list->model()->rowCount() == list->count(); })) {
        state.SkipWithError("the listing was never painted");
        return;
    }
    window.slot_find();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        QCoreApplication::sendEvent(field, &press);
        if (!runUntilPainted(list->viewport())) {
            state.SkipWithError("the filtered list was never painted");
            break;
        }
    }
}
BENCHMARK(findKeystroke)->Arg(100000)->Unit(benchmark::kMillisecond);

static void containsFloor(benchmark::State& state)
{
    const int entries = int(state.range(0));
    std::vector<QString> texts;
    texts.reserve(size_t(entries) + 1);
    texts.push_back(QStringLiteral(".."));
    for (int i = 0; i < entries; ++i)
        texts.push_back(i % 10 == 0 ? QStringLiteral("/folder-%1").arg(i)
                                    : QStringLiteral("package-%1-1.0").arg(i));
    std::vector<int> shown;
    size_t tap = 0;
    for (auto _ : state) {
        const QString& needle = Taps[tap++ % std::size(Taps)];
        shown.clear();
        for (size_t row = 0; row < texts.size(); ++row)
            if (texts[row].contains(needle, Qt::CaseInsensitive))
                shown.push_back(int(row));
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(containsFloor)->Arg(100000)->Unit(benchmark::kMillisecond);
