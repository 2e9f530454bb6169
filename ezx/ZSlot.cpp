// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZSlot.h"

#include <QMetaMethod>
#include <QMetaObject>

// Keeps a guarded receiver and a normalized signature, and looks the method up afresh on each
// call, so a deleted receiver or an unknown slot yields false.
ZSlot::ZSlot(const QObject* target, const char* member) : receiver(const_cast<QObject*>(target))
{
    if (!member)
        return;
    // SLOT() and SIGNAL() put a code digit before the signature.
    if (*member == '1' || *member == '2')
        ++member;
    signature = QMetaObject::normalizedSignature(member);
}

bool ZSlot::isValid() const
{
    return receiver && receiver->metaObject()->indexOfMethod(signature.constData()) >= 0;
}

bool ZSlot::invoke() const
{
    if (!receiver)
        return false;
    const QMetaObject* meta = receiver->metaObject();
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    // The slot runs before this returns and gets no arguments.
    return meta->method(index).invoke(receiver.data(), Qt::DirectConnection);
}
