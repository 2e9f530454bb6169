// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/listing.h"

#include <QTest>

class TestListing : public QObject {
    Q_OBJECT
private slots:
    void dotDotComponent_data();
    void dotDotComponent();
};

void TestListing::dotDotComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("alone") << ".." << true;
    QTest::newRow("first") << "../x" << true;
    QTest::newRow("last") << "x/.." << true;
    QTest::newRow("middle") << "a/../b" << true;
    QTest::newRow("leading slash") << "/.." << true;
    QTest::newRow("in a name") << "a..b" << false;
    QTest::newRow("three dots") << "..." << false;
    QTest::newRow("dot") << "./x" << false;
    QTest::newRow("prefix") << "..x/y" << false;
    QTest::newRow("empty") << "" << false;
}

void TestListing::dotDotComponent()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(hasDotDotComponent(name), refused);
}

QTEST_APPLESS_MAIN(TestListing)
#include "tst_listing.moc"
