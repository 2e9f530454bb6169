// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/indexDiff.h"

#include "format/sha256.h"

#include <algorithm>

// Makes, reads and applies a line-based difference between two versions of an index. The text
// starts with the hash and size of both ends, followed by steps: "=N" keeps N lines of the base,
// "-N" skips N, and "+" carries a new line in full. make() writes it, parse() checks its form and
// fills the steps, and apply() runs them, giving a result only if both ends match their hash and
// size.
static QByteArray sha256(const QByteArray& data)
{
    return Sha256::of({data}).toHex();
}

// data's lines, each with its line feed (the last one's when it has one).
static QList<QByteArray> linesOf(const QByteArray& data)
{
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < data.size();) {
        const qsizetype end = data.indexOf('\n', at);
        const qsizetype next = end < 0 ? data.size() : end + 1;
        lines.append(data.mid(at, next - at));
        at = next;
    }
    return lines;
}

static QByteArray endLine(const char* key, const QByteArray& data)
{
    return key + sha256(data) + ' ' + QByteArray::number(data.size()) + '\n';
}

QByteArray IndexDiff::make(const QByteArray& base, const QByteArray& result)
{
    // parse() puts a line feed after each "+" line, so a result whose last line has none could not
    // be rebuilt.
    if (!result.isEmpty() && !result.endsWith('\n'))
        return QByteArray();
    const QList<QByteArray> from = linesOf(base), to = linesOf(result);
    QByteArray text = endLine("base=", base) + endLine("result=", result);
    char run = 0;
    qint64 count = 0;
    // Writes the run counted so far; with a count of 0, as after a "+" line, it writes nothing.
    const auto flush = [&] {
        if (count > 0)
            text += run + QByteArray::number(count) + '\n';
        count = 0;
    };
    const auto step = [&](char kind) {
        if (run != kind)
            flush();
        run = kind;
        ++count;
    };
    // A walk of both in step: an index is sorted, so one change costs its
    // lines alone; any other order still gives the result, at more lines.
    qsizetype i = 0, j = 0;
    // From lines a, b, d to a, c, d: a is equal, b sorts before c and is dropped, c is added, d is
    // equal, which gives "=1", "-1", "+c", "=1".
    while (i < from.size() || j < to.size()) {
        if (i < from.size() && j < to.size() && from.at(i) == to.at(j)) {
            step('=');
            ++i, ++j;
        } else if (i < from.size() && (j == to.size() || from.at(i) < to.at(j))) {
            step('-');
            ++i;
        } else {
            // The "+" line goes straight into text, so the pending run has to be written before it
            // to keep the steps in order.
            flush();
            run = '+';
            text += '+' + to.at(j++);
        }
    }
    flush();
    return text;
}

// "SHA256 SIZE" after key in line; none when it is not that.
static std::optional<IndexDiff::End> endOf(const QByteArray& line, const char* key)
{
    if (!line.startsWith(key))
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(qsizetype(qstrlen(key))).split(' ');
    bool number = false;
    // value(1) is empty when there is no second field, and then the number fails to parse; the
    // field count is checked below.
    const qint64 size = fields.value(1).toLongLong(&number);
    const QByteArray& hash = fields.first();
    if (fields.size() != 2 || !number || size < 0 || hash.size() != 64 ||
        !std::all_of(hash.cbegin(), hash.cend(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return IndexDiff::End{hash, size};
}

IndexDiff IndexDiff::parse(const QByteArray& text)
{
    IndexDiff diff;
    if (text.size() > MaxBytes || !text.endsWith('\n'))
        return diff;
    QList<QByteArray> lines = linesOf(text);
    // text ends with a line feed, so each line has one to lose here.
    for (QByteArray& line : lines)
        line.chop(1);
    const auto base = endOf(lines.value(0), "base=");
    const auto result = endOf(lines.value(1), "result=");
    if (!base || !result)
        return diff;
    diff.from = *base;
    diff.to = *result;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const char kind = line.isEmpty() ? 0 : line.at(0);
        if (kind == '+') {
            diff.steps.append({kind, 1, line.mid(1) + '\n'});
            continue;
        }
        bool number = false;
        const qint64 count = line.mid(1).toLongLong(&number);
        // One spelling: digits alone, no sign, no leading zero.
        if ((kind != '=' && kind != '-') || !number || count <= 0 ||
            line.mid(1) != QByteArray::number(count))
            return IndexDiff();
        diff.steps.append({kind, count, QByteArray()});
    }
    // Set only once each line has passed; apply() refuses a diff without it.
    diff.valid = true;
    return diff;
}

std::optional<QByteArray> IndexDiff::apply(const QByteArray& base) const
{
    // The steps only count lines, so on any other base they would keep and drop the wrong ones.
    if (!valid || base.size() != from.size || sha256(base) != from.sha256)
        return std::nullopt;
    const QList<QByteArray> lines = linesOf(base);
    QByteArray out;
    qsizetype at = 0;
    for (const Step& step : steps) {
        if (step.kind == '+') {
            // Nothing is taken from the base here, so at stays where it is.
            out += step.line;
        } else if (step.count > lines.size() - at) {
            // Compared with the lines left rather than added to at, so a huge count cannot
            // overflow.
            return std::nullopt;
        } else {
            for (qsizetype n = 0; n < step.count; ++n, ++at)
                if (step.kind == '=')
                    out += lines.at(at);
        }
        // Stops as soon as the output outgrows the promised size, without running the remaining
        // steps.
        if (out.size() > to.size)
            return std::nullopt;
    }
    // The steps must use up the base exactly: lines left over at the end are refused too, not kept
    // silently.
    if (at != lines.size() || out.size() != to.size || sha256(out) != to.sha256)
        return std::nullopt;
    return out;
}
