// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/command.h"
#include "engine/lifeline.h"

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
// it left (the keeper and the commands) and sees how each one ends.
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

// Runs steps ('S' starts a command, 'R' and a digit releases the command
// started that many-th, from 0) in a child killed afterwards; the ids of the
// commands, in the order they started.
static std::vector<pid_t> runOwner(const QByteArray& steps)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t owner = fork();
    if (owner == 0) {
        close(ends[0]);
        std::vector<pid_t> started;
        for (int at = 0; at < steps.size(); ++at) {
            if (steps[at] == 'S') {
                const auto command = startCommand(QStringLiteral("sleep 300"), {});
                started.push_back(command ? command->pid : 0);
            } else {
                Lifeline::instance().release(started.at(size_t(steps[++at] - '0')));
            }
        }
        const ssize_t length = ssize_t(started.size() * sizeof(pid_t));
        if (write(ends[1], started.data(), size_t(length)) == length)
            raise(SIGKILL);
        _exit(1);
    }
    close(ends[1]);
    std::vector<pid_t> started(size_t(steps.count('S')));
    const ssize_t length = ssize_t(started.size() * sizeof(pid_t));
    const bool read = ::read(ends[0], started.data(), size_t(length)) == length;
    close(ends[0]);
    int status = 0;
    waitpid(owner, &status, 0);
    if (!read || !WIFSIGNALED(status))
        return {};
    return started;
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
}

void TestLifeline::heldCommandsEndWithTheirOwner()
{
    QFETCH(QByteArray, steps);
    QFETCH(QList<int>, released);
    const std::vector<pid_t> started = runOwner(steps);
    QCOMPARE(started.size(), size_t(steps.count('S')));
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
            if (std::find(started.begin(), started.end(), pid) == started.end())
                keeperEnded = true;
            else
                ended[pid] = status;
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
