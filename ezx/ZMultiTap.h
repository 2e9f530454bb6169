// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

/// Multi-tap typing on the phone's digit keys: each key carries a few
/// characters; pressing the same key again within CommitMs moves to its next
/// character in place of the one typed last, and a pause or another key
/// commits the character.
class ZMultiTap : public QObject {
    Q_OBJECT
public:
    /// What the keys carry: Latin or Cyrillic letters (first those of the
    /// interface language), or their digits alone.
    enum Alphabet { Latin, Cyrillic, Digits };

    /// How long a character stays open to the next press of its key.
    static constexpr int CommitMs = 1000;

    /// What one press gives: the character, and whether it replaces the one
    /// typed by the press before (the same key again in time).
    struct Tap {
        QChar character;
        bool replaces = false;
    };

    explicit ZMultiTap(QObject* parent = nullptr);

    /// The characters of digit key (0 to 9) in the order presses go through
    /// them: its letters, then the digit; key 0 is a blank, then 0. With
    /// Digits, the digit alone.
    static QString characters(int digit, Alphabet alphabet);
    /// What key 1 carries for a URL (setUrlKey), in the order presses go
    /// through them: ". / : - _ ~", then 1.
    static QString urlKeyCharacters();
    /// How a find field shows alphabet: "abc", "абв", "123".
    static QString name(Alphabet alphabet);

    void setAlphabet(Alphabet alphabet);
    Alphabet alphabet() const { return letters; }
    /// Whether key 1 carries what a URL needs (urlKeyCharacters()) in place
    /// of what package names hold, whatever the letters.
    void setUrlKey(bool url);
    /// A press of digit key (0 to 9; anything else gives a null character).
    Tap press(int digit);
    /// Commits the open character: the next press types a new one.
    void commit();
    /// True while the character typed last may still change.
    bool isOpen() const { return openKey >= 0; }

signals:
    /// The open character was committed by the pause.
    void committed();

private:
    Alphabet letters = Latin;
    bool urlKey = false;
    QTimer pause;
    int openKey = -1;
    int taps = 0;
};
