// SPDX-License-Identifier: GPL-2.0-or-later
#include "SETUP_API.h"

#include <QTest>

// Checks how a two-letter language code is chosen from LC_ALL, LC_MESSAGES and LANG. Each row
// gives the three values and the expected code, and the test sets or unsets all three variables
// before the call, so neither the caller's environment nor an earlier row affects the result.
class TestSetupApi : public QObject {
    Q_OBJECT

private slots:
    void getLanguage_data();
    void getLanguage();
};

// A null value leaves the variable unset.
void TestSetupApi::getLanguage_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("expected");

    const QByteArray unset;
    QTest::newRow("none set") << unset << unset << unset << "en";
    QTest::newRow("all empty") << QByteArray("") << QByteArray("") << QByteArray("") << "en";
    QTest::newRow("LANG full locale") << unset << unset << QByteArray("ru_RU.UTF-8") << "ru";
    QTest::newRow("LANG bare language") << unset << unset << QByteArray("de") << "de";
    QTest::newRow("territory") << unset << unset << QByteArray("pt_BR") << "pt";
    QTest::newRow("codeset only") << unset << unset << QByteArray("fr.UTF-8") << "fr";
    QTest::newRow("modifier") << unset << unset << QByteArray("sr@latin") << "sr";
    QTest::newRow("upper case") << unset << unset << QByteArray("RU_RU") << "ru";
    // The code is the first two letters as they stand, so "ast_ES" must give "as".
    QTest::newRow("three letters cut to two") << unset << unset << QByteArray("ast_ES") << "as";
    QTest::newRow("C") << unset << unset << QByteArray("C") << "en";
    QTest::newRow("C.UTF-8") << unset << unset << QByteArray("C.UTF-8") << "en";
    QTest::newRow("POSIX") << unset << unset << QByteArray("POSIX") << "en";
    QTest::newRow("LC_ALL wins") << QByteArray("uk_UA.UTF-8") << QByteArray("de_DE")
                                 << QByteArray("ru_RU") << "uk";
    QTest::newRow("LC_MESSAGES before LANG")
        << unset << QByteArray("de_DE") << QByteArray("ru_RU") << "de";
    QTest::newRow("empty LC_ALL is skipped")
        << QByteArray("") << QByteArray("de_DE") << QByteArray("ru_RU") << "de";
    // The first non-empty variable decides even when it is "C": LANG is not consulted.
    QTest::newRow("first non-empty is C")
        << QByteArray("C") << unset << QByteArray("ru_RU") << "en";
}

void TestSetupApi::getLanguage()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(QString, expected);

    const std::pair<const char*, QByteArray> vars[] = {
        {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
    for (const auto& [name, value] : vars) {
        // The test is isNull(), not isEmpty(): an empty value must really be set, or the rows
        // about empty variables would repeat the unset ones.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // No row expects this text, so a call that leaves the string untouched fails, even where "en"
    // is expected.
    QString language = QStringLiteral("previous");
    SETUP_API::getLanguage(language);
    QCOMPARE(language, expected);
}

QTEST_APPLESS_MAIN(TestSetupApi)
#include "tst_setupapi.moc"
