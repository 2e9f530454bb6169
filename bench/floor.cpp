// SPDX-License-Identifier: GPL-2.0-or-later
// The fair floor of the whole-step figures: a bare Qt program that does what
// Bundor visibly does in the plainest way, and answers the same remote
// commands (one reply a line once it is idle: "key NAME", "wait MS", "text
// TEXT" for Find, and a "dump" of the screen and its rows). Started in a
// program directory like Bundor's: it reads server.ini and res/img/ there and
// fetches into cache/ with busybox wget.
//
// The list: a QStringListModel in a QListView, with icons; Find sets the
// rows that hold its text. The package page: its text in a QTextDocument
// laid out once at its width, in a scroll area, below the header laid out
// the same way, in Bundor's page font. The viewer: QPixmap::load and one
// drawPixmap, with the bar's icons and counter drawn over it. Bundor's
// notices: a bar above them, its icon and text drawn, painted before each
// blocking step; when a notice's time ends, the server and folder in it,
// cut at the left to fit. Bundor's soft keys: a bar below with the two
// labels drawn, whose right one reads Cancel while a fetch runs in front.
// Bundor's fonts and pixel sizes: the list 19 px, the notices 15 px, the
// soft keys bold 15 px, the progress figures 13 px.
// A package download: busybox wget started without waiting, its file looked
// at four times a second, as Bundor's fetcher does, and a progress strip
// repainted with what came; the file renamed into place when it is whole.
// The install's record: the file written whole with QSaveFile, as Bundor's
// record must survive a crash in the middle of it; the package's row then
// shows the installed icon.
//
// Signed servers, when keys/ holds a key: the root is E2.root, its minisign
// signature checked with libsodium; a folder is its E2.signed, hashed once
// with SHA-256, and both list the plain listing they carry; a package page
// is its i.signed, hashed once, and the package file must have the SHA-256
// it lists. SHA-256 is libcrypto's, as Bundor's.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QScrollArea>
#include <QSet>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// The rows' icons: a server, "..", a folder or a package, installed or not.
class Rows : public QStringListModel {
public:
    bool servers = true;
    QSet<QString> installedNames;

    // As Bundor marks a package installed: its icon decoded when first needed.
    void markInstalled(const QString& name)
    {
        if (installed.isNull())
            installed.load(QStringLiteral("res/img/installed.png"));
        installedNames.insert(name);
        const int row = int(stringList().indexOf(name));
        if (row >= 0)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DecorationRole)
            return QStringListModel::data(index, role);
        const QString text = QStringListModel::data(index, Qt::DisplayRole).toString();
        if (servers)
            return server;
        return text == QLatin1String("..")         ? back
               : text.startsWith(QLatin1Char('/')) ? folder
               : installedNames.contains(text)     ? installed
                                                   : package;
    }

    QString iconName(const QString& text) const
    {
        if (servers)
            return QStringLiteral("http.png");
        return text == QLatin1String("..")         ? QStringLiteral("back.png")
               : text.startsWith(QLatin1Char('/')) ? QStringLiteral("folder.png")
               : installedNames.contains(text)     ? QStringLiteral("installed.png")
                                                   : QStringLiteral("pkg.png");
    }

    QPixmap server{QStringLiteral("res/img/http.png")};
    QPixmap back{QStringLiteral("res/img/back.png")};
    QPixmap folder{QStringLiteral("res/img/folder.png")};
    QPixmap package{QStringLiteral("res/img/pkg.png")};
    QPixmap installed;
};

// The screenshot over black, in an outline, with Bundor's bar: its five
// icons and the "n/count" counter.
class Viewer : public QWidget {
public:
    QPixmap shot;
    QString counter;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawPixmap(0, 0, shot);
        const QColor outline = palette().color(QPalette::WindowText);
        for (const QRect& side : {QRect(0, 0, 240, 1), QRect(0, 319, 240, 1), QRect(0, 1, 1, 318),
                                  QRect(239, 1, 1, 318)})
            painter.fillRect(side, outline);
        painter.drawPixmap(4, 294, info);
        painter.drawPixmap(212, 294, close);
        painter.drawPixmap(98, 294, space);
        painter.drawPixmap(75, 298, left);
        painter.drawPixmap(149, 298, right);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 294, 240, 24), Qt::AlignCenter, counter);
    }

private:
    QPixmap info{QStringLiteral("res/img/info.png")};
    QPixmap close{QStringLiteral("res/img/close.png")};
    QPixmap space{QStringLiteral("res/img/space.png")};
    QPixmap left{QStringLiteral("res/img/left.png")};
    QPixmap right{QStringLiteral("res/img/right.png")};
};

// The strip above the soft keys: a bar of received of total and its
// figures, as Bundor's progress strip shows them.
class ProgressStrip : public QWidget {
public:
    ProgressStrip()
    {
        QFont figures;
        figures.setPixelSize(13);
        setFont(figures);
    }

    qint64 received = 0;
    qint64 total = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
        if (total > 0)
            painter.fillRect(0, 0, int(width() * qMin(received, total) / total), height(),
                             QColor(0x2a, 0x6f, 0xb0));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter,
                         QStringLiteral("%1 / %2 Kb").arg(received / 1024).arg(total / 1024));
    }
};

// A bar of Bundor's window: an icon and a text on the left, a text on the
// right, drawn in the bar's font.
class Bar : public QWidget {
public:
    explicit Bar(int height) { setFixedHeight(height); }

    QPixmap icon;
    QString left;
    QString right;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x22, 0x25, 0x2a));
        painter.setPen(Qt::white);
        int x = 6;
        if (!icon.isNull()) {
            painter.drawPixmap(x, (height() - icon.height()) / 2, icon);
            x += icon.width() + 4;
        }
        const QRect text = rect().adjusted(x, 0, -8, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, left);
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, right);
    }
};

QByteArray sha256(const QByteArray& bytes)
{
    // Not the one-call SHA256(), which goes through EVP and its providers.
    QByteArray hash(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, bytes.constData(), size_t(bytes.size()));
    SHA256_Final(reinterpret_cast<unsigned char*>(hash.data()), &context);
    return hash;
}

// Rich text laid out once for each text and width, as a careful program
// lays out a QTextDocument, and drawn as it is laid out.
class PageText : public QWidget {
public:
    explicit PageText(int margin)
    {
        document.setDocumentMargin(margin);
        document.setUndoRedoEnabled(false);
        setFixedWidth(240);
    }

    void setHtml(const QString& html)
    {
        document.setDefaultFont(font());
        document.setTextWidth(width());
        document.setHtml(html);
    }

    int textHeight() const { return qCeil(document.size().height()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        document.drawContents(&painter, event->rect());
    }

private:
    QTextDocument document;
};

// A minisign public key's id and key, from the second line of a .pub file.
struct TrustedKey {
    QByteArray id;
    QByteArray key;
};

// The part of a signed file after its first empty line: the plain file.
QByteArray afterEmptyLine(const QByteArray& text)
{
    // A page without proof and entries begins with its empty line.
    if (text.startsWith('\n'))
        return text.mid(1);
    const qsizetype gap = text.indexOf("\n\n");
    return gap < 0 ? QByteArray() : text.mid(gap + 2);
}

bool verified(const QByteArray& signature, const unsigned char* message, size_t size,
              const QByteArray& key)
{
    return signature.size() == crypto_sign_BYTES &&
           crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()), message, size,
               reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

// What follows E2.root's four signature lines when its "ED" signature (over
// the BLAKE2b-512 of it) and the global one (over it and the trusted
// comment) verify with the key; empty when they do not.
QByteArray verifiedRoot(const QByteArray& root, const TrustedKey& trusted)
{
    QList<qsizetype> ends;
    for (qsizetype at = root.indexOf('\n'); at >= 0 && ends.size() < 4;
         at = root.indexOf('\n', at + 1))
        ends.append(at);
    if (ends.size() < 4)
        return QByteArray();
    const QByteArray blob = QByteArray::fromBase64(root.mid(ends[0] + 1, ends[1] - ends[0] - 1));
    const QByteArray comment =
        root.mid(ends[1] + 1, ends[2] - ends[1] - 1).mid(qsizetype(sizeof "trusted comment: ") - 1);
    const QByteArray global = QByteArray::fromBase64(root.mid(ends[2] + 1, ends[3] - ends[2] - 1));
    const QByteArray message = root.mid(ends[3] + 1);
    if (!blob.startsWith("ED") || blob.mid(2, 8) != trusted.id)
        return QByteArray();
    const QByteArray signature = blob.mid(10);
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash,
                       reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
                       nullptr, 0);
    const QByteArray signedComment = signature + comment;
    if (!verified(signature, hash, sizeof hash, trusted.key) ||
        !verified(global, reinterpret_cast<const unsigned char*>(signedComment.constData()),
                  signedComment.size(), trusted.key))
        return QByteArray();
    return message;
}

std::optional<TrustedKey> readTrustedKey()
{
    const QStringList names = QDir(QStringLiteral("keys")).entryList({QStringLiteral("*.pub")});
    if (names.isEmpty() || sodium_init() < 0)
        return std::nullopt;
    QFile file(QStringLiteral("keys/") + names.first());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QByteArray blob = QByteArray::fromBase64(lines.value(1).trimmed());
    if (blob.size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return TrustedKey{blob.mid(2, 8), blob.mid(10)};
}

class Floor : public QObject {
public:
    Floor()
    {
        list.setModel(&rows);
        list.setUniformItemSizes(true);
        // As Bundor's list: a row too long is cut, never scrolled to; a
        // horizontal bar under the server list painted at start what Bundor
        // never shows, and its drawing was warm for the first folder.
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont rowsFont;
        rowsFont.setPixelSize(19);
        list.setFont(rowsFont);
        // Bundor's page font, light: 19 px for the screen (the header's base),
        // 13 px for a package's page, as Bundor sets it there.
        QFont pageFont;
        pageFont.setPixelSize(19);
        pageFont.setWeight(QFont::Light);
        QFont packageFont = pageFont;
        packageFont.setPixelSize(13);
        page.setFont(packageFont);
        pageView.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pageView.setFrameStyle(0);
        pageView.setWidget(&page);
        screens.addWidget(&list);
        // The package page: Bundor's header with its logo above the page.
        header.setFont(pageFont);
        headerHtml = QStringLiteral(
            "<table width=\"240\" cellpadding=\"10\" bgcolor=\"#000000\"><tr><td>"
            "<img src=\"Bundor.png\" width=\"48\" height=\"48\"></td><td>"
            "<font size=\"3\" color=\"#eeeeee\"><b>Bundor</b></font><br>"
            "<font size=\"2\" color=\"#eeeeee\">by the Bundor team</font></td></tr></table>");
        pageColumn.setContentsMargins(0, 0, 0, 0);
        pageColumn.setSpacing(0);
        pageColumn.addWidget(&header);
        pageColumn.addWidget(&pageView);
        screens.addWidget(&viewer);
        window.resize(240, 320);
        column.setContentsMargins(0, 0, 0, 0);
        column.setSpacing(0);
        QFont noticeFont;
        noticeFont.setPixelSize(15);
        noticeBar.setFont(noticeFont);
        QFont keysFont(QApplication::font().family(), -1, QFont::Bold);
        keysFont.setPixelSize(15);
        keys.setFont(keysFont);
        setKeys("Options", "Quit");
        column.addWidget(&noticeBar);
        column.addWidget(&screens);
        column.addWidget(&keys);
        QFile file(QStringLiteral("server.ini"));
        if (file.open(QIODevice::ReadOnly))
            rows.setStringList(
                QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        list.setCurrentIndex(rows.index(0));
        noticeBar.left = QStringLiteral("Choise server");
        // A screen's soft keys, as Bundor's screens label them.
        connect(&screens, &QStackedWidget::currentChanged, this, [this] {
            keys.setVisible(screens.currentWidget() != &viewer);
            if (screens.currentWidget() == &list)
                setKeys("Options", "Quit");
            else if (screens.currentWidget() == &pageScreen)
                setKeys("Options", "Ok");
        });
        strip.setParent(&window);
        strip.setGeometry(0, 320 - 48, 240, 20);
        strip.hide();
        pathTimer.setSingleShot(true);
        connect(&pathTimer, &QTimer::timeout, this, [this] {
            noticeBar.icon = QPixmap();
            noticeBar.left = noticeBar.fontMetrics().elidedText(server + folder, Qt::ElideLeft,
                                                                noticeBar.width() - 12);
            noticeBar.update();
        });
        poll.setInterval(250);
        connect(&poll, &QTimer::timeout, this, &Floor::showProgress);
        connect(&download, &QProcess::finished, this, &Floor::downloaded);
        window.show();
        list.setFocus();
        connect(&input, &QSocketNotifier::activated, this, &Floor::read);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &Floor::idle);
    }

private:
    void read()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            ended = true;
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            queue.append(QString::fromUtf8(pending.left(end)));
    }

    // Replies once the command's work is done and nothing else is due.
    void idle()
    {
        if (running && !answer.isEmpty()) {
            std::fputs(qPrintable(answer + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
            running = false;
            answer.clear();
        }
        if (running)
            return;
        if (!queue.isEmpty()) {
            running = true;
            QTimer::singleShot(0, this, [this] { answer = execute(queue.takeFirst()); });
        } else if (ended) {
            QCoreApplication::exit(0);
        }
    }

    QString execute(const QString& line)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("wait")) {
            QTimer::singleShot(argument.toInt(), this, [this] { answer = QStringLiteral("ok"); });
            return QString();
        }
        if (verb == QLatin1String("dump"))
            return dump();
        if (verb == QLatin1String("text")) {
            // Typed into the find field: the rows holding it are shown, and "..".
            needle += argument;
            QStringList shown{unfiltered.first()};
            for (qsizetype row = 1; row < unfiltered.size(); ++row)
                if (unfiltered[row].contains(needle, Qt::CaseInsensitive))
                    shown.append(unfiltered[row]);
            rows.setStringList(shown);
            list.setCurrentIndex(rows.index(shown.size() > 1 ? 1 : 0));
            return QStringLiteral("ok");
        }
        if (verb == QLatin1String("key"))
            return key(argument) ? QStringLiteral("ok") : QString();
        return QStringLiteral("error unknown command");
    }

    // A JSON string: most names need no escape and are appended whole.
    static void appendJson(QString& out, const QString& text)
    {
        const auto needsEscape = [](QChar c) {
            return c == u'"' || c == u'\\' || c.unicode() < 0x20;
        };
        out += QLatin1Char('"');
        if (std::none_of(text.begin(), text.end(), needsEscape)) {
            out += text;
        } else {
            for (const QChar c : text) {
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else if (needsEscape(c))
                    out += QLatin1Char('\\') + c;
                else
                    out += c;
            }
        }
        out += QLatin1Char('"');
    }

    // What Bundor's dump tells of the screen: the screen and every row
    // shown, with its icon.
    QString dump() const
    {
        const QString current = QString::number(list.currentIndex().row());
        QString out = QStringLiteral("{\"screen\":") + QString::number(screenIndex()) +
                      QStringLiteral(",\"current\":") + current +
                      QStringLiteral(",\"list\":{\"current\":") + current +
                      QStringLiteral(",\"items\":[");
        const QStringList& shown = rows.stringList();
        for (qsizetype row = 0; row < shown.size(); ++row) {
            out += row == 0 ? QLatin1String("{\"text\":") : QLatin1String(",{\"text\":");
            appendJson(out, shown[row]);
            out += QLatin1String(",\"icon\":\"") + rows.iconName(shown[row]) + QLatin1String("\"}");
        }
        return out + QLatin1String("]}}");
    }

    // The list, the package page or the viewer: 0, 1 or 2.
    int screenIndex() const
    {
        const QWidget* shown = screens.currentWidget();
        return shown == &list ? 0 : shown == &viewer ? 2 : 1;
    }

    // False when the key started work that answers when it ends (a download).
    bool key(const QString& name)
    {
        QWidget* screen = screens.currentWidget();
        if (screen == &list && (name == QLatin1String("up") || name == QLatin1String("down"))) {
            const int code = name == QLatin1String("up") ? Qt::Key_Up : Qt::Key_Down;
            QCoreApplication::postEvent(&list,
                                        new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier));
            QCoreApplication::postEvent(&list,
                                        new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier));
        } else if (screen == &list && name == QLatin1String("soft1")) {
            // Find: the rows are kept whole, and text narrows what is shown.
            unfiltered = rows.stringList();
            needle.clear();
        } else if (screen == &list && name == QLatin1String("select")) {
            choose(list.currentIndex().data().toString());
        } else if (screen == &pageScreen && name == QLatin1String("select")) {
            shotIndex = 0;
            showShot();
            screens.setCurrentWidget(&viewer);
        } else if (screen == &pageScreen && name == QLatin1String("soft2")) {
            startDownload();
            return false;
        } else if (screen == &viewer &&
                   (name == QLatin1String("left") || name == QLatin1String("right"))) {
            shotIndex = (shotIndex + (name == QLatin1String("left") ? shotCount - 1 : 1)) %
                        qMax(1, shotCount);
            showShot();
        } else if (screen == &viewer && name == QLatin1String("soft2")) {
            screens.setCurrentWidget(&pageScreen);
        }
        return true;
    }

    // Bundor's notices with their icons, painted before the work that blocks;
    // after ms (0: never) the folder's path shows again.
    void notice(const char* text, const char* icon, int ms = 0)
    {
        pathTimer.stop();
        if (ms != 0)
            pathTimer.start(ms);
        noticeBar.icon = QPixmap(QStringLiteral("res/img/") + QLatin1String(icon));
        noticeBar.left = QLatin1String(text);
        noticeBar.repaint();
    }

    void setKeys(const char* left, const char* right)
    {
        keys.left = QLatin1String(left);
        keys.right = QLatin1String(right);
        keys.update();
    }

    void choose(const QString& text)
    {
        if (rows.servers) {
            notice("Clearing cache files", "open_with.png");
            server = text + QLatin1Char('/');
            openFolder(QString());
        } else if (text.startsWith(QLatin1Char('/'))) {
            openFolder(folder + text.mid(1));
        } else if (text != QLatin1String("..")) {
            openPage(text);
        }
    }

    static void fetch(const QString& file, const QString& url)
    {
        QProcess::execute(QStringLiteral("busybox"),
                          {QStringLiteral("wget"), QStringLiteral("-O"), file, url});
    }

    // A fetch in front: Bundor's right soft key reads Cancel while it runs.
    QByteArray fetched(const QString& file, const QString& url)
    {
        const QString right = keys.right;
        keys.right = QStringLiteral("Cancel");
        keys.repaint();
        fetch(file, url);
        keys.right = right;
        keys.update();
        QFile local(file);
        return local.open(QIODevice::ReadOnly) ? local.readAll() : QByteArray();
    }

    // The folder's listing: its E2.list, or on a signed server the root's
    // or the folder's signed file, checked.
    QByteArray listing(const QString& local)
    {
        if (!trusted)
            return fetched(local, server + folder + QStringLiteral("/E2.list"));
        if (folder.isEmpty()) {
            const QByteArray table =
                verifiedRoot(fetched(local, server + QStringLiteral("E2.root")), *trusted);
            return afterEmptyLine(table);
        }
        const QByteArray signedPage =
            fetched(local, server + folder + QStringLiteral("/E2.signed"));
        pageSha = sha256(signedPage);
        return afterEmptyLine(signedPage);
    }

    void openFolder(const QString& path)
    {
        folder = path;
        const QString local = QStringLiteral("cache/") + folder + QStringLiteral("/list");
        QDir().mkpath(QStringLiteral("cache/") + folder);
        notice("Get package list", "open_with.png");
        QStringList entries{QStringLiteral("..")};
        const QByteArray lines = listing(local);
        if (!lines.isEmpty())
            entries += QString::fromUtf8(lines).split(QLatin1Char('\n'));
        if (entries.size() > 1 && entries.last().isEmpty())
            entries.removeLast();
        rows.servers = false;
        rows.setStringList(entries);
        list.setCurrentIndex(rows.index(0));
        notice("Sucess", "warning.png", 1500);
    }

    // The package's i.nfo, or on a signed server its i.signed, hashed once,
    // with the SHA-256 of each file it lists kept for the download.
    QByteArray packageInfo(const QString& local)
    {
        if (!trusted)
            return fetched(local, server + packageDir + QStringLiteral("i.nfo"));
        const QByteArray signedPage =
            fetched(local, server + packageDir + QStringLiteral("i.signed"));
        pageSha = sha256(signedPage);
        const QByteArray body = afterEmptyLine(signedPage);
        fileShas.clear();
        // After the proof line (when there is one), up to the empty line:
        // "SHA256 SIZE NAME", the hash in base64url.
        const QList<QByteArray> entries =
            signedPage.left(signedPage.size() - body.size() - 2).split('\n');
        for (const QByteArray& entry : entries) {
            if (entry.startsWith("proof=") || entry.isEmpty())
                continue;
            fileShas.insert(
                QString::fromUtf8(entry.mid(entry.indexOf(' ', 44) + 1)),
                QByteArray::fromBase64(entry.left(43), QByteArray::Base64UrlEncoding).toHex());
        }
        return body;
    }

    // Whether a fetched file is the one its signed page lists.
    bool listed(const QString& local, const QString& name) const
    {
        QFile file(local);
        return file.open(QIODevice::ReadOnly) &&
               sha256(file.readAll()).toHex() == fileShas.value(name);
    }

    void openPage(const QString& name)
    {
        packageName = name;
        packageDir = folder + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(QStringLiteral("cache/") + packageDir);
        const QString local = QStringLiteral("cache/") + packageDir + QStringLiteral("i.nfo");
        notice("Getting package's info", "open_with.png");
        const QByteArray lines = packageInfo(local);
        notice("Sucess", "warning.png");
        if (lines.isEmpty())
            return;
        // The page Bundor shows: a few known keys, the last value of each.
        QHash<QString, QString> values;
        for (const QString& line : QString::fromUtf8(lines).split(QLatin1Char('\n')))
            values.insert(line.section(QLatin1Char('='), 0, 0),
                          line.section(QLatin1Char('='), 1).trimmed());
        packageFile = values.value(QStringLiteral("E2"));
        packageBytes = values.value(QStringLiteral("bytes"), QStringLiteral("-1")).toLongLong();
        // A signed page whose i.nfo gives its package file's hash and size lists no entry for it.
        if (trusted && values.contains(QStringLiteral("sha256")) &&
            values.contains(QStringLiteral("bytes")))
            fileShas.insert(packageFile,
                            values.value(QStringLiteral("sha256")).toLower().toLatin1());
        shotCount = values.value(QStringLiteral("screens")).toInt();
        const QString text =
            QStringLiteral("<b>Description</b>:<br/>") + values.value(QStringLiteral("info")) +
            QStringLiteral("<hr/><b>Size</b>: ") + values.value(QStringLiteral("size")) +
            QStringLiteral("<br/><b>Version</b>: ") + values.value(QStringLiteral("version")) +
            QStringLiteral("<br/><b>Language</b>: ") + values.value(QStringLiteral("lng")) +
            QStringLiteral("<hr/><b>Download and install now?</b>");
        page.setHtml(text);
        page.resize(240, page.textHeight());
        // Built on first use, as Bundor lays its header out on its first show.
        if (screens.indexOf(&pageScreen) < 0) {
            header.setHtml(headerHtml);
            header.setFixedHeight(header.textHeight());
            screens.addWidget(&pageScreen);
        }
        screens.setCurrentWidget(&pageScreen);
    }

    void showShot()
    {
        QDir().mkpath(QStringLiteral("cache/") + packageDir + QStringLiteral("screens"));
        const QString name = packageDir + QStringLiteral("screens/") + QString::number(shotIndex) +
                             QStringLiteral(".png");
        const QString local = QStringLiteral("cache/") + name;
        if (!QFile::exists(local))
            fetch(local, server + name);
        viewer.shot.load(local);
        viewer.counter = QStringLiteral("%1/%2").arg(shotIndex + 1).arg(shotCount);
        viewer.update();
    }

    void startDownload()
    {
        notice("Downloading the package..", "open_with.png");
        const QString local = QStringLiteral("cache/") + packageDir + packageFile;
        QFile::remove(local + QStringLiteral(".part"));
        strip.received = 0;
        strip.total = packageBytes;
        // Bundor is back on the folder, its soft keys Hide and Cancel.
        screens.setCurrentWidget(&list);
        setKeys("Hide", "Cancel");
        download.start(QStringLiteral("busybox"),
                       {QStringLiteral("wget"), QStringLiteral("-O"),
                        local + QStringLiteral(".part"), server + packageDir + packageFile});
        poll.start();
    }

    void showProgress()
    {
        strip.received =
            QFileInfo(QStringLiteral("cache/") + packageDir + packageFile + QStringLiteral(".part"))
                .size();
        strip.show();
        strip.repaint();
    }

    void downloaded()
    {
        poll.stop();
        strip.hide();
        setKeys("Options", "Quit");
        install();
        answer = QStringLiteral("ok");
    }

    void install()
    {
        const QString local = QStringLiteral("cache/") + packageDir + packageFile;
        QFile::remove(local);
        QFile::rename(local + QStringLiteral(".part"), local);
        if (trusted && !listed(local, packageFile)) {
            notice("Signature check failed", "error.png", 2000);
            return;
        }
        notice("Start installing package", "warning.png");
        if (QProcess::execute(QStringLiteral("true"), {local}) == 0) {
            // The record written whole in one step, never half a file after a crash.
            QFile old(QStringLiteral("installed.state"));
            const QByteArray kept = old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
            QSaveFile state(QStringLiteral("installed.state"));
            if (state.open(QIODevice::WriteOnly)) {
                state.write(kept +
                            (server + QLatin1Char('\t') + packageDir + QLatin1Char('\n')).toUtf8());
                state.commit();
            }
            notice("Installed", "warning.png", 2000);
            rows.markInstalled(packageName);
        }
        screens.setCurrentWidget(&list);
    }

    QWidget window;
    QVBoxLayout column{&window};
    // Bundor's info area and soft keys, of their heights.
    Bar noticeBar{30};
    Bar keys{28};
    QStackedWidget screens;
    Rows rows;
    QListView list;
    QStringList unfiltered;
    QString needle;
    QWidget pageScreen;
    QVBoxLayout pageColumn{&pageScreen};
    PageText header{0};
    QString headerHtml;
    QScrollArea pageView;
    PageText page{10};
    Viewer viewer;
    ProgressStrip strip;
    QProcess download;
    QTimer poll;
    QTimer pathTimer;
    qint64 packageBytes = -1;
    QString server, folder, packageName, packageDir, packageFile;
    const std::optional<TrustedKey> trusted = readTrustedKey();
    // The hashes a signed tree is checked with (the floor keeps them unchecked).
    QByteArray pageSha;
    QHash<QString, QByteArray> fileShas;
    int shotIndex = 0;
    int shotCount = 0;

    QSocketNotifier input{STDIN_FILENO, QSocketNotifier::Read};
    QByteArray pending;
    QStringList queue;
    QString answer;
    bool running = false;
    bool ended = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Floor floor;
    return application.exec();
}
