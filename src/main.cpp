// SPDX-License-Identifier: GPL-2.0-or-later
#include "QDaemonApp.h"
#include "commandLine.h"
#include "engine/dataCounter.h"
#include "engine/globals.h"
#include "engine/lifeline.h"
#include "engine/programDir.h"
#include "engine/programLog.h"
#include "format/programLayout.h"
#include "mainWidget.h"

#include <QtDebug>

// Prints a banner, claims the program directory and runs the window until the event loop ends; a
// failed claim ends the process with status 1 before the application object exists.
static QString banner()
{
    const char* credits[] = {"Bundor " BUNDOR_VERSION, "package browser", "for EZX phones",
                             "by the Bundor team", "GPL-2.0-or-later"};
    const QString frame(26, QLatin1Char('-'));
    QString text = QLatin1Char('\n') + frame + QLatin1Char('\n');
    for (const char* credit : credits) {
        const QString line = QString::fromLatin1(credit);
        // A credit of 15 characters gets 5 dashes on the left and 26 - 5 - 15 = 6 on the right.
        const int left = (26 - line.size()) / 2;
        text += QString(left, QLatin1Char('-')) + line +
                QString(26 - left - line.size(), QLatin1Char('-')) + QLatin1Char('\n');
    }
    return text + frame + QLatin1Char('\n');
}

int main(int argc, char** argv)
{
    // Help and wrong usage are answered before the banner, the lock or a window.
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    qDebug("%s", banner().toLatin1().constData());
    // Before anything else: a second Bundor must not touch the first one's files.
    const QByteArray directory = programDirectory(argv[0]);
    if (!claimProgramDirectory(directory))
        return 1;
    ProgramLog::instance().open(ProgramLayout::logFile(QString::fromUtf8(directory)));
    ProgramLog::keepWarnings();
    // The keeper of commands is started while the process is smallest, so
    // that its fork is cheapest and the first fetch does not wait for it.
    Lifeline::instance();
    // Bundor's patterns are few and small, each run over a page's tags or a
    // state file's lines: generating a matcher for each (PCRE2's JIT) costs
    // more than it saves, 0.3 M instructions and 8 k of code run for the
    // first time on the first package page. Commands started inherit it.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    a = new QDaemonApp(argc, argv);
    mainWidget* window = new mainWidget();
    a->setMainWidget(window);
    window->show();
    const int status = a->exec();
    DataCounter::instance().save();
    return status;
}
