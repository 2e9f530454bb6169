// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QPointer>

/// A receiver and a slot given by its signature (the SLOT() macro's text),
/// as menus and soft keys are connected on the phone.
class ZSlot {
public:
    ZSlot() = default;
    ZSlot(const QObject* receiver, const char* member);

    bool isValid() const;
    /// Calls the slot; false when the receiver is gone or has no such slot.
    bool invoke() const;

private:
    QPointer<QObject> receiver;
    QByteArray signature;
};
