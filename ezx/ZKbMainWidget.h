// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZMainWidget.h"

class ZSoftKey;

/// A keypad screen: a ZMainWidget whose soft keys answer the phone's soft-key
/// presses (Qt::Key_F1 left, Qt::Key_F2 right). A soft key with an action (a
/// menu, or an enabled clicked slot) takes its press; any other press reaches
/// keyPressEvent as usual.
class ZKbMainWidget : public ZMainWidget {
    Q_OBJECT
public:
    ZKbMainWidget(ZHeader::HEADER_TYPE type, QWidget* parent, const char* name, unsigned int flags);

    /// Makes softKey this screen's soft-key bar; the screen takes ownership.
    void setSoftKey(ZSoftKey* softKey);
    /// The screen's soft-key bar; with create, one is made when there is none.
    ZSoftKey* getSoftKey(bool create);

protected:
    bool event(QEvent* event) override;

private:
    ZSoftKey* softKeyBar = nullptr;
};
