// SPDX-License-Identifier: GPL-2.0-or-later
// The information file and its page: the page holds exactly the blocks of
// the known keys, each with its value tamed on its own; once tamed as a
// whole, it carries no tag or attribute that could load anything, stays
// within its bounds, keeps every value that has no markup of its own (what
// one value holds never hides another), and taming it again changes nothing.
#include "engine/packageInfoPage.h"
#include "format/listing.h"
#include "format/richText.h"
#include "fuzzInput.h"

#include <QRegularExpression>
#include <QSet>

#include <climits>
#include <optional>

namespace {

struct Expected {
    std::optional<QString> description, version, size, languages, hash;
    QString file;
    int screens = 0;
};

// The rest of the line after the key and one more character; after "=",
// two more, so "key=value", "key = value" and "key value" agree.
QString valueOf(QStringView line, qsizetype keyLength)
{
    QStringView rest = line.size() > keyLength ? line.sliced(keyLength + 1) : QStringView();
    if (rest.startsWith(u'='))
        rest = rest.size() > 2 ? rest.sliced(2) : QStringView();
    return rest.toString();
}

int strtolAsInt(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const long value = std::strtol(bytes.constData(), nullptr, 10);
    return int(qBound(long(INT_MIN), value, long(INT_MAX)));
}

Expected expectedFrom(const QByteArray& bytes, const QString& language)
{
    Expected e;
    const QString localized = QStringLiteral("info.") + language;
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Each line is a C string: it ends at its first NUL.
        const qsizetype nul = raw.indexOf('\0');
        const QString line = QString::fromUtf8(nul < 0 ? raw : raw.left(nul));
        const auto is = [&](const QString& key) { return line.startsWith(key); };
        if (is(localized))
            e.description = valueOf(line, localized.size());
        else if (is(QStringLiteral("info")) && !is(QStringLiteral("info.")) && !e.description)
            e.description = valueOf(line, 4);
        else if (is(QStringLiteral("version")))
            e.version = valueOf(line, 7);
        else if (is(QStringLiteral("size")))
            e.size = valueOf(line, 4);
        else if (is(QStringLiteral("lng")))
            e.languages = valueOf(line, 3);
        else if (is(QStringLiteral("E2")))
            e.file = valueOf(line, 2);
        else if (is(QStringLiteral("screens")))
            e.screens = strtolAsInt(valueOf(line, 7));
        else if (is(QStringLiteral("sha256")))
            e.hash = valueOf(line, 6);
    }
    return e;
}

QString block(const std::optional<QString>& value, const QString& label, const char* separator,
              const char* end)
{
    if (!value)
        return QString();
    return QStringLiteral("<b>") + label + QLatin1String("</b>") + QLatin1String(separator) +
           tameRichText(*value) + QLatin1String(end);
}

// Every tag left must be a formatting one, rebuilt with quoted values.
bool onlyHarmlessTags(const QString& tamed)
{
    static const QRegularExpression tag(
        QStringLiteral("^<(/?)([a-z0-9]+)((?: [a-z]+=\"[^\"<>]*\")*)>$"));
    static const QRegularExpression attribute(QStringLiteral(" ([a-z]+)="));
    static const QSet<QString> allowedAttributes{
        QStringLiteral("align"),  QStringLiteral("valign"),      QStringLiteral("bgcolor"),
        QStringLiteral("width"),  QStringLiteral("colspan"),     QStringLiteral("rowspan"),
        QStringLiteral("color"),  QStringLiteral("size"),        QStringLiteral("face"),
        QStringLiteral("border"), QStringLiteral("cellspacing"), QStringLiteral("cellpadding")};
    for (qsizetype at = tamed.indexOf(QLatin1Char('<')); at >= 0;
         at = tamed.indexOf(QLatin1Char('<'), at + 1)) {
        // The tag alone: a regular expression fails on a whole text that holds
        // half of a surrogate pair, as a value cut after its key may.
        const qsizetype end = tamed.indexOf(QLatin1Char('>'), at);
        const QRegularExpressionMatch match =
            tag.match(QStringView(tamed).sliced(at, end < 0 ? tamed.size() - at : end - at + 1));
        if (!match.hasMatch() || match.captured(2) == QLatin1String("img"))
            return false;
        auto attributes = attribute.globalMatch(match.captured(3));
        while (attributes.hasNext())
            if (!allowedAttributes.contains(attributes.next().captured(1)))
                return false;
    }
    return true;
}

const PageLabels labels{QStringLiteral("Description"),
                        QStringLiteral("What's new"),
                        QStringLiteral("Size"),
                        QStringLiteral("Version"),
                        QStringLiteral("Installed"),
                        QStringLiteral("Language"),
                        QStringLiteral("Download and install now?")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString languages[] = {QStringLiteral("en"), QStringLiteral("ru"), QString()};
    const QString language = languages[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const PackageInfo info = readPackageInfo(fuzzFile(data + 1, size - 1), language);
    const Expected e = expectedFrom(bytes, language);

    FUZZ_CHECK(info.packageFile() == e.file);
    FUZZ_CHECK(info.screenshotCount() == e.screens);
    FUZZ_CHECK(info.packageHash() == e.hash);
    const QString page = packagePage(info, labels);
    FUZZ_CHECK(page == block(e.description, labels.description, ":<br/>", "<hr/>") +
                           block(e.size, labels.size, ": ", "<br/>") +
                           block(e.version, labels.version, ": ", "<br/>") +
                           block(e.languages, labels.languages, ": ", "<hr/>") +
                           QStringLiteral("<b>") + labels.installNow + QStringLiteral("</b>"));
    if (!hasDotDotComponent(e.file))
        FUZZ_CHECK(QDir::cleanPath(QStringLiteral("/prog/cache//pkg/") + e.file)
                       .startsWith(QStringLiteral("/prog/cache/")));

    const QString tamed = tameRichText(page);
    FUZZ_CHECK(onlyHarmlessTags(tamed));
    FUZZ_CHECK(tamed.size() <= 4 * 64 * 1024);
    FUZZ_CHECK(tamed.count(QStringLiteral("<td")) + tamed.count(QStringLiteral("<th")) <= 400);
    if (page.size() <= 64 * 1024) {
        for (const auto& value : {e.description, e.size, e.version, e.languages})
            if (value && !value->contains(QLatin1Char('<')))
                FUZZ_CHECK(tamed.contains(*value));
    }
    if (tamed.size() <= 64 * 1024)
        FUZZ_CHECK(tameRichText(tamed) == tamed);
    return 0;
}
