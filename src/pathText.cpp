// SPDX-License-Identifier: GPL-2.0-or-later
#include "pathText.h"

#include <QFontMetrics>

QString shortenPath(const QString& text, int width, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    // The n-th step leaves "..." + text.mid(n + 3). Guess the first fitting
    // step from the characters' own widths, then settle it by measuring only
    // the short candidates, never the whole text again.
    const auto candidate = [&](int step) { return dots + text.mid(step + 3); };
    const auto fits = [&](int step) {
        return metrics.horizontalAdvance(candidate(step)) <= width;
    };
    const int last = qMax(1, int(text.size()) - 3);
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
    while (++step <= last)
        if (fits(step))
            return candidate(step);
    return dots;
}
