// SPDX-License-Identifier: GPL-2.0-or-later
// setDir on a cached listing (parsed, the list filled, laid out and its
// visible rows painted), against the same lines in a QStringListModel shown
// by a QListView.
#include "benchProgram.h"

#include "ZListBox.h"
#include "engine/globals.h"
#include "format/programLayout.h"
#include "mainWidget.h"

#include <QFile>
#include <QListView>
#include <QStringList>
#include <QStringListModel>

#include <benchmark/benchmark.h>

static void setDirCached(benchmark::State& state)
{
    mainWidget& window = benchWindow();
    auto* list = window.findChild<ZListBox*>();
    const QString folder = cachedFolder(int(state.range(0)));
    for (auto _ : state) {
        window.setDir(folder);
        // The list lays itself out and paints from the event loop, once the
        // view knows of every row.
        if (!runUntilPainted(list->viewport(),
                             [list] { return list->model()->rowCount() == list->count(); })) {
            state.SkipWithError("the listing was never painted");
            break;
        }
    }
    // Rows after the back item: run.py tells when the list shows fewer than the listing has.
    state.counters["shown"] = list->count() - 1;
}
BENCHMARK(setDirCached)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The plainest list: the lines in a QStringListModel, shown by a QListView
// of the program's list's size, laid out and painted.
static void listViewFloor(benchmark::State& state)
{
    const QString path = ProgramLayout::cacheRoot(prog_dir) + cachedFolder(int(state.range(0))) +
                         QStringLiteral("/list");
    QStringListModel model;
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(240, 260);
    view.show();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the listing");
            break;
        }
        QStringList lines{QStringLiteral("..")};
        lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        model.setStringList(lines);
        if (!runUntilPainted(view.viewport())) {
            state.SkipWithError("the list was never painted");
            break;
        }
    }
}
BENCHMARK(listViewFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
