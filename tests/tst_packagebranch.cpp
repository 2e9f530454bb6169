// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"
#include "ZListBox.h"
#include "ZScreen.h"
#include "ZSoftKey.h"
#include "bundortestmain.h"
#include "iWidget.h"
#include "mainWidget.h"
#include "testFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

// The notices of the package branch in the order they reach the screen, which
// a remote dump cannot show: each but the last is replaced before the program
// is idle again. They are taken from the info area's paints.
class TestPackageBranch : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the rows; the window it builds is shared by all of them, so a
    // row must reset whatever it depends on.
    void initTestCase();
    void notices_data();
    void notices();

protected:
    // Records the info area's notices and answers the page. It is installed on both widgets and
    // tells them apart by the watched pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString shownNotice() const;

    QTemporaryDir serverDir;
    mainWidget* window = nullptr;
    ZAppInfoArea* infoArea = nullptr;
    iWidget* page = nullptr;
    // Notices of the current row in paint order, with repeats in a row stored once. notices()
    // clears it before each selection.
    QStringList painted;
    // What eventFilter does when the page shows: "ok" presses the right key, another non-empty
    // text activates item 1 of the left key's menu, and empty leaves the page unanswered.
    QString pageAnswer;
};

// Serves twice: these files are copied into the program folder, and shownNotice() compares against
// the same copies to turn a picture back into a name.
static const QStringList icons{QStringLiteral("open_with.png"), QStringLiteral("warning.png"),
                               QStringLiteral("error.png")};

// InstallerLine copies the package to this path, so the file's existence shows whether the
// installer command ran.
static QString installedCopy()
{
    return testProgramDir() + QStringLiteral("installed");
}

void TestPackageBranch::initTestCase()
{
    const QString program = testProgramDir();
    QVERIFY(QDir().mkpath(program + QStringLiteral("res/img")));
    for (const QString& icon : icons)
        QVERIFY(QFile::copy(QStringLiteral(BUNDOR_SOURCE_DIR "/res/img/") + icon,
                            program + QStringLiteral("res/img/") + icon));
    // The server is a local folder, fetched from with cp.
    QVERIFY(writeFile(program + QStringLiteral("Bundor.cfg"),
                      "[Setting]\nWgetLine = cp %2 %1 2>/dev/null\nInstallerLine = cp %1 " +
                          installedCopy().toUtf8() + "\nLanguage = en\n"));
    const QString root = serverDir.path() + QLatin1Char('/');
    QVERIFY(writeFile(root + QStringLiteral("E2.list"), "game\nbroken\nnoinfo\nescape\n"));
    QVERIFY(writeFile(root + QStringLiteral("game/i.nfo"), "E2=game.mpkg\n"));
    QVERIFY(writeFile(root + QStringLiteral("game/game.mpkg"), "package\n"));
    QVERIFY(writeFile(root + QStringLiteral("broken/i.nfo"), "E2=missing.mpkg\n"));
    QVERIFY(writeFile(root + QStringLiteral("escape/i.nfo"), "E2=../game/game.mpkg\n"));

    window = new mainWidget();
    window->show();
    infoArea = window->findChild<ZAppInfoArea*>();
    QVERIFY(infoArea);
    infoArea->installEventFilter(this);
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* screen = qobject_cast<iWidget*>(widget))
            page = screen;
    QVERIFY(page);
    page->installEventFilter(this);
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));

    server = root;
    window->setDir(QString());
    // The listing comes from the event loop: its rows once it has.
    const ZListBox* list = window->findChild<ZListBox*>();
    QTRY_COMPARE(list->count(), 5);
}

bool TestPackageBranch::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the widget handles its paint, so the entries read here are the ones
    // about to be drawn.
    if (watched == infoArea && event->type() == QEvent::Paint) {
        const QString notice = shownNotice();
        // One notice may be painted several times; only a change from the last recorded one
        // counts. An empty result means the path text is showing and is left out.
        if (!notice.isEmpty() && (painted.isEmpty() || painted.last() != notice))
            painted += notice;
    } else if (watched == page && event->type() == QEvent::Show && !pageAnswer.isEmpty()) {
        // Answered from the page's own wait, as the user would.
        QTimer::singleShot(0, page, [this] {
            ZSoftKey* keys = page->getSoftKey(false);
            if (pageAnswer == QLatin1String("ok"))
                keys->press(ZSoftKey::RIGHT);
            else
                keys->optMenu(ZSoftKey::LEFT)->activateItem(1);
        });
    }
    // Returning false passes the event on, so the info area still paints and the page still shows.
    return false;
}

// "icon text" of the notice in area 1; empty while it holds the path text.
QString TestPackageBranch::shownNotice() const
{
    QString notice;
    for (const ZAppInfoArea::Entry& entry : infoArea->entries(1)) {
        // One path entry makes the whole area count as path text, whatever was gathered before it.
        if (entry.id == QLatin1String("path"))
            return QString();
        if (!entry.isIcon) {
            notice += entry.text;
            continue;
        }
        // Both through a pixmap, so that both are converted alike.
        const QImage shown = entry.icon.toImage();
        // A picture that matches none of the names adds nothing, so the notice lacks its icon
        // prefix and the comparison in notices() fails.
        for (const QString& icon : icons)
            if (shown == QPixmap(testProgramDir() + QStringLiteral("res/img/") + icon).toImage())
                notice += icon + QLatin1Char(' ');
    }
    return notice;
}

void TestPackageBranch::notices_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("installed");
    const QString getting = QStringLiteral("open_with.png Getting package's info");
    const QString success = QStringLiteral("warning.png Sucess");
    const QString downloading = QStringLiteral("open_with.png Downloading the package..");
    const QString packageError = QStringLiteral("error.png Error of getting package");
    QTest::newRow("confirmed") << 1 << "ok"
                               << QStringList{getting, success, downloading,
                                              "warning.png Start installing package",
                                              "warning.png Installed"}
                               << true;
    // The information is fetched as in the confirmed row; only the answer differs, so the list
    // breaks off before the download notice.
    QTest::newRow("cancelled") << 1 << "cancel"
                               << QStringList{getting, success, "warning.png Cancel of downloading"}
                               << false;
    QTest::newRow("no package file")
        << 2 << "ok" << QStringList{getting, success, downloading, packageError} << false;
    // The answer is empty because the branch ends with an error before there is a question to
    // answer.
    QTest::newRow("no information file")
        << 3 << "" << QStringList{getting, success, "error.png Error of getting information"}
        << false;
    QTest::newRow("parent folder in the file name")
        << 4 << "ok" << QStringList{getting, success, downloading, packageError} << false;
}

void TestPackageBranch::notices()
{
    QFETCH(int, entry);
    QFETCH(QString, answer);
    QFETCH(QStringList, notices);
    QFETCH(bool, installed);
    pageAnswer = answer;
    QFile::remove(installedCopy());
    painted.clear();
    window->selected(entry);
    QTRY_COMPARE(painted, notices);
    QTRY_COMPARE(QFile::exists(installedCopy()), installed);
}

BUNDOR_TEST_MAIN(TestPackageBranch)
#include "tst_packagebranch.moc"
