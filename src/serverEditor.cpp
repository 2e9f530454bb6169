// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverEditor.h"

#include "ZLineEntry.h"
#include "engine/catalog.h"
#include "screenTexts.h"

// Runs one line entry for adding and editing servers. open() notes the row and fills the entry,
// whose taken and left signals lead to take() and leave(); both end in closed() once the entry is
// shut. editedRow, negative for an added server, links these steps.
ServerEditor::ServerEditor(ZLineEntry* entry, const Catalog& serverCatalog,
                           const ScreenTexts& screenTexts, Notify notice, QObject* parent)
    : QObject(parent), lineEntry(entry), catalog(serverCatalog), texts(screenTexts),
      notify(std::move(notice))
{
    // A URL's letters are Latin, whatever the interface's.
    lineEntry->setAlphabet(ZMultiTap::Latin);
    connect(lineEntry, &ZLineEntry::taken, this, &ServerEditor::take);
    connect(lineEntry, &ZLineEntry::left, this, &ServerEditor::leave);
}

void ServerEditor::open(int row)
{
    editedRow = row;
    lineEntry->open(row < 0 ? QStringLiteral("http://") : catalog.serverList().line(row), true);
}

void ServerEditor::take()
{
    if (!lineEntry->isOpen())
        return;
    const ServerListFile list = catalog.serverList();
    const ServerListFile::Edit edit =
        editedRow < 0 ? list.add(lineEntry->text()) : list.replace(editedRow, lineEntry->text());
    // Both failures return with the entry still open, so the typed line can be corrected and taken
    // again.
    if (edit == ServerListFile::Edit::NotAServer) {
        notify(texts.notAServer, Notice::Failed);
        return;
    }
    if (edit != ServerListFile::Edit::Written) {
        notify(texts.listNotWritten, Notice::Failed);
        return;
    }
    lineEntry->shut();
    // The servers are counted after the write: with three now listed, an added one is given row 2.
    emit closed(editedRow < 0 ? int(catalog.servers().size()) - 1 : editedRow);
}

void ServerEditor::leave()
{
    if (!lineEntry->isOpen())
        return;
    lineEntry->shut();
    emit closed(editedRow);
}

void ServerEditor::close()
{
    lineEntry->shut();
}

void ServerEditor::remove(int row)
{
    // Its pin stays: Forget server key is what drops it.
    if (catalog.serverList().remove(row) != ServerListFile::Edit::Written) {
        notify(texts.listNotWritten, Notice::Failed);
        return;
    }
    // The highlight moves to the row above: deleting row 2 gives 1, deleting row 0 stays at 0.
    emit closed(qMax(0, row - 1));
}
