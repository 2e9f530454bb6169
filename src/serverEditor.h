// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "showNotice.h"

#include <QObject>
#include <QString>

#include <functional>

class Catalog;
class ZLineEntry;
struct ScreenTexts;

/// The server list's Add server, Edit server and Delete server: the text
/// entry that a server's line is typed into (http:// to start with, or the
/// line as server.ini writes it), taken by Ok when the catalog's server list
/// takes it, with a notice else; Back leaves server.ini as it was.
class ServerEditor : public QObject {
    Q_OBJECT
public:
    /// How the editor gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;

    /// Edits catalog's server list in entry, with texts' notices.
    ServerEditor(ZLineEntry* entry, const Catalog& catalog, const ScreenTexts& texts, Notify notify,
                 QObject* parent);

    /// Opens the entry for the server at row (-1: one added).
    void open(int row);
    /// Closes the entry, server.ini as it was, telling nothing.
    void close();
    /// Deletes the server at row; closed() tells when it was.
    void remove(int row);

public slots:
    /// Ok: the typed line written, or its notice.
    void take();
    /// Back: the entry closed, server.ini as it was.
    void leave();

signals:
    /// The server list is to be shown again, its highlight on row (-1: none given).
    void closed(int row);

private:
    ZLineEntry* lineEntry;
    const Catalog& catalog;
    const ScreenTexts& texts;
    Notify notify;
    int editedRow = -1;
};
