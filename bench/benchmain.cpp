// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmarks' main: the program's application object started from a fresh
// program directory, as the tests start it, then Google Benchmark.
#include "benchProgram.h"

#include "QDaemonApp.h"
#include "engine/globals.h"
#include "iWidget.h"
#include "mainWidget.h"
#include "sWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

QString writeProgramFile(const QString& path, const QByteArray& content)
{
    const QString full = prog_dir + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(full));
    return full;
}

QString cachedFolder(int entries)
{
    QByteArray text;
    for (int i = 0; i < entries; ++i)
        text += (i % 10 == 0 ? "/folder-" + QByteArray::number(i)
                             : "package-" + QByteArray::number(i) + "-1.0") +
                '\n';
    const QString folder = QStringLiteral("folder%1").arg(entries);
    writeProgramFile(QStringLiteral("cache/") + folder + QStringLiteral("/list"), text);
    return folder;
}

mainWidget& benchWindow()
{
    static mainWidget* window = [] {
        // No fetch is ever run against it: the benchmarks' listings are cached.
        server = QStringLiteral("http://127.0.0.1:9/");
        auto* made = new mainWidget();
        a->setMainWidget(made);
        made->show();
        QCoreApplication::processEvents();
        return made;
    }();
    return *window;
}

// The program's windows have no parent: found among all widgets.
template <typename Window> static Window& programWindow()
{
    benchWindow();
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* window = qobject_cast<Window*>(widget))
            return *window;
    qFatal("the program has no %s", Window::staticMetaObject.className());
}

iWidget& benchInfoScreen()
{
    return programWindow<iWidget>();
}

sWidget& benchViewer()
{
    return programWindow<sWidget>();
}

namespace {
// Notes a paint of its widget that comes while ready() holds.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* watchedWidget, const std::function<bool()>& readyNow)
        : widget(watchedWidget), ready(readyNow)
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { widget->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ready())
            painted = true;
        return false;
    }

    QWidget* widget;
    std::function<bool()> ready;
    bool painted = false;
};
} // namespace

bool runUntilPainted(QWidget* widget, const std::function<bool()>& ready)
{
    const PaintWatch watch(widget, ready);
    // The view lays its rows out from a zero timer and paints after that:
    // a few passes of the loop, never thousands.
    for (int pass = 0; pass < 1000 && !watch.painted; ++pass)
        QCoreApplication::processEvents();
    return watch.painted;
}

static void copyProgramFiles()
{
    const QString source = QStringLiteral(BUNDOR_SOURCE_DIR "/");
    QDir().mkpath(prog_dir + QStringLiteral("res/img"));
    QFile::copy(source + QStringLiteral("Bundor.png"), prog_dir + QStringLiteral("Bundor.png"));
    const QDir icons(source + QStringLiteral("res/img"), QStringLiteral("*.png"));
    for (const QString& icon : icons.entryList())
        QFile::copy(icons.filePath(icon), prog_dir + QStringLiteral("res/img/") + icon);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir programDir;
    prog_dir = programDir.path() + QLatin1Char('/');
    QByteArray start = (prog_dir + QStringLiteral("Bundor")).toLocal8Bit();
    char* arguments[] = {start.data(), nullptr};
    a = new QDaemonApp(1, arguments);
    copyProgramFiles();
    // The figures are the program's work, not the terminal's: "SetDir" and
    // the information page's markers are not written.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
