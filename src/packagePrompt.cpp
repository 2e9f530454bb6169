// SPDX-License-Identifier: GPL-2.0-or-later
#include "packagePrompt.h"

#include "engine/catalog.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageInfoPage.h"
#include "engine/packageRemoval.h"
#include "engine/serverSession.h"
#include "engine/textHelpers.h"
#include "format/richText.h"
#include "iWidget.h"
#include "screenTexts.h"

#include <QLabel>
#include <QtDebug>

// Shows a package's page, waits for the user's answer and returns the package only when it was
// confirmed and names a file. ask() gathers the page from the catalog, the installed record and
// signatureNote(), and sets up the screen before showing it. An empty result covers cancelling,
// asking for removal and a page without a file; the caller tells removal apart through the
// screen's removeAsked().
PackagePrompt::PackagePrompt(iWidget& infoScreen, const Catalog& packages,
                             const InstalledPackages& installedPackages,
                             const PackageRemoval& packageRemoval,
                             const ServerSession& serverSession, const ScreenTexts& screenTexts,
                             const QString& interfaceLanguage, Notify notice)
    : screen(infoScreen), catalog(packages), installed(installedPackages), removal(packageRemoval),
      session(serverSession), texts(screenTexts), language(interfaceLanguage),
      notify(std::move(notice))
{
}

std::optional<PackageInfo> PackagePrompt::ask(const QString& infoPath, bool favourite)
{
    qDebug("0");
    const PackageInfo package = catalog.info(directoryPart(infoPath), language);
    qDebug("3");
    std::optional<QString> installedVersion;
    const auto record = installed.find(server, directoryPart(infoPath));
    if (record)
        installedVersion = record->version;
    // mayRemove() is consulted only when a record was found, since there is nothing to pass it
    // otherwise.
    screen.setRemovable(record && removal.mayRemove(*record));
    screen.pageLabel->setFont(iWidget::pageFont(13));
    // packagePage() tames each value; this pass holds the page's own limits
    // (length, table cells) across all of them.
    const PageLabels labels{lang_des, texts.changes,   lang_size, lang_ver, texts.installedVersion,
                            lang_lng, lang_install_now};
    screen.pageLabel->setText(
        tameRichText(packagePage(package, labels, installedVersion, signatureNote())));
    screen.pageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    screen.setFavourite(favourite);
    // The labels, font and buttons must be set by now, as the user's answer is what this call
    // returns.
    const bool confirmed = screen.Show(package.screenshotCount(), infoPath);
    if (confirmed) {
        qDebug("4");
        // Ok on a package that names no file: nothing to fetch.
        if (package.packageFile().isEmpty()) {
            notify(lang_pack_error, Notice::Failed);
            return std::nullopt;
        }
        notify(lang_download, Notice::Working);
        return package;
    }
    // A request to remove also comes back unconfirmed, but it is no cancelled download, so it gets
    // no such notice.
    if (!screen.removeAsked())
        notify(lang_down_cancel, Notice::Brief);
    return std::nullopt;
}

// Chooses the line about the server's signature: signed, with the repository's name if it has one;
// nothing when no key is trusted at all; otherwise unsigned, with the key to add when its id is
// known.
QString PackagePrompt::signatureNote() const
{
    if (session.isSigned()) {
        const QString& repository = session.signedRepository();
        // Escaped because the note becomes part of a rich text page, where a "<" in the name would
        // start a tag.
        return repository.isEmpty()
                   ? texts.signedServer
                   : texts.signedServer + QStringLiteral(": ") + repository.toHtmlEscaped();
    }
    if (!session.trustsAnyKey())
        return QString();
    // Signed by a key not in keys/: what to do about it, in a few words.
    const QString& keyId = session.signingKeyId();
    // The id is put into the text first and the whole is escaped after, so markup in either part
    // shows as plain characters.
    return keyId.isEmpty() ? texts.unsignedServer
                           : texts.unsignedServer + QStringLiteral(": ") +
                                 texts.keyToAdd.arg(keyId).toHtmlEscaped();
}
