// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "format/packageInfo.h"
#include "showNotice.h"

#include <QString>

#include <functional>
#include <optional>

class Catalog;
class InstalledPackages;
class PackageRemoval;
class ServerSession;
class iWidget;
struct ScreenTexts;

/// A package's page on the info screen, asking whether to install it: its
/// information in the interface's language, the version installed and the
/// line of the server's signature.
class PackagePrompt {
public:
    /// How the prompt gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;

    /// Shows the pages of catalog's packages on screen; language is read
    /// at each page, as it stands then.
    PackagePrompt(iWidget& screen, const Catalog& catalog, const InstalledPackages& installed,
                  const PackageRemoval& removal, const ServerSession& session,
                  const ScreenTexts& texts, const QString& language, Notify notify);

    /// Shows the package page of infoPath (in the cache), its menu offering
    /// to remove it from the favourites when favourite, and Remove when its
    /// record may be removed, and waits for the answer: the package's
    /// information when the user confirmed and it names a file, else
    /// nothing (the screen's removeAsked() tells whether Remove left it).
    std::optional<PackageInfo> ask(const QString& infoPath, bool favourite);

private:
    /// The page's line of the server's signature.
    QString signatureNote() const;

    iWidget& screen;
    const Catalog& catalog;
    const InstalledPackages& installed;
    const PackageRemoval& removal;
    const ServerSession& session;
    const ScreenTexts& texts;
    const QString& language;
    Notify notify;
};
