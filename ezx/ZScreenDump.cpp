// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZScreenDump.h"

#include "ZAppInfoArea.h"
#include "ZApplication.h"
#include "ZFindField.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZMainWidget.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"
#include "ZSoftKey.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <cstring>

namespace {

// Appends JSON to one buffer, keys in the order written (QJsonObject would
// sort them), and puts the commas between values itself.
class JsonLine {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(const char* name)
    {
        separate();
        out += '"';
        out += name;
        out += "\":";
        first = true;
    }
    void string(QStringView text)
    {
        separate();
        appendString(text);
    }
    void number(qint64 value)
    {
        separate();
        out += QByteArray::number(value);
    }
    void boolean(bool value)
    {
        separate();
        out += value ? "true" : "false";
    }
    void null()
    {
        separate();
        out += "null";
    }
    QByteArray take() { return std::move(out); }

private:
    void separate()
    {
        if (!first)
            out += ',';
        first = false;
    }
    void open(char bracket)
    {
        separate();
        out += bracket;
        first = true;
    }
    void close(char bracket)
    {
        out += bracket;
        first = false;
    }
    // UTF-8 with '"', '\' and control characters escaped; other characters as
    // they are. Written straight into room made for the longest form, six
    // bytes (an escape) for each UTF-16 unit.
    void appendString(QStringView text)
    {
        static const char hex[] = "0123456789abcdef";
        qsizetype at = out.size();
        out.resize(at + 2 + 6 * text.size());
        char* to = out.data();
        to[at++] = '"';
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size;) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                // A run at once, so that surrogate pairs stay together; at most
                // three bytes for each unit, within the room made.
                qsizetype end = i + 1;
                while (end < size && text[end].unicode() >= 0x80)
                    ++end;
                const QByteArray run = text.mid(i, end - i).toUtf8();
                std::memcpy(to + at, run.constData(), size_t(run.size()));
                at += run.size();
                i = end;
                continue;
            }
            if (c == '"' || c == '\\') {
                to[at++] = '\\';
                to[at++] = char(c);
            } else if (c < 0x20) {
                std::memcpy(to + at, "\\u00", 4);
                to[at + 4] = hex[c >> 4];
                to[at + 5] = hex[c & 0xf];
                at += 6;
            } else {
                to[at++] = char(c);
            }
            ++i;
        }
        to[at++] = '"';
        out.resize(at);
    }

    QByteArray out;
    bool first = true; // no comma before the next value
};

// Pixmaps hold alpha premultiplied; comparing in that format avoids the
// rounding of converting back, which would tell half-transparent icons apart.
QImage comparable(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ZScreenDump::ZScreenDump(const QString& programDir) : progDir(programDir) {}

ZOptionsMenu* ZScreenDump::leftMenu(const ZMainWidget* screen)
{
    const auto* softKey = screen->findChild<ZSoftKey*>();
    return softKey ? softKey->optMenu(ZSoftKey::LEFT) : nullptr;
}

QByteArray ZScreenDump::dump()
{
    ZMainWidget* top = ZScreen::instance()->topScreen();
    if (!top)
        return "{}";
    JsonLine json;
    const auto icon = [&](const QPixmap& pixmap) {
        if (pixmap.isNull())
            json.null();
        else
            json.string(iconName(pixmap));
    };

    json.beginObject();
    json.key("window");
    json.string(QString::fromLatin1(top->metaObject()->className()));
    json.key("title");
    json.string(top->mainWidgetTitle());
    json.key("fullscreen");
    json.boolean(top->isFullScreenMode());
    if (const auto* infoArea = top->findChild<ZAppInfoArea*>()) {
        json.key("info");
        json.beginArray();
        for (const ZAppInfoArea::Entry& entry : infoArea->entries(1)) {
            json.beginObject();
            json.key(entry.isIcon ? "icon" : "text");
            if (entry.isIcon)
                icon(entry.icon);
            else
                json.string(entry.text);
            json.key("id");
            json.string(entry.id);
            json.endObject();
        }
        json.endArray();
        const ZAppInfoArea::TextFit fit = infoArea->textFit();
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
    if (const auto* listBox = top->findChild<ZListBox*>()) {
        json.key("list");
        json.beginObject();
        // What the screen shows: a filter's rows, current counted among them.
        const int count = listBox->shownCount();
        const int currentRow = listBox->currentItem();
        int current = -1;
        for (int i = 0; i < count && current < 0; ++i)
            if (listBox->shownRow(i) == currentRow)
                current = i;
        json.key("current");
        json.number(current);
        json.key("items");
        json.beginArray();
        // Rows read in place: item() would make an item a row for the dump alone.
        for (int i = 0; i < count; ++i) {
            const int row = listBox->shownRow(i);
            json.beginObject();
            json.key("icon");
            icon(listBox->itemPixmap(row));
            json.key("text");
            json.string(listBox->itemText(row));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    if (const auto* softKey = top->findChild<ZSoftKey*>()) {
        json.key("softkeys");
        json.beginArray();
        json.string(softKey->text(ZSoftKey::LEFT));
        json.string(softKey->text(ZSoftKey::RIGHT));
        json.endArray();
    }
    if (const ZOptionsMenu* menu = leftMenu(top)) {
        json.key("menu");
        json.beginObject();
        json.key("open");
        json.boolean(menu->isOpen());
        json.key("current");
        json.number(menu->currentId());
        json.key("items");
        json.beginArray();
        for (const ZOptionsMenu::Entry& entry : menu->entries()) {
            json.beginObject();
            json.key("id");
            json.number(entry.id);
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
    bool labels = false;
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(top))
            continue;
        if (!labels) {
            json.key("labels");
            json.beginArray();
            labels = true;
        }
        json.string(label->text());
    }
    if (labels)
        json.endArray();
    if (const ZApplication* application = ZApplication::instance(); application->isBusy()) {
        json.key("progress");
        json.beginObject();
        json.key("received");
        json.number(qMax(application->progressReceived(), qint64(0)));
        json.key("total");
        if (application->progressTotal() < 0)
            json.null();
        else
            json.number(application->progressTotal());
        json.endObject();
    }
    if (const auto* find = top->findChild<ZFindField*>()) {
        json.key("find");
        json.beginObject();
        json.key("open");
        json.boolean(find->isOpen());
        json.key("text");
        json.string(find->text());
        json.endObject();
    }
    if (const ZApplication* application = ZApplication::instance(); application->dataRun() >= 0) {
        json.key("data");
        json.beginObject();
        json.key("run");
        json.number(application->dataRun());
        json.key("total");
        json.number(application->dataTotal());
        json.endObject();
    }
    json.endObject();
    return json.take();
}

const QString& ZScreenDump::iconName(const QPixmap& pixmap)
{
    if (const auto known = iconNames.constFind(pixmap.cacheKey()); known != iconNames.cend())
        return *known;
    if (!iconFilesLoaded) {
        iconFilesLoaded = true;
        const QDir dir(progDir);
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
    return *iconNames.insert(pixmap.cacheKey(), name);
}
