// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/command.h"
#include "engine/lifeline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The lifeline's owner is a forked child that starts and releases commands
// and is then killed with SIGKILL; this process, a subreaper, inherits what
// it left (the keeper, the commands and their helpers) and sees how each one ends.
class TestLifeline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void heldCommandsEndWithTheirOwner_data();
    void heldCommandsEndWithTheirOwner();
};

void TestLifeline::initTestCase()
{
    // The phone's emulator (qemu-user) refuses it: there the commands left
    // by the owner go to init, out of this test's sight.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        QSKIP("no child subreaper here");
}

// What an owner started: the ids of its commands in the order they started
// (for a command whose helper left its group, the helper's), and of the
// shells that started such helpers.
struct Started {
    std::vector<pid_t> commands;
    std::vector<pid_t> shells;
};

// The helper a command started with setsid, whose id the command wrote to file.
static pid_t helperOf(const QString& file)
{
    for (int tries = 0; tries < 10000; ++tries) {
        QFile written(file);
        if (written.open(QIODevice::ReadOnly)) {
            const QByteArray line = written.readAll();
            if (line.endsWith('\n'))
                return pid_t(line.trimmed().toInt());
        }
        usleep(1000);
    }
    return 0;
}

// Runs steps ('S' starts a command, 'H' one whose helper leaves its group
// with setsid, 'I' one that runs to its end, 'R' and a digit releases the
// command started that many-th, from 0) in a child killed afterwards.
static Started runOwner(const QByteArray& steps, const QString& scratch)
{
    const size_t commands = size_t(steps.count('S') + steps.count('H') + steps.count('I'));
    const size_t shells = size_t(steps.count('H'));
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t owner = fork();
    if (owner == 0) {
        close(ends[0]);
        std::vector<pid_t> started;
        std::vector<pid_t> helpers;
        for (int at = 0; at < steps.size(); ++at) {
            if (steps[at] == 'S' || steps[at] == 'I') {
                const auto command = startCommand(QStringLiteral("sleep 300"), {}, 0,
                                                  steps[at] == 'I' ? CommandLife::RunsToItsEnd
                                                                   : CommandLife::EndsWithBundor);
                started.push_back(command ? command->pid : 0);
            } else if (steps[at] == 'H') {
                const QString file = scratch + '/' + QString::number(at);
                const auto command =
                    startCommand(QStringLiteral("setsid sleep 300 & echo $! >%1; wait"), {file});
                helpers.push_back(command ? command->pid : 0);
                started.push_back(helperOf(file));
            } else {
                Lifeline::instance().release(started.at(size_t(steps[++at] - '0')));
            }
        }
        started.insert(started.end(), helpers.begin(), helpers.end());
        const ssize_t length = ssize_t(started.size() * sizeof(pid_t));
        if (write(ends[1], started.data(), size_t(length)) == length)
            raise(SIGKILL);
        _exit(1);
    }
    close(ends[1]);
    std::vector<pid_t> all(commands + shells);
    const ssize_t length = ssize_t(all.size() * sizeof(pid_t));
    const bool read = ::read(ends[0], all.data(), size_t(length)) == length;
    close(ends[0]);
    int status = 0;
    waitpid(owner, &status, 0);
    if (!read || !WIFSIGNALED(status))
        return {};
    return {{all.begin(), all.begin() + ptrdiff_t(commands)},
            {all.begin() + ptrdiff_t(commands), all.end()}};
}

void TestLifeline::heldCommandsEndWithTheirOwner_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QList<int>>("released");
    QTest::newRow("one held") << QByteArray("S") << QList<int>{};
    QTest::newRow("one released") << QByteArray("SR0") << QList<int>{0};
    QTest::newRow("released while another runs") << QByteArray("SSR0") << QList<int>{0};
    QTest::newRow("started after all were released") << QByteArray("SR0S") << QList<int>{0};
    QTest::newRow("released in turn, then one more") << QByteArray("SSR1R0S") << QList<int>{0, 1};
    QTest::newRow("three held") << QByteArray("SSS") << QList<int>{};
    // Its mark finds a helper that left the command's group.
    QTest::newRow("helper in a session of its own") << QByteArray("HS") << QList<int>{};
    // An installer is never held: it outlives its owner, as a released command does.
    QTest::newRow("run to its end") << QByteArray("SIS") << QList<int>{1};
}

void TestLifeline::heldCommandsEndWithTheirOwner()
{
    QFETCH(QByteArray, steps);
    QFETCH(QList<int>, released);
    QTemporaryDir scratch;
    const Started owned = runOwner(steps, scratch.path());
    const std::vector<pid_t>& started = owned.commands;
    QCOMPARE(started.size(), size_t(steps.count('S') + steps.count('H') + steps.count('I')));
    std::set<pid_t> held;
    for (size_t index = 0; index < started.size(); ++index) {
        QVERIFY(started[index] > 0);
        if (!released.contains(int(index)))
            held.insert(started[index]);
    }
    // The keeper ends once it has killed every held command: wait for the
    // held ones and for it, the one other process that was left.
    std::map<pid_t, int> ended;
    bool keeperEnded = false;
    const auto reap = [&] {
        int status = 0;
        for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
            if (std::find(started.begin(), started.end(), pid) != started.end())
                ended[pid] = status;
            else if (std::find(owned.shells.begin(), owned.shells.end(), pid) == owned.shells.end())
                keeperEnded = true;
        }
        return keeperEnded && std::all_of(held.begin(), held.end(),
                                          [&](pid_t pid) { return ended.count(pid) != 0; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(reap(), 10000);
    // A released command was left running: it ends by this signal, not the keeper's.
    for (const int index : released) {
        const pid_t pid = started[size_t(index)];
        if (!ended.count(pid)) {
            kill(pid, SIGTERM);
            waitpid(pid, &ended[pid], 0);
        }
    }
    for (const pid_t pid : started) {
        const int status = ended.at(pid);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), held.count(pid) ? SIGKILL : SIGTERM);
    }
}

QTEST_GUILESS_MAIN(TestLifeline)
#include "tst_lifeline.moc"
