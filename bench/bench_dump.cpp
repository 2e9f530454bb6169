// SPDX-License-Identifier: GPL-2.0-or-later
// The remote control's dump of a screen with a long list, against a plain
// JSON writer over the same rows.
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZScreenDump.h"
#include "engine/globals.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Row {
    QString icon;
    QString text;
};

// Rows as a listing gives them: every tenth a folder, names as long as a server's usually are.
QList<Row> rows(int entries)
{
    QList<Row> made;
    made.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        made.append(
            i % 10 == 0
                ? Row{QStringLiteral("res/img/folder.png"), QStringLiteral("folder-%1").arg(i)}
                : Row{QStringLiteral("res/img/pkg.png"), QStringLiteral("package-%1-1.0").arg(i)});
    }
    return made;
}

// A shown screen whose list holds the rows, each icon one shared pixmap as the program loads it.
std::unique_ptr<ZKbMainWidget> listScreen(const QList<Row>& list)
{
    auto screen =
        std::make_unique<ZKbMainWidget>(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    auto* listBox = new ZListBox(screen.get(), 0, ZSkinService::clsZListBox);
    screen->getVBoxLayout()->addWidget(listBox);
    QHash<QString, QPixmap> icons;
    for (const Row& row : list) {
        auto icon = icons.find(row.icon);
        if (icon == icons.end())
            icon = icons.insert(row.icon, QPixmap(prog_dir + row.icon));
        auto* item = new ZListBoxItem(listBox, QStringLiteral("%I%M"));
        item->setPixmap(0, *icon);
        item->appendSubItem(1, row.text, false, nullptr);
        listBox->insertItem(item, -1, true);
    }
    screen->show();
    QCoreApplication::processEvents();
    return screen;
}

} // namespace

static void dumpList(benchmark::State& state)
{
    const auto screen = listScreen(rows(int(state.range(0))));
    ZScreenDump screenDump(prog_dir);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray dump = screenDump.dump();
        bytes = dump.size();
        benchmark::DoNotOptimize(dump.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(dumpList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: JSON written the plain way, one character at a time into one
// buffer, from rows that are already strings.
static void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<uchar>(c) < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

static void plainJsonRows(benchmark::State& state)
{
    const QList<Row> list = rows(int(state.range(0)));
    for (auto _ : state) {
        QByteArray json = "{\"items\":[";
        for (const Row& row : list) {
            json += "{\"icon\":";
            appendJsonString(json, row.icon);
            json += ",\"text\":";
            appendJsonString(json, row.text);
            json += "},";
        }
        json.back() = ']';
        json += '}';
        benchmark::DoNotOptimize(json.constData());
    }
}
BENCHMARK(plainJsonRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
