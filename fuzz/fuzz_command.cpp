// SPDX-License-Identifier: GPL-2.0-or-later
// Command templates: whatever the substituted values hold, and whether each
// placeholder stands bare, in single or in double quotes, the command that
// reaches the shell splits into exactly the template's words with the
// values in place, and nothing in it is left for the shell to interpret.
// Templates are configuration, so they are made from a small set of parts;
// the values, which come from servers, are arbitrary (but for NUL, which
// runCommand refuses). And each value as a server's name reaches a command:
// its plain stand-in is plain text, the same every time, and the name itself
// when that is plain; its URL's path is plain text and escapes that decode
// to the name's bytes; a mirror URL taken as plain has an inert path.
#include "engine/commandTemplate.h"
#include "format/serverLayout.h"
#include "fuzzInput.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

enum class Quoting { Bare, Single, Double };

// A part is a literal or, when number > 0, the placeholder "%" + number,
// bare or in quotes of its own.
struct Part {
    QByteArray literal;
    int number = 0;
    Quoting quoting = Quoting::Bare;
};
using Word = std::vector<Part>;

// The words of a command line as a POSIX shell splits them, for the quoting
// this program writes: blanks, single and double quotes and backslashes.
// Nothing when a character the shell would act on stands unquoted.
std::optional<QList<QByteArray>> shellWords(const QByteArray& line)
{
    static const QByteArray special("|&;<>()$`*?[#~=");
    QList<QByteArray> words;
    QByteArray word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const qsizetype end = line.indexOf('\'', i + 1);
            if (end < 0)
                return std::nullopt;
            word += line.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == '\\') {
            if (++i == line.size())
                return std::nullopt;
            if (line[i] != '\n')
                word += line[i];
            inWord = inWord || line[i] != '\n';
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '$' || line[i] == '`')
                    return std::nullopt;
                if (line[i] == '\\' && i + 1 < line.size() &&
                    QByteArray("$`\"\\\n").contains(line[i + 1]))
                    ++i;
                word += line[i];
            }
            if (i == line.size())
                return std::nullopt;
            inWord = true;
        } else if (special.contains(c)) {
            return std::nullopt;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// Template words from the input's first bytes: each byte picks a literal or
// a placeholder, its quotes, and whether a new word starts.
std::vector<Word> templateWords(const uint8_t*& data, size_t& size)
{
    static const char* literals[] = {"busybox", "wget", "-O", "x", "a-b"};
    std::vector<Word> words(1);
    const size_t count = size > 0 ? 1 + data[0] % 8 : 0;
    for (size_t i = 1; i <= count && i < size; ++i) {
        const uint8_t choice = data[i];
        if (choice & 0x80 && !words.back().empty())
            words.emplace_back();
        Part part;
        if (choice & 0x40)
            part.number = 1 + (choice & 0x0f) % 12;
        else
            part.literal = literals[(choice & 0x0f) % 5];
        part.quoting = Quoting((choice >> 4 & 0x03) % 3);
        // A literal after a placeholder never starts with a digit here, so
        // each placeholder's number ends where the test expects.
        words.back().push_back(part);
    }
    const size_t used = qMin(size, count + 1);
    data += used;
    size -= used;
    return words;
}

// What of value, a server's name, reaches a command.
void checkPlainValues(const QString& value)
{
    const QString standIn = ServerLayout::plainStandIn(value);
    FUZZ_CHECK(ServerLayout::isPlainText(standIn));
    FUZZ_CHECK(standIn == ServerLayout::plainStandIn(value));
    FUZZ_CHECK((standIn == value) == ServerLayout::isPlainText(value));
    const QString base = QStringLiteral("ftp://h/b/");
    const QString url = ServerLayout::fileUrl(base, value);
    FUZZ_CHECK(url.startsWith(base) && ServerLayout::hasInertPath(url));
    // The name's bytes come back, joined to the base by its "/" and with a
    // run of "/" written once, as fileUrl joins them.
    QByteArray joined;
    for (const char c : value.toUtf8())
        if (c != '/' || (!joined.isEmpty() && !joined.endsWith('/')))
            joined += c;
    FUZZ_CHECK(QByteArray::fromPercentEncoding(url.mid(base.size()).toLatin1()) == joined);
    if (ServerLayout::isPlainServerUrl(value))
        FUZZ_CHECK(ServerLayout::hasInertPath(value) && !value.contains(QLatin1Char('@')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<Word> words = templateWords(data, size);
    QStringList values;
    for (const QByteArray& field :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        values.append(QString::fromUtf8(field));

    QString templ;
    QList<QByteArray> expected;
    for (const Word& word : words) {
        if (word.empty())
            continue;
        if (!templ.isEmpty())
            templ += QLatin1Char(' ');
        QByteArray text;
        for (const Part& part : word) {
            const QString quote = part.quoting == Quoting::Single   ? QStringLiteral("'")
                                  : part.quoting == Quoting::Double ? QStringLiteral("\"")
                                                                    : QString();
            templ += quote;
            if (part.number == 0) {
                templ += QString::fromLatin1(part.literal);
                text += part.literal;
            } else {
                templ += QLatin1Char('%') + QString::number(part.number);
                text += part.number <= values.size() ? values[part.number - 1].toUtf8()
                                                     : '%' + QByteArray::number(part.number);
            }
            templ += quote;
        }
        expected.append(text);
    }
    FUZZ_CHECK(isUsableTemplate(templ));
    const std::optional<QString> command = buildCommand(templ, values);
    FUZZ_CHECK(command.has_value());
    const std::optional<QList<QByteArray>> split = shellWords(command->toUtf8());
    FUZZ_CHECK(split.has_value());
    FUZZ_CHECK(*split == expected);
    for (const QString& value : values)
        checkPlainValues(value);
    return 0;
}
