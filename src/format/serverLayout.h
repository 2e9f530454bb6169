// SPDX-License-Identifier: GPL-2.0-or-later
// How a package server lays out its files, and how Bundor's cache mirrors
// them: the one place that names them. Bundor and bundor-repo both use it.
#pragma once

#include <QString>

#include <optional>

namespace ServerLayout {

/// The names a server's tree is made of.
QString listingName();     // "E2.list", a folder's listing
QString infoName();        // "i.nfo", a package's information file
QString screenshotsName(); // "screens", a package's folder of screenshots
QString sumName();         // "E2.sum", a signed directory's hash list
QString signatureName();   // "E2.sum.minisig", the root sum's signature
QString indexName();       // "E2.idx", the root's index of every package

/// Paths relative to the server's root (and to the cache's). folder is a
/// path as Bundor forms it: "" at the root, nested folders carry their own
/// "/", so root-level files have two slashes in a row on the server.

/// A folder's listing on the server: folder + "/E2.list".
QString listingFile(const QString& folder);
/// The same listing in the cache, where it is called "list".
QString cachedListingFile(const QString& folder);
/// A package's directory, ending with "/": folder + "/" + name + "/".
QString packageDir(const QString& folder, const QString& name);
/// The information file of packageDir (which ends with "/").
QString infoFile(const QString& packageDir);
/// Screenshot number n of packageDir: "screens/" + n + ".png" in it.
QString screenshotFile(const QString& packageDir, int n);

/// The hash list of a folder (as Bundor forms it) or of a packageDir:
/// dir + "/E2.sum", without a second "/" after a packageDir's.
QString sumFile(const QString& dir);
/// The signature beside the root's hash list: "/E2.sum.minisig".
QString signatureFile();

/// Where a signed tree lists a file: the directory whose E2.sum holds it,
/// as "a/b" ("" for the root), and the name it has there.
struct SumPlace {
    QString dir;
    QString name;
};
/// The place of the file at path (relative to the server, as Bundor forms
/// it; doubled "/" count once). A file is listed by its own directory's
/// sum, a screenshot in "screens/" by its package's, and a directory's sum
/// by its parent directory's, as "name/E2.sum". None for the root's sum
/// and for paths with an empty name, a "." or ".." component.
std::optional<SumPlace> sumPlace(const QString& path);

/// The cache below a program directory (which ends with "/"), with its "/".
QString cacheRoot(const QString& progDir);
/// The URL of relative on server (a base URL ending with "/"). Over http://
/// and https:// every byte of relative's UTF-8 that is not RFC 3986
/// unreserved or "/" is percent-encoded, so that blanks, "%", "#", "?" and
/// control bytes reach the server as names. ftp:// servers get names raw,
/// as busybox wget needs them; a name there with a control byte (a CR would
/// end the request line) gives no URL: empty.
QString fileUrl(const QString& server, const QString& relative);

} // namespace ServerLayout
