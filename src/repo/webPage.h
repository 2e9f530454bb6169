// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// One page of a tree's web site: plain HTML with its style inside, no
/// script and nothing from outside the tree, laid out for a phone's screen
/// and a desktop's alike. Links are relative, so the site works wherever
/// the tree is served, and from the disk.
class WebPage {
public:
    /// What marks a page as bundor-repo's own: html writes over no other file.
    static QByteArray generatorMark();
    /// True when the file at path is a page html wrote (not through a link).
    static bool isOwnPage(const QString& path);

    /// A page at path (relative to the root, "games/index.html") with the
    /// title and heading title (plain text).
    WebPage(const QString& path, const QString& title);

    /// An href from this page to target, a path relative to the root.
    QString hrefTo(const QString& target) const;
    /// A link to target (relative to the root) reading text (plain text).
    QString linkTo(const QString& target, const QString& text) const;
    /// Adds html to the breadcrumb line above the heading, or to the body.
    void addCrumb(const QString& html);
    void add(const QString& html) { body += html; }

    QString path() const { return pagePath; }
    /// The page, UTF-8.
    QByteArray text() const;

private:
    QString pagePath;
    QString title;
    QString crumbs;
    QString body;
};
