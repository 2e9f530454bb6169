// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZMultiTap.h"

// Turns repeated presses of a digit key into one of the characters that key carries. press() opens
// a key or steps the open one on, restarting the pause each time; the key closes when the pause
// runs out, which emits committed(), or through commit(), which emits nothing.
ZMultiTap::ZMultiTap(QObject* parent) : QObject(parent)
{
    pause.setSingleShot(true);
    pause.setInterval(CommitMs);
    connect(&pause, &QTimer::timeout, this, [this] {
        openKey = -1;
        emit committed();
    });
}

QString ZMultiTap::characters(int digit, Alphabet alphabet)
{
    // The keypad phones' usual layouts; 1 carries what package names hold
    // besides letters and digits.
    static const char16_t* const latin[] = {u" 0",   u".-_1", u"abc2",  u"def3", u"ghi4",
                                            u"jkl5", u"mno6", u"pqrs7", u"tuv8", u"wxyz9"};
    static const char16_t* const cyrillic[] = {u" 0",    u".-_1",  u"абвг2", u"дежз3", u"ийкл4",
                                               u"мноп5", u"рсту6", u"фхцч7", u"шщъы8", u"ьэюя9"};
    if (digit < 0 || digit > 9)
        return QString();
    if (alphabet == Digits)
        return QString(QChar(u'0' + digit));
    return QString::fromUtf16(alphabet == Cyrillic ? cyrillic[digit] : latin[digit]);
}

QString ZMultiTap::urlKeyCharacters()
{
    return QStringLiteral("./:-_~1");
}

void ZMultiTap::setUrlKey(bool url)
{
    // An open key's count indexes the old set of characters, so it is closed before the set
    // changes.
    commit();
    urlKey = url;
}

QString ZMultiTap::name(Alphabet alphabet)
{
    switch (alphabet) {
    case Cyrillic:
        return QStringLiteral("абв");
    case Digits:
        return QStringLiteral("123");
    case Latin:
        break;
    }
    return QStringLiteral("abc");
}

void ZMultiTap::setAlphabet(Alphabet alphabet)
{
    commit();
    letters = alphabet;
}

ZMultiTap::Tap ZMultiTap::press(int digit)
{
    const QString keyCharacters =
        urlKey && digit == 1 && letters != Digits ? urlKeyCharacters() : characters(digit, letters);
    if (keyCharacters.isEmpty())
        return {};
    // A key of one character (a digit alone) types anew at each press.
    const bool again = digit == openKey && keyCharacters.size() > 1;
    // With Latin "abc2", presses of 2 give taps 0, 1, 2, 3, then (3 + 1) % 4 = 0: a again.
    taps = again ? (taps + 1) % int(keyCharacters.size()) : 0;
    openKey = digit;
    pause.start();
    return {keyCharacters.at(taps), again};
}

void ZMultiTap::commit()
{
    pause.stop();
    // No digit equals -1, so the next press starts at its key's first character, even on the same
    // key.
    openKey = -1;
}
