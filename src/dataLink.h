// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "showNotice.h"

#include <QObject>
#include <QString>

#include <functional>

class ZDataSessionManager;

/// The packet-data link the menu's Link entry opens and closes, with its
/// notices; the entry's text says what choosing it will do.
class DataLink : public QObject {
    Q_OBJECT
public:
    /// How the link gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;

    DataLink(Notify notify, QObject* parent);
    ~DataLink() override;

    bool isUp() const { return up; }
    /// The Link entry's text: "on" while down, "off" while up.
    QString itemText() const;

public slots:
    /// Opens the link when down, closes it when up.
    void toggle();
    /// The link is up, as the phone tells it.
    void connected();

signals:
    /// The link went up or down: the entry's text changed.
    void changed();

private:
    Notify notify;
    ZDataSessionManager* manager;
    bool up = false;
    int linkId = -1;
};
