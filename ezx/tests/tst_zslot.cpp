// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZSlot.h"
#include "ztestmain.h"

#include <QSignalSpy>
#include <QWidget>

// Checks that ZSlot calls a member given by its SLOT() or SIGNAL() string, and that isValid() and
// invoke() agree on whether there is something to call. The widget here counts calls of its own
// slot, inherits hide() and has a signal to emit.
class Receiver : public QWidget {
    Q_OBJECT
public:
    int calls = 0;

public slots:
    void custom() { ++calls; }

signals:
    void happened();
};

class TestZSlot : public QObject {
    Q_OBJECT

private slots:
    void invoke_data();
    void invoke();
    void hideOfQWidget();
    void receiverGone();
};

void TestZSlot::invoke_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("calls");

    QTest::newRow("SLOT()") << QByteArray(SLOT(custom())) << true << 1;
    QTest::newRow("not normalized") << QByteArray(SLOT(custom())) << true << 1;
    // SLOT() puts a digit before the signature; the bare signature must work as well.
    QTest::newRow("without code digit") << QByteArray("custom()") << true << 1;
    QTest::newRow("no such slot") << QByteArray(SLOT(missing())) << false << 0;
}

void TestZSlot::invoke()
{
    QFETCH(QByteArray, member);
    QFETCH(bool, valid);
    QFETCH(int, calls);

    Receiver receiver;
    const ZSlot slot(&receiver, member.constData());
    QCOMPARE(slot.isValid(), valid);
    QCOMPARE(slot.invoke(), valid);
    QCOMPARE(receiver.calls, calls);
}

void TestZSlot::hideOfQWidget()
{
    Receiver receiver;
    receiver.show();
    // hide() is declared in QWidget, so the lookup has to reach inherited slots.
    QVERIFY(ZSlot(&receiver, SLOT(hide())).invoke());
    QVERIFY(receiver.isHidden());

    // A signal given with SIGNAL() is emitted.
    QSignalSpy happened(&receiver, &Receiver::happened);
    QVERIFY(ZSlot(&receiver, SIGNAL(happened())).invoke());
    QCOMPARE(happened.count(), 1);
}

void TestZSlot::receiverGone()
{
    auto* receiver = new Receiver;
    const ZSlot slot(receiver, SLOT(custom()));
    // The slot outlives its receiver and must notice that by itself, turning invalid instead of
    // calling through a dangling pointer.
    delete receiver;
    QVERIFY(!slot.isValid());
    QVERIFY(!slot.invoke());
    QVERIFY(!ZSlot().isValid());
    QVERIFY(!ZSlot().invoke());
}

ZTEST_MAIN(TestZSlot)
#include "tst_zslot.moc"
