// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "mainWidget.h"
#include "testFiles.h"

#include "ZOptionsMenu.h"
#include "ZSoftKey.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

// Settings and interface texts as the window shows them after start.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds init by its name and runs it before each test function and before each data
    // row, so it must stay a private slot.
    void init();
    void defaultsWithoutFiles();
    void languageOnlyKeepsCommandDefaults();
    void otherGroupsIgnored();
    // A slot whose name ends in _data fills the table for the slot of the same name without that
    // ending, which then runs once per row.
    void unusableTemplatesRefused_data();
    void unusableTemplatesRefused();
    void counts_data();
    void counts();
    void texts_data();
    void texts();
    void shippedRussian();
    void desktopLanguageWhenUnset();
    void menuEntriesShownWhole_data();
    void menuEntriesShownWhole();

private:
    // The name is relative to the test's program directory. The QVERIFY inside leaves only this
    // helper when it fails: the test is marked as failed, but its remaining lines still run.
    static void write(const QString& name, const QByteArray& content);
    // Gives the left key's menu entries in order, then the left and the right key label. Tests
    // that index into the list depend on this: the labels are the last two items.
    static QStringList menuTexts(mainWidget& window);
};

// Gives every test and row the same start: no settings file, an empty lang folder and an English
// desktop. The tests change both files and environment and leave them so, relying on this to reset
// them.
void TestSettings::init()
{
    QDir(testProgramDir()).removeRecursively();
    QDir().mkpath(testProgramDir() + QStringLiteral("lang"));
    // LC_ALL and LC_MESSAGES take precedence over LANG by the usual locale rules, so they are
    // cleared; otherwise the settings of the machine running the tests could decide the language.
    qputenv("LANG", "en_GB.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
}

void TestSettings::write(const QString& name, const QByteArray& content)
{
    QVERIFY(writeFile(testProgramDir() + name, content));
}

QStringList TestSettings::menuTexts(mainWidget& window)
{
    QStringList texts;
    // A separator is written as "-" to keep its place in the list, so that positions match the
    // menu's own.
    ZSoftKey* keys = window.getSoftKey(false);
    for (const ZOptionsMenu::Entry& entry : keys->optMenu(ZSoftKey::LEFT)->entries())
        texts << (entry.separator ? QStringLiteral("-") : entry.text);
    return texts << keys->text(ZSoftKey::LEFT) << keys->text(ZSoftKey::RIGHT);
}

void TestSettings::defaultsWithoutFiles()
{
    // init has just made this folder; here even the folder is gone, so the window has to start
    // from its built-in texts and commands alone.
    QDir(testProgramDir() + QStringLiteral("lang")).removeRecursively();
    mainWidget window;
    // wget is a global that holds the fetch command template once a window has been constructed,
    // so it is read after the window and not before.
    QCOMPARE(wget, QStringLiteral("busybox wget -O %1 %2"));
    QCOMPARE(menuTexts(window), (QStringList{"Clear cache",
                                             "GPRS switch on",
                                             "Find",
                                             "Refresh",
                                             "Updates",
                                             "What's new",
                                             "Update all",
                                             "Downloads",
                                             "Installed",
                                             "Favourites",
                                             "Add to favourites",
                                             "Remove from favourites",
                                             "Forget server key",
                                             "Add server",
                                             "Edit server",
                                             "Delete server",
                                             "-",
                                             "About",
                                             "Quit",
                                             "Options",
                                             "Quit"}));
    QCOMPARE(window.mainWidgetTitle(), QStringLiteral("Bundor 0.3b"));
}

void TestSettings::languageOnlyKeepsCommandDefaults()
{
    // The settings file has the right group but no WgetLine, which must leave the default command
    // in place and not an empty one. The language file likewise sets ABOUT alone.
    write(QStringLiteral("Bundor.cfg"), "[Setting]\nLanguage=xx\n");
    write(QStringLiteral("lang/xx.lng"), "[Language]\nABOUT=Uber\n");
    mainWidget window;
    QCOMPARE(wget, QStringLiteral("busybox wget -O %1 %2"));
    // Position 17 is the About entry: sixteen entries and the separator at 16 come before it.
    QCOMPARE(menuTexts(window).at(17), QStringLiteral("Uber"));
}

void TestSettings::otherGroupsIgnored()
{
    // Both files hold keys that would count in their proper group, [Setting] or [Language], and
    // must have no effect under [Other]. en.lng is the file to try because init sets an English
    // desktop and no Language is given.
    write(QStringLiteral("Bundor.cfg"), "[Other]\nWgetLine=curl -o %1 %2\n");
    write(QStringLiteral("lang/en.lng"), "[Other]\nQUIT=Exit\n");
    mainWidget window;
    QCOMPARE(wget, QStringLiteral("busybox wget -O %1 %2"));
    // The last item is the right key's label, which would read "Exit" if the key had been taken
    // from the wrong group.
    QCOMPARE(menuTexts(window).last(), QStringLiteral("Quit"));
}

void TestSettings::unusableTemplatesRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fetch");
    QTest::addColumn<QString>("installer");
    // refused names the settings key the warning must mention and reason a part of its text; both
    // are null in rows whose template is accepted.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("reason");
    // These two are the built-in templates. A row expects them for the key it does not set, and
    // also for a key whose template is refused.
    const QString fetch = QStringLiteral("busybox wget -O %1 %2");
    const QString installer =
        QStringLiteral("/mmc/mmca1/.system/Dorvo/plugins/Installer/Installer -d %1");
    const QString quotes = QStringLiteral("do not close");
    QTest::newRow("quoted fetch") << QByteArray("[Setting]\nWgetLine=wget -O '%1' \"%2\"\n")
                                  << "wget -O '%1' \"%2\"" << installer << QString() << QString();
    // The quote opened before %1 has no partner, so the whole line is dropped for the default; the
    // installer's template is not affected by it.
    QTest::newRow("fetch quote open") << QByteArray("[Setting]\nWgetLine=wget -O '%1 %2\n") << fetch
                                      << installer << "WgetLine" << quotes;
    QTest::newRow("quoted installer") << QByteArray("[Setting]\nInstallerLine=install \"%1\"\n")
                                      << fetch << "install \"%1\"" << QString() << QString();
    QTest::newRow("installer quote open") << QByteArray("[Setting]\nInstallerLine=install \"%1\n")
                                          << fetch << installer << "InstallerLine" << quotes;
    // A second shell is no reason to refuse a template: the values it
    // reads again hold plain text only.
    QTest::newRow("fetch through sh -c")
        << QByteArray("[Setting]\nWgetLine=sh -c \"busybox wget -q -O %1 %2\"\n")
        << "sh -c \"busybox wget -q -O %1 %2\"" << installer << QString() << QString();
    QTest::newRow("installer through sh -c")
        << QByteArray("[Setting]\nInstallerLine=sh -c 'echo installing %1'\n") << fetch
        << "sh -c 'echo installing %1'" << QString() << QString();
    // The inner shell gets the two values as its $1 and $2, with the word sh before them as its
    // $0. The single quotes keep the outer shell from expanding $1 and $2 itself.
    QTest::newRow("values as arguments of sh -c")
        << QByteArray("[Setting]\nWgetLine=sh -c 'wget -O \"$1\" \"$2\"' sh %1 %2\n")
        << "sh -c 'wget -O \"$1\" \"$2\"' sh %1 %2" << installer << QString() << QString();
}

void TestSettings::unusableTemplatesRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    write(QStringLiteral("Bundor.cfg"), file);
    // The message has to be announced before the window is constructed, since that is when the
    // settings are read. Qt Test also fails the test if an announced message never comes, so this
    // demands the warning as well as hiding it.
    if (!refused.isEmpty())
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Bundor.cfg: ") + refused +
                                                QStringLiteral(": .*") + reason +
                                                QStringLiteral(".*using the default")));
    mainWidget window;
    // QTEST compares with the named column of the current row, which is why fetch and installer
    // are not fetched above.
    QTEST(wget, "fetch");
    QTEST(programSettings.installerLine, "installer");
}

// The count settings as Bundor.cfg gives them: a decimal integer from 0 up,
// or the default.
void TestSettings::counts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("stallSeconds");
    QTest::addColumn<qint64>("maxPackageBytes");
    QTest::addColumn<bool>("requireSigned");
    QTest::addColumn<qint64>("cacheBytes");
    // The file gives sizes in MiB while the settings hold bytes: 64 in the file becomes 67108864.
    // The qint64 keeps the products from being computed as int.
    const qint64 mib = qint64(1) << 20;
    QTest::newRow("defaults") << QByteArray("[Setting]\n") << 60 << 64 * mib << false << 8 * mib;
    QTest::newRow("set") << QByteArray("[Setting]\nStallSeconds = 5\nMaxPackageMiB = 3\n"
                                       "RequireSigned = 1\nCacheMiB = 2\n")
                         << 5 << 3 * mib << true << 2 * mib;
    // Zero is a value of its own and must come through as 0, not be mistaken for a missing setting
    // and replaced by the default.
    QTest::newRow("zero") << QByteArray(
                                 "[Setting]\nStallSeconds = 0\nMaxPackageMiB = 0\nCacheMiB = 0\n")
                          << 0 << qint64(0) << false << qint64(0);
    // 3000000000 is above 2147483647, the largest 32-bit int. Such a count gives the default, not
    // a wrapped or clipped number, though its product in bytes would still fit a qint64.
    QTest::newRow("beyond a MiB count that fits")
        << QByteArray("[Setting]\nMaxPackageMiB = 3000000000\nCacheMiB = 3000000000\n") << 60
        << 64 * mib << false << 8 * mib;
    // Each key is judged by itself, and each value here falls back to its own default: a sign, a
    // fraction or a word is not read as far as it goes, so 1.5 does not become 1.
    QTest::newRow("negative, fractional, words")
        << QByteArray("[Setting]\nStallSeconds = -1\nMaxPackageMiB = 1.5\nRequireSigned = yes\n"
                      "CacheMiB = -2\n")
        << 60 << 64 * mib << false << 8 * mib;
}

void TestSettings::counts()
{
    QFETCH(QByteArray, file);
    write(QStringLiteral("Bundor.cfg"), file);
    mainWidget window;
    QTEST(programSettings.stallSeconds, "stallSeconds");
    QTEST(programSettings.maxPackageBytes, "maxPackageBytes");
    QTEST(programSettings.requireSigned, "requireSigned");
    QTEST(programSettings.cacheBytes, "cacheBytes");
}

void TestSettings::texts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shown");
    // One key serves two places: QUIT changes both the menu entry and the right key's label.
    // Everything the file leaves out stays English.
    QTest::newRow("only QUIT") << QByteArray("[Language]\nQUIT=Exit\n")
                               << QStringList{"Clear cache",
                                              "GPRS switch on",
                                              "Find",
                                              "Refresh",
                                              "Updates",
                                              "What's new",
                                              "Update all",
                                              "Downloads",
                                              "Installed",
                                              "Favourites",
                                              "Add to favourites",
                                              "Remove from favourites",
                                              "Forget server key",
                                              "Add server",
                                              "Edit server",
                                              "Delete server",
                                              "-",
                                              "About",
                                              "Exit",
                                              "Options",
                                              "Exit"};
    // The data-link entry is put together from two texts, GPRS_SWITCH and ON, giving "Link up".
    // Keys are case-sensitive, so the lower-case quit leaves "Quit" as it was.
    QTest::newRow("exact keys") << QByteArray("[Language]\nGPRS_SWITCH=Link\nON=up\nquit=no\n")
                                << QStringList{"Clear cache",
                                               "Link up",
                                               "Find",
                                               "Refresh",
                                               "Updates",
                                               "What's new",
                                               "Update all",
                                               "Downloads",
                                               "Installed",
                                               "Favourites",
                                               "Add to favourites",
                                               "Remove from favourites",
                                               "Forget server key",
                                               "Add server",
                                               "Edit server",
                                               "Delete server",
                                               "-",
                                               "About",
                                               "Quit",
                                               "Options",
                                               "Quit"};
}

void TestSettings::texts()
{
    QFETCH(QByteArray, file);
    // The Language value is the language file's base name, so "test" leads to lang/test.lng.
    write(QStringLiteral("Bundor.cfg"), "[Setting]\nLanguage=test\n");
    write(QStringLiteral("lang/test.lng"), file);
    mainWidget window;
    QFETCH(QStringList, shown);
    QCOMPARE(menuTexts(window), shown);
}

void TestSettings::shippedRussian()
{
    // QFile::copy does not overwrite a file that is there, so this relies on init having emptied
    // the folder.
    QVERIFY(QFile::copy(QStringLiteral(BUNDOR_SOURCE_DIR "/lang/ru.lng"),
                        testProgramDir() + QStringLiteral("lang/ru.lng")));
    write(QStringLiteral("Bundor.cfg"), "[Setting]\nLanguage=ru\n");
    mainWidget window;
    const QStringList texts = menuTexts(window);
    // Nineteen menu items, the separator among them, and two key labels.
    QCOMPARE(texts.size(), 21);
    // A text absent from ru.lng would show its English default and so have no Cyrillic letter,
    // which makes this a check that the shipped file is complete for the menu.
    for (const QString& text : texts)
        if (text != QLatin1String("-"))
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))),
                     qPrintable(text));
    // This text is in no menu, so it is checked directly against its English default, spelled as
    // the program spells it.
    QVERIFY(!lang_choise_server.isEmpty() && lang_choise_server != QLatin1String("Choise server"));
}

void TestSettings::desktopLanguageWhenUnset()
{
    // Without a Bundor.cfg there is no Language setting, so de_DE.UTF-8 must lead to lang/de.lng.
    // LANG has to be set before the window is constructed.
    write(QStringLiteral("lang/de.lng"), "[Language]\nQUIT=Beenden\n");
    qputenv("LANG", "de_DE.UTF-8");
    mainWidget window;
    QCOMPARE(menuTexts(window).last(), QStringLiteral("Beenden"));
}

void TestSettings::menuEntriesShownWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Russian") << QStringLiteral("ru");
}

// Looks through all widgets of the application, whether or not they are visible or have a parent.
// The widgets keep their owners; the pointers last only as long as the window that holds them.
static QList<ZOptionsMenu*> menusNow()
{
    QList<ZOptionsMenu*> menus;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* menu = qobject_cast<ZOptionsMenu*>(widget))
            menus << menu;
    return menus;
}

// Every menu of the program, the main window's, the Downloads list's and the
// info screen's, with
// both texts of the data-link entry.
void TestSettings::menuEntriesShownWhole()
{
    QFETCH(QString, language);
    // Remove is there only with a RemoveLine.
    write(QStringLiteral("Bundor.cfg"),
          "[Setting]\nRemoveLine=rm %1\nLanguage=" + language.toUtf8() + '\n');
    QVERIFY(QFile::copy(QStringLiteral(BUNDOR_SOURCE_DIR "/lang/ru.lng"),
                        testProgramDir() + QStringLiteral("lang/ru.lng")));
    // Taken before the window exists, so that only menus the window brings with it are tested
    // below.
    const QList<ZOptionsMenu*> before = menusNow();
    mainWidget window;
    window.show();
    QList<ZOptionsMenu*> menus;
    for (ZOptionsMenu* menu : menusNow())
        if (!before.contains(menu))
            menus << menu;
    // An exact count, so that a menu added to the program or no longer found makes the test fail
    // instead of passing unchecked.
    QCOMPARE(menus.size(), 3);
    // The pass without the link must come first: connected() switches the window over and nothing
    // here switches it back.
    for (bool linkUp : {false, true}) {
        if (linkUp)
            window.connected();
        for (ZOptionsMenu* menu : menus) {
            // Each menu is opened over the window before its shown texts are read, and closed
            // before the next one opens. A text shortened to fit would differ from the entry's own
            // and fail.
            menu->popup(&window);
            for (const ZOptionsMenu::Entry& entry : menu->entries())
                if (!entry.separator)
                    QCOMPARE(menu->shownText(entry.id), entry.text);
            menu->close();
        }
    }
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc output is included below, after
// the class.
BUNDOR_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
