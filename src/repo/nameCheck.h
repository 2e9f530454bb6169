// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

/// What is wrong with a folder, package or package file name as Bundor uses
/// it: refused for a ".." component, or holding a character that URLs need
/// escaped (blanks, "%", "#", "?"), which the fetch command never does.
/// A null string for a good name.
QString nameProblem(const QString& name);

/// What is wrong with a listing entry's name in Bundor's cache: a last
/// component "list", "i.nfo" or "screens" takes the place of a cached
/// listing, information file or screenshot folder. Null for a good name.
QString cacheClash(const QString& name);

/// A doubt about a listing entry's or package file's name: a last component
/// that a signed tree or the cache beside it use for their own files
/// (".kept", "E2.root", "E2.signed", "i.signed", "list.signed",
/// "i.nfo.signed"). Null for a good name.
QString signedClash(const QString& name);

/// What is wrong with a listing entry's or package file's name beside the
/// web pages (bundor-repo html) and the published key: a last component
/// "index.html" takes a page's place, and so does "E2.pub" at the root
/// (atRoot, for a listing entry of the root). Null for a good name.
QString siteClash(const QString& name, bool atRoot);
