// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZApplication.h"
#include "ztestmain.h"

#include <QTimer>

#include <csignal>

// Raises each of two signals while the event loop runs, and expects the loop to end with exit code
// 0.
class TestZApplication : public QObject {
    Q_OBJECT

private slots:
    void frameworkSignalsQuit_data();
    void frameworkSignalsQuit();
};

void TestZApplication::frameworkSignalsQuit_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("shutdown") << SIGUSR1;
    QTest::newRow("quick quit") << SIGUSR2;
}

void TestZApplication::frameworkSignalsQuit()
{
    QFETCH(int, signalNumber);

    // A zero timer fires only once exec() is running, so the signal cannot arrive before there is
    // a loop to quit.
    QTimer::singleShot(0, [signalNumber] { std::raise(signalNumber); });
    // Not quitting is a failure, not a hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Code 1 differs from the expected 0.
    connect(&watchdog, &QTimer::timeout, [] { ZApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(ZApplication::exec(), 0);
}

ZTEST_MAIN(TestZApplication)
#include "tst_zapplication.moc"
