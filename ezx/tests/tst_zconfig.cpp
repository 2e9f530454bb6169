// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZConfig.h"

#include <QTemporaryDir>
#include <QTest>

// Reads single entries through ZConfig from small texts written to a temporary file, from paths
// that cannot be read, and from the program's own files. Lookups pass a marker as the default, so
// an entry that is present but empty can be told from one that is missing. The rows of readEntry()
// share one file name, and the file is rewritten for each.
class TestZConfig : public QObject {
    Q_OBJECT

private slots:
    void readEntry_data();
    void readEntry();
    void unreadableFile_data();
    void unreadableFile();
    void shippedFiles_data();
    void shippedFiles();

private:
    QString write(const QByteArray& content);

    QTemporaryDir dir;
};

// What readEntry returns when it falls back; no file below contains it.
static const QString fallback = QStringLiteral("<fallback>");

// Truncation removes what the previous row wrote, and the file is closed on return, so the reader
// sees the complete content. A failure is fatal because QVERIFY cannot leave a function that
// returns a value.
QString TestZConfig::write(const QByteArray& content)
{
    const QString name = dir.filePath(QStringLiteral("test.cfg"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(name));
    return name;
}

void TestZConfig::readEntry_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString s = QStringLiteral("Setting");
    const QString k = QStringLiteral("WgetLine");

    QTest::newRow("plain") << QByteArray("[Setting]\nWgetLine=wget %1 %2\n") << s << k
                           << QStringLiteral("wget %1 %2");
    QTest::newRow("missing group") << QByteArray("[Other]\nWgetLine=x\n") << s << k << fallback;
    QTest::newRow("missing key") << QByteArray("[Setting]\nLanguage=ru\n") << s << k << fallback;
    QTest::newRow("empty file") << QByteArray() << s << k << fallback;
    // The key stands both before and after the wanted group, so a search that ignores either
    // boundary would return x or y.
    QTest::newRow("key in another group")
        << QByteArray("[Other]\nWgetLine=x\n[Setting]\nLanguage=ru\n[Last]\nWgetLine=y\n") << s << k
        << fallback;
    QTest::newRow("key before any group")
        << QByteArray("WgetLine=x\n[Setting]\n") << s << k << fallback;
    // An empty string is expected, not the marker: a key with nothing after its "=" counts as
    // present.
    QTest::newRow("empty value is not missing")
        << QByteArray("[Setting]\nWgetLine=\n") << s << k << QString("");
    // Only the first "=" separates key from value. The C++ literal's double backslash is one
    // backslash in the file, and it must come back unchanged, as must the quotes and the "#" and
    // ";" inside the value.
    QTest::newRow("value keeps = , ; quotes #")
        << QByteArray("[Setting]\nWgetLine=a=b, c; \"d e\" 'f' #g ;h \\n %3\n") << s << k
        << QStringLiteral("a=b, c; \"d e\" 'f' #g ;h \\n %3");
    // Blanks at both ends are dropped, but the two spaces inside "busybox  wget" must survive.
    QTest::newRow("blanks around key and value")
        << QByteArray("[Setting]\n \t WgetLine \t= \t busybox  wget -O %1 %2 \t \n") << s << k
        << QStringLiteral("busybox  wget -O %1 %2");
    QTest::newRow("Cyrillic") << QByteArray("[Language]\nQUIT=Выход из программы\n")
                              << QStringLiteral("Language") << QStringLiteral("QUIT")
                              << QString::fromUtf8("Выход из программы");
    QTest::newRow("CRLF") << QByteArray("[Setting]\r\nWgetLine=v\r\nLanguage=w\r\n") << s << k
                          << QStringLiteral("v");
    // With the byte order mark left in place the first line would not start with "[", and the
    // group would not be found.
    QTest::newRow("BOM before first header")
        << QByteArray("\xEF\xBB\xBF[Setting]\nWgetLine=v\n") << s << k << QStringLiteral("v");
    QTest::newRow("no newline at the end")
        << QByteArray("[Setting]\nWgetLine=v") << s << k << QStringLiteral("v");
    QTest::newRow("comment lines")
        << QByteArray("[Setting]\n#WgetLine=a\n;WgetLine=b\n  # WgetLine=c\n\t;WgetLine=d\n") << s
        << k << fallback;
    QTest::newRow("comment after the value line")
        << QByteArray("[Setting]\nWgetLine=v\n# WgetLine=no\n") << s << k << QStringLiteral("v");
    QTest::newRow("line without =")
        << QByteArray("[Setting]\nWgetLine\nLanguage=ru\n") << s << k << fallback;
    QTest::newRow("last one wins")
        << QByteArray("[Setting]\nWgetLine=one\nWgetLine=two\n") << s << k << QStringLiteral("two");
    // A group that is opened again continues the earlier one, so a reader must not stop at the end
    // of the first "[Setting]" section.
    QTest::newRow("group opened twice")
        << QByteArray("[Setting]\nLanguage=ru\n[Other]\nx=1\n[Setting]\nWgetLine=v\n") << s << k
        << QStringLiteral("v");
    QTest::newRow("key is case-sensitive")
        << QByteArray("[Setting]\nwgetline=v\n") << s << k << fallback;
    QTest::newRow("group is case-sensitive")
        << QByteArray("[setting]\nWgetLine=v\n") << s << k << fallback;

    // At 10240 bytes the value would expose a reader with a small line buffer. The first row
    // checks that it comes back whole, the second that the next line is still read as a line of
    // its own.
    const QByteArray longValue(10 * 1024, 'x');
    QTest::newRow("10 kB line") << "[Setting]\nWgetLine=" + longValue + "\nLanguage=ru\n"
                                << s << k << QString::fromLatin1(longValue);
    QTest::newRow("line after a 10 kB line")
        << "[Setting]\nLanguage=" + longValue + "\nWgetLine=v\n"
        << s << k << QStringLiteral("v");
}

void TestZConfig::readEntry()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY(dir.isValid());
    const ZConfig config(write(content), true);
    QCOMPARE(config.readEntry(group, key, fallback), expected);
}

void TestZConfig::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << dir.filePath(QStringLiteral("none.cfg"));
    // This path exists, unlike the row above, but has no content to read as a file; the result
    // must be the same.
    QTest::newRow("a directory") << dir.path();
}

void TestZConfig::unreadableFile()
{
    QFETCH(QString, name);
    const ZConfig config(name, true);
    QCOMPARE(config.readEntry(QStringLiteral("Setting"), QStringLiteral("WgetLine"), fallback),
             fallback);
    // Without a default the answer is an empty string. QCOMPARE treats null and empty strings as
    // equal, so this does not tell which of the two it is.
    QCOMPARE(config.readEntry(QStringLiteral("Setting"), QStringLiteral("WgetLine")), QString());
}

// The settings and language files that ship with the program.
void TestZConfig::shippedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString cfg = QStringLiteral("Bundor.cfg");
    const QString setting = QStringLiteral("Setting");
    QTest::newRow("WgetLine") << cfg << setting << QStringLiteral("WgetLine")
                              << QStringLiteral("busybox wget -O %1 %2");
    QTest::newRow("InstallerLine")
        << cfg << setting << QStringLiteral("InstallerLine")
        << QStringLiteral("/mmc/mmca1/.system/Dorvo/plugins/Installer/Installer -d %1");
    // The expected value is empty but not null, so it is compared exactly. A null one would ask
    // for a non-empty value instead.
    QTest::newRow("Language") << cfg << setting << QStringLiteral("Language") << QString("");

    // A misspelt key would silently show the English text; a null expected
    // value means "present and not empty".
    const QString keys = QStringLiteral(
        "CLEAR_CACHE GPRS_SWITCH ON OFF ABOUT QUIT OPTIONS SCREENS CANCEL CLOSE CHOISE_SERVER "
        "SERVER_LIST_EMPTY GPRS_CONNECTING GPRS_CONNECTED GPRS_CONNECT_FALSE GET_PACK_LIST SUCESS "
        "LIST_ERROR INFO_GET START_INSTALL PACK_ERROR INFO_ERROR DOWNLOAD_PACK DOWNLOAD_CANCEL "
        "CLEARING_CACHE DESCRIPTION VERSION SIZE LANGUAGE INSTALL_NOW");
    // Each key gets a row named after it, so a failure says which translation is missing.
    for (const QString& key : keys.split(u' '))
        QTest::newRow(qPrintable(key))
            << QStringLiteral("lang/ru.lng") << QStringLiteral("Language") << key << QString();
}

void TestZConfig::shippedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // QFINDTESTDATA gives an empty string when it finds nothing. Checking that first keeps a
    // missing file from looking like a missing key.
    const QString path = QFINDTESTDATA(QStringLiteral("../../") + file);
    QVERIFY2(!path.isEmpty(), qPrintable(file));
    const QString value = ZConfig(path, true).readEntry(group, key, fallback);
    if (expected.isNull()) {
        // The marker here means that the key is absent; the next check catches a key that is there
        // without any text.
        QVERIFY(value != fallback);
        QVERIFY(!value.isEmpty());
    } else {
        QCOMPARE(value, expected);
    }
}

QTEST_APPLESS_MAIN(TestZConfig)
#include "tst_zconfig.moc"
