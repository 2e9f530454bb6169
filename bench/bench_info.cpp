// SPDX-License-Identifier: GPL-2.0-or-later
// A package's page as info() shows it (the file read and parsed, the page
// composed and made safe, laid out and painted on the info screen), against
// reading the same file line by line into a page of a QLabel, laid out and
// painted. The user's answer comes as soon as the page has painted.
#include "benchProgram.h"

#include "iWidget.h"
#include "mainWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>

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

// Answers Cancel on the info screen's first paint of its page.
class CancelOnPaint : public QObject {
public:
    explicit CancelOnPaint(iWidget* watchedPage) : page(watchedPage)
    {
        page->pageLabel->installEventFilter(this);
    }
    ~CancelOnPaint() override { page->pageLabel->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(page, "cancel", Qt::QueuedConnection);
        return false;
    }

private:
    iWidget* page;
};

static void infoPage(benchmark::State& state)
{
    mainWidget& window = benchWindow();
    const CancelOnPaint answer(&benchInfoScreen());
    const QString path = QStringLiteral("info%1/i.nfo").arg(state.range(0));
    infoFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(window.info(path));
    // The cancel notices' timers, run out here rather than in the next figure.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
BENCHMARK(infoPage)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

static void labelPageFloor(benchmark::State& state)
{
    const QString path = infoFile(int(state.range(0)));
    QLabel label;
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.resize(240, 320);
    label.show();
    runUntilPainted(&label);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the information file");
            break;
        }
        // A label given its own text again would do nothing.
        label.clear();
        // The same page: a few known keys, the last value of each.
        QHash<QByteArray, QString> values;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const qsizetype equals = line.indexOf('=');
            values.insert(line.left(equals), QString::fromUtf8(line.mid(equals + 1)));
        }
        label.setText(QStringLiteral("<b>Description</b>:<br/>") + values.value("info") +
                      QStringLiteral("<hr/><b>Size</b>: ") + values.value("size") +
                      QStringLiteral("<br/><b>Version</b>: ") + values.value("version") +
                      QStringLiteral("<br/><b>Language</b>: ") + values.value("lng") +
                      QStringLiteral("<hr/><b>Download and install now?</b>"));
        if (!runUntilPainted(&label)) {
            state.SkipWithError("the label never painted");
            break;
        }
    }
}
BENCHMARK(labelPageFloor)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
