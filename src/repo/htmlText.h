// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

/// Text from a tree made fit for a web page: package authors write the
/// names and descriptions, so nothing of theirs reaches a page unescaped.
class HtmlText {
public:
    /// text as HTML text or a quoted attribute value: "<", ">", "&" and '"'
    /// written as references.
    static QString escaped(const QString& text);
    /// The reverse of escaped().
    static QString unescaped(const QString& html);
    /// A relative path as an href: every byte of its UTF-8 that is not RFC
    /// 3986 unreserved or "/" percent-encoded, so a name can neither end
    /// the attribute nor reach past its path (no "?", "#" or scheme).
    static QString href(const QString& path);
    /// A description made safe as the phone makes it (tameRichText), with
    /// its tags balanced: a closing tag without its opening one dropped,
    /// what stays open closed at the end, so that it cannot reach into the
    /// page around it.
    static QString description(const QString& richText);
};
