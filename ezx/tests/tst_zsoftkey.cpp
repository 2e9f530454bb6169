// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZSoftKey.h"
#include "ztestmain.h"

#include <QScreen>

class TestZSoftKey : public QObject {
    Q_OBJECT

private slots:
    void changedLabelsShowAsAWholePaint_data();
    void changedLabelsShowAsAWholePaint();
};

// A bar of the screen's width with these labels, in the bar's own bold font at pixelSize.
static void setUp(ZSoftKey& keys, const QString& left, const QString& right, int pixelSize)
{
    keys.resize(240, 28);
    QFont font = keys.font();
    font.setPixelSize(pixelSize);
    keys.setFont(font);
    keys.setText(ZSoftKey::LEFT, left);
    keys.setText(ZSoftKey::RIGHT, right);
}

// What the window shows, from its backing store: the sum of its partial repaints.
static QImage onScreen(const QWidget& widget)
{
    return widget.screen()
        ->grabWindow(widget.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestZSoftKey::changedLabelsShowAsAWholePaint_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("newLeft");
    QTest::addColumn<QString>("newRight");
    QTest::addColumn<int>("newPixelSize");
    const QString tooLong = QStringLiteral("A label far too long for half of the bar");
    QTest::newRow("right to Cancel") << "Options"
                                     << "Back"
                                     << "Options"
                                     << "Cancel" << 15;
    QTest::newRow("left alone") << "Options"
                                << "Quit"
                                << "Hide"
                                << "Quit" << 15;
    QTest::newRow("both") << "Options"
                          << "Quit"
                          << "Hide"
                          << "Cancel" << 15;
    QTest::newRow("shorter over longer") << "Downloads list"
                                         << "Quit"
                                         << "Ok"
                                         << "Quit" << 15;
    QTest::newRow("cut to its half") << "Options"
                                     << "Quit"
                                     << "Options" << tooLong << 15;
    // A label cut at one size is cut again at another.
    QTest::newRow("smaller font") << "Options" << tooLong << "Options" << tooLong << 11;
}

// Only a changed label is repainted: the bar must still show what a paint
// of the whole bar with the new labels shows.
void TestZSoftKey::changedLabelsShowAsAWholePaint()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, newLeft);
    QFETCH(QString, newRight);
    QFETCH(int, newPixelSize);
    ZSoftKey keys(QString(), nullptr, nullptr);
    setUp(keys, left, right, 15);
    keys.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keys));
    QTRY_COMPARE(onScreen(keys), keys.grab().toImage().convertToFormat(QImage::Format_RGB32));

    setUp(keys, newLeft, newRight, newPixelSize);
    ZSoftKey fresh(QString(), nullptr, nullptr);
    setUp(fresh, newLeft, newRight, newPixelSize);
    const QImage whole = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTRY_COMPARE(onScreen(keys), whole);
}

ZTEST_MAIN(TestZSoftKey)
#include "tst_zsoftkey.moc"
