// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Catalog;
class QPixmap;
class ServerSession;

/// The rows of the server list: each server of server.ini with its scheme's
/// icon, which carries the signed mark once the server was entered signed.
class ServerRows {
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists catalog's servers by append, marked as session saw them.
    void show(const Catalog& catalog, const ServerSession& session, const Append& append);
    bool isEmpty() const { return servers.isEmpty(); }
    /// The row of the server at url (ending with "/"); -1 when none.
    int row(const QString& url) const;
    /// A server's row icon: its scheme's, with the signed mark when enteredSigned.
    static QPixmap icon(const QString& line, bool enteredSigned);

private:
    QStringList servers;
};
