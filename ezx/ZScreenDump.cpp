// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZScreenDump.h"

#include "ZApplication.h"

#include "ZAppInfoArea.h"
#include "ZFindField.h"
#include "ZJsonLine.h"
#include "ZLineEntry.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZMainWidget.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"
#include "ZSoftKey.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace {

// Pixmaps hold alpha premultiplied; comparing in that format avoids the
// rounding of converting back, which would tell half-transparent icons apart.
QImage comparable(const QImage& image)
{
    // QImage equality also compares the format, and files can decode to other formats than a
    // pixmap's image, so both sides of a comparison must pass through here. A file that could not
    // be read stays a null image and equals no real picture.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// No file is read here; the first icon looked up in iconName() loads them all.
ZScreenDump::ZScreenDump(const QString& programDir) : progDir(programDir) {}

ZOptionsMenu* ZScreenDump::leftMenu(const ZMainWidget* screen)
{
    // The search goes through children at any depth. The result is null when the screen has no
    // soft-key bar or when the bar's left key has no menu, so callers must check it. The screen
    // itself must not be null.
    const auto* softKey = screen->findChild<ZSoftKey*>();
    return softKey ? softKey->optMenu(ZSoftKey::LEFT) : nullptr;
}

QByteArray ZScreenDump::dump(const std::optional<Progress>& progress)
{
    ZMainWidget* top = ZScreen::instance()->topScreen();
    // Without a screen a given progress is left out too.
    if (!top)
        return "{}";
    ZJsonLine json;
    json.beginObject();
    json.key("window");
    // The class name comes from the meta-object, so a screen class without Q_OBJECT of its own
    // appears under its base's name.
    json.string(QString::fromLatin1(top->metaObject()->className()));
    json.key("title");
    json.string(top->mainWidgetTitle());
    json.key("fullscreen");
    json.boolean(top->isFullScreenMode());
    // Each widget kind adds its key only when the screen has such a widget, so a reader must take
    // these keys as optional.
    if (const auto* infoArea = top->findChild<ZAppInfoArea*>())
        writeInfoArea(json, *infoArea);
    if (const auto* listBox = top->findChild<ZListBox*>())
        writeList(json, *listBox);
    if (const auto* softKey = top->findChild<ZSoftKey*>())
        writeSoftKeys(json, *softKey);
    if (const ZOptionsMenu* menu = leftMenu(top))
        writeMenu(json, *menu);
    writeLabels(json, *top);
    if (progress)
        writeProgress(json, *progress);
    // The typed lines are written while hidden too, with "open" false; only a screen without the
    // widget lacks the key.
    if (const auto* find = top->findChild<ZFindField*>())
        writeTypedLine(json, "find", *find);
    if (const auto* entry = top->findChild<ZLineEntry*>())
        writeTypedLine(json, "entry", *entry);
    // This runs while the outermost object is still open, so what it writes joins the keys above
    // and must leave nothing half written.
    if (const auto& facts = ZApplication::instance()->dumpFacts())
        facts(json);
    json.endObject();
    return json.take();
}

void ZScreenDump::writeIcon(ZJsonLine& json, const QPixmap& pixmap)
{
    // A missing picture becomes JSON null, which keeps it apart from "?", a picture that no file
    // matches.
    if (pixmap.isNull())
        json.null();
    else
        json.string(iconName(pixmap));
}

void ZScreenDump::writeInfoArea(ZJsonLine& json, const ZAppInfoArea& infoArea)
{
    json.key("info");
    json.beginArray();
    for (const ZAppInfoArea::Entry& entry : infoArea.entries(1)) {
        json.beginObject();
        // The key itself tells the two kinds of entry apart; an icon entry without a picture reads
        // "icon": null.
        json.key(entry.isIcon ? "icon" : "text");
        if (entry.isIcon)
            writeIcon(json, entry.icon);
        else
            json.string(entry.text);
        json.key("id");
        json.string(entry.id);
        json.endObject();
    }
    json.endArray();
    const ZAppInfoArea::TextFit fit = infoArea.textFit();
    json.key("infofit");
    json.beginObject();
    json.key("size");
    json.number(fit.pixelSize);
    json.key("overflow");
    json.number(fit.overflow);
    json.key("offset");
    json.number(fit.offset);
    json.endObject();
}

void ZScreenDump::writeList(ZJsonLine& json, const ZListBox& listBox)
{
    json.key("list");
    json.beginObject();
    // What the screen shows: a filter's rows, current counted among them.
    const int count = listBox.shownCount();
    const int currentRow = listBox.currentItem();
    // The current item is a row of the whole list, while "current" counts among the rows shown.
    // With rows 0, 3 and 4 shown and row 3 current, the loop stops at i = 1 and writes 1. It stays
    // -1 when the current row is not among those shown.
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i)
        if (listBox.shownRow(i) == currentRow)
            current = i;
    json.key("current");
    json.number(current);
    json.key("items");
    json.beginArray();
    // Only the rows on the screen are painted, and so cut by the program's
    // own text cut: a list may hold 100,000.
    const QRect screen = listBox.viewport()->rect();
    // indexAt() gives an invalid index where no row lies. A list shorter than the viewport has
    // none at the bottom corner, so the range then runs to the last row, count - 1.
    const QModelIndex top = listBox.indexAt(screen.topLeft());
    const QModelIndex bottom = listBox.indexAt(screen.bottomLeft());
    const int firstPainted = top.isValid() ? top.row() : 0;
    const int lastPainted = bottom.isValid() ? bottom.row() : count - 1;
    // Rows read in place: item() would make an item a row for the dump alone.
    for (int i = 0; i < count; ++i) {
        const int row = listBox.shownRow(i);
        json.beginObject();
        json.key("icon");
        writeIcon(json, listBox.itemPixmap(row));
        json.key("text");
        const QString text = listBox.itemText(row);
        json.string(text);
        // "cut" is written only for a row in the painted range whose painted text differs from its
        // full text. Its absence on a row outside that range does not mean that the text fits.
        if (i >= firstPainted && i <= lastPainted)
            if (const QString painted = listBox.paintedCut(row);
                !painted.isEmpty() && painted != text) {
                json.key("cut");
                json.string(painted);
            }
        if (const QString note = listBox.itemNote(row); !note.isEmpty()) {
            json.key("note");
            json.string(note);
        }
        json.endObject();
    }
    json.endArray();
    if (const QString noMatch = listBox.noMatchShown(); !noMatch.isEmpty()) {
        json.key("nomatch");
        json.string(noMatch);
    }
    json.endObject();
}

void ZScreenDump::writeSoftKeys(ZJsonLine& json, const ZSoftKey& softKey)
{
    json.key("softkeys");
    json.beginArray();
    // The position tells the keys apart, left first, so both are written even when a label is
    // empty. These are the full labels, not the elided ones that the bar paints.
    json.string(softKey.text(ZSoftKey::LEFT));
    json.string(softKey.text(ZSoftKey::RIGHT));
    json.endArray();
}

void ZScreenDump::writeMenu(ZJsonLine& json, const ZOptionsMenu& menu)
{
    json.key("menu");
    json.beginObject();
    json.key("open");
    // A closed menu is written with all its entries; only this flag differs.
    json.boolean(menu.isOpen());
    json.key("current");
    json.number(menu.currentId());
    json.key("items");
    json.beginArray();
    for (const ZOptionsMenu::Entry& entry : menu.entries()) {
        json.beginObject();
        json.key("id");
        json.number(entry.id);
        // A separator keeps its id but has neither text nor enabled state.
        if (entry.separator) {
            json.key("separator");
            json.boolean(true);
        } else {
            json.key("text");
            json.string(entry.text);
            json.key("enabled");
            json.boolean(entry.enabled);
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// The visible labels' texts; no key when none is visible.
void ZScreenDump::writeLabels(ZJsonLine& json, const ZMainWidget& screen)
{
    bool labels = false;
    for (const QLabel* label : screen.findChildren<QLabel*>()) {
        // This asks whether the label would show if the screen did: a label that is hidden, or
        // inside a hidden parent, is skipped, whether or not the screen itself is visible.
        if (!label->isVisibleTo(&screen))
            continue;
        // The array is opened at the first visible label, and the flag makes sure that it is
        // closed only if it was opened.
        if (!labels) {
            json.key("labels");
            json.beginArray();
            labels = true;
        }
        json.string(label->text());
    }
    if (labels)
        json.endArray();
}

void ZScreenDump::writeProgress(ZJsonLine& json, const Progress& progress)
{
    json.key("progress");
    json.beginObject();
    json.key("received");
    // Unknown values differ by key: a Progress left at its defaults (-1, -1) gives "received": 0
    // and "total": null, while a known total of 0 stays 0.
    json.number(qMax(progress.received, qint64(0)));
    json.key("total");
    if (progress.total < 0)
        json.null();
    else
        json.number(progress.total);
    json.endObject();
}

void ZScreenDump::writeTypedLine(ZJsonLine& json, const char* key, const ZTypedLine& line)
{
    json.key(key);
    json.beginObject();
    json.key("open");
    json.boolean(line.isOpen());
    json.key("text");
    json.string(line.text());
    json.key("alphabet");
    // This is the same name that the field paints at its right end.
    json.string(ZMultiTap::name(line.alphabet()));
    json.endObject();
}

const QString& ZScreenDump::iconName(const QPixmap& pixmap)
{
    // Copies of a pixmap share a cacheKey, so a picture is converted and compared once, and later
    // dumps find its name here. A "?" is remembered as well.
    if (const auto known = iconNames.constFind(pixmap.cacheKey()); known != iconNames.cend())
        return *known;
    // A flag, not an empty iconFiles, marks the load as done, so a directory without icons is not
    // read again at each new picture.
    if (!iconFilesLoaded) {
        iconFilesLoaded = true;
        const QDir dir(progDir);
        // The order decides the name: the first equal picture wins, so a picture present in both
        // folders is named by its res/img/ file, and within a folder by the first file name.
        for (const QString& folder : {QStringLiteral("res/img/"), QString()}) {
            const QStringList files =
                QDir(dir.filePath(folder))
                    .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
            for (const QString& file : files)
                iconFiles += {folder + file, comparable(QImage(dir.filePath(folder + file)))};
        }
    }
    const QImage picture = comparable(pixmap.toImage());
    QString name = QStringLiteral("?");
    for (const auto& [file, image] : std::as_const(iconFiles)) {
        if (image == picture) {
            name = file;
            break;
        }
    }
    // The reference points into iconNames, so it must be used before the next lookup can insert;
    // writeIcon() writes it out at once.
    return *iconNames.insert(pixmap.cacheKey(), name);
}
