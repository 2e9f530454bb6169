// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DownloadQueue;
class OutcomeTexts;
class QPixmap;
class ZListBox;
class ZOptionsMenu;
struct ScreenTexts;

/// The Downloads list: the queue's entries in turn, each with its name and
/// its state, and its menu, whose Install again and Cancel are offered as
/// the highlighted row's entry allows.
class DownloadsList : public QObject {
    Q_OBJECT
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// The rows of queue's entries, in outcomes' texts, highlighted on list.
    DownloadsList(DownloadQueue& queue, const OutcomeTexts& outcomes, const ScreenTexts& texts,
                  const ZListBox& list, QObject* parent);
    ~DownloadsList() override;

    /// The list's menu, which the left soft key opens.
    ZOptionsMenu* menu() const { return rowMenu; }
    /// Lists the queue's entries by append; the ends among them count as seen.
    void show(const Append& append);
    /// The list is no longer shown: no row has an entry.
    void clear();
    /// Whether the menu has an entry for row's entry (select opens it there).
    bool offersOn(int row) const;

public slots:
    /// Cancel offered on a highlighted row that may be cancelled alone,
    /// Install again on an interrupted one.
    void offer();
    void cancel();
    void installAgain();

private:
    /// The queue entry of the highlighted row; 0 for none.
    int current() const;

    DownloadQueue& queue;
    const OutcomeTexts& outcomes;
    const ZListBox& list;
    ZOptionsMenu* rowMenu;
    QList<int> rows;
};
