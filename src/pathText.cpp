// SPDX-License-Identifier: GPL-2.0-or-later
#include "pathText.h"

#include "format/serverIndex.h"

#include <QFontMetrics>

#include <algorithm>

// Laid out one character after another, a text's shorter ends are never
// wider. Marks, controls and the scripts that are shaped or run right to
// left can make a later, shorter end wider again.
static bool shorterIsNarrower(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && (u < 0x7f || u >= 0xa0) && u < 0x0590 && !c.isMark();
    });
}

QString shortenPath(const QString& text, int width, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    // The n-th step leaves "..." + text.mid(n + 3). Guess the first fitting
    // step from the characters' own widths, then settle it by measuring only
    // the short candidates, never the whole text again.
    const auto candidate = [&](int step) { return dots + text.mid(step + 3); };
    const auto fits = [&](int step) { return metrics.horizontalAdvance(candidate(step)) <= width; };
    const int last = qMax(1, int(text.size()) - 3);
    const auto firstFitFrom = [&](int step) {
        for (; step <= last; ++step)
            if (fits(step))
                return candidate(step);
        return dots;
    };
    if (!shorterIsNarrower(text))
        return firstFitFrom(1);
    // Fractional widths: rounding each character would put the guess a step off.
    const QFontMetricsF exact(metrics);
    qreal budget = width - exact.horizontalAdvance(dots);
    int start = text.size();
    for (; start > 0; --start) {
        const qreal advance = exact.horizontalAdvance(text.at(start - 1));
        if (advance > budget)
            break;
        budget -= advance;
    }
    int step = qBound(1, start - 3, last);
    if (fits(step)) {
        while (step > 1 && fits(step - 1))
            --step;
        return candidate(step);
    }
    return firstFitFrom(step + 1);
}

QString cutIndexedRow(const IndexedPackage& package, int width, const QFontMetrics& metrics)
{
    const QString row = indexedRow(package);
    if (metrics.horizontalAdvance(row) <= width)
        return row;
    if (!package.folder.isEmpty()) {
        const QString head = package.name + IndexedRowSeparator;
        // The pieces' widths need not add up to the whole's: settled on the whole.
        for (int room = width - metrics.horizontalAdvance(head); room > 0; --room) {
            const QString folder = metrics.elidedText(package.folder, Qt::ElideMiddle, room);
            if (folder.isEmpty())
                break;
            if (metrics.horizontalAdvance(head + folder) <= width)
                return head + folder;
        }
    }
    return metrics.elidedText(package.name, Qt::ElideRight, width);
}
