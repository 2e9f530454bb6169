// SPDX-License-Identifier: GPL-2.0-or-later
// How a package server lays out its files, and how Bundor's cache mirrors
// them: the one place that names them. Bundor and bundor-repo both use it.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ServerLayout {

/// The names a server's tree is made of.
QString listingName();       // "E2.list", a folder's listing
QString infoName();          // "i.nfo", a package's information file
QString screenshotsName();   // "screens", a package's folder of screenshots
QString rootName();          // "E2.root", a signed tree's root: signature, table, root listing
QString signedListingName(); // "E2.signed", a folder's listing with its proof
QString signedInfoName();    // "i.signed", a package's i.nfo with its proof and hashes
QString indexName();         // "E2.idx", the root's index of every package
QString packedIndexName();   // "E2.idx.gz", the same index packed with gzip
QString indexDiffName();     // "E2.idx.diff", the diff from the index before to this one
QString publicKeyName();     // "E2.pub", the public key that signs the tree, beside its root
QString webPageName();       // "index.html", the web page of the root, a folder or a package

/// Paths relative to the server's root (and to the cache's). folder is a
/// path as Bundor forms it: "" at the root, nested folders carry their own
/// "/", so root-level files have two slashes in a row here (fileUrl()
/// writes them once).

/// A folder's listing on the server: folder + "/E2.list".
QString listingFile(const QString& folder);
/// The name a listing has in the cache: "list".
QString cachedListingName();
/// The same listing in the cache: folder + "/list".
QString cachedListingFile(const QString& folder);
/// The cache's folder of a signed server's files kept between visits: ".kept".
QString keptName();
/// True when name, one component of a path, is one the cache keeps
/// Bundor's own files under: the kept folder, the plain stand-ins' folder, a cached listing and the
/// signed pages kept beside the plain files, the root. No server's name may
/// hold one, so that no server writes what Bundor reads as its own.
bool isOwnName(const QString& name);
/// The signed page a signed server proves a cached listing, i.nfo or
/// screenshot with, kept beside it in the cache: cachedFile + ".signed".
QString cachedProofFile(const QString& cachedFile);
/// A package's directory, ending with "/": folder + "/" + name + "/".
QString packageDir(const QString& folder, const QString& name);
/// The information file of packageDir (which ends with "/").
QString infoFile(const QString& packageDir);
/// Screenshot number n of packageDir: "screens/" + n + ".png" in it.
QString screenshotFile(const QString& packageDir, int n);

/// The signed root: "/E2.root".
QString rootFile();

/// path with doubled "/" counted once and no leading one ("games/chess/i.nfo");
/// null for a path ending with "/" or with an empty, "." or ".." name.
QString normalPath(const QString& path);
/// The same for a folder or directory, "" for the root.
QString normalDir(const QString& dir);
/// The name a signed root's table gives a folder's node: its signed
/// listing's normal path ("E2.signed" at the root, "games/E2.signed"). A
/// small folder has none: the table holds each of its pages' own hashes
/// under the plain file's normal path ("games/E2.list", "games/chess/i.nfo").
QString folderKey(const QString& folder);
/// A screenshot's signed copy (path + ".signed"): the picture with its proof.
QString signedScreenshot(const QString& path);

/// Where a signed tree proves a listing or an i.nfo: the folder whose node
/// covers it ("a/b", "" for the root), its leaf's name there ("E2.list",
/// or the package's), and the signed page that carries it.
struct PagePlace {
    QString folder;
    QString leaf;
    QString signedFile;
};
/// The place of a listing or i.nfo at path (as Bundor forms it); none for
/// any other file.
std::optional<PagePlace> pagePlace(const QString& path);

/// Whether text holds only the characters no parser of a command line
/// reads as more than a letter: A-Z a-z 0-9 - . _ ~ /. Every byte a server
/// chose reaches a command in this alphabet (URLs add percent-escapes).
bool isPlainText(QStringView text);

/// The cache's folder of plain stand-ins: ".plain".
QString plainName();
/// The name under which the file at path (below the cache, as Bundor forms
/// it) is handed to a command: path itself when it is plain text, else
/// ".plain/" + the SHA-256 (lower-case hex) of its normal path's UTF-8, with
/// the extension of its last name when that is 1 to 8 ASCII letters and
/// digits ("games/sn$ke.mpkg" -> ".plain/<64 hex digits>.mpkg"). The same
/// path always gives the same stand-in, and two paths never one; no server
/// path reaches one (".plain" is an own name, isOwnName).
QString plainStandIn(const QString& path);

/// The URL of relative on server (a base URL ending with "/"): the server's
/// scheme and authority as they stand, and its path and relative's with
/// every byte of their UTF-8 that is not plain text percent-encoded (a "%"
/// of the server's own that starts an escape stays), over http:// and
/// ftp:// alike, joined by one "/" and with no empty path segment (runs
/// of "/" written once), whether server ends with "/" or not. Empty when
/// server names no scheme and authority.
QString fileUrl(const QString& server, const QString& relative);

/// Whether url is scheme://authority followed by a path of plain text and
/// percent-escapes only, as fileUrl makes them (the authority is not judged).
bool hasInertPath(const QString& url);

/// Whether url can be a server a signed root names (a mirror): http://,
/// https:// or ftp://, a host of ASCII letters, digits, "." and "-" (or an
/// IPv6 address in brackets), an optional port of digits, no user name, and
/// a path of plain text and percent-escapes ending with "/".
bool isPlainServerUrl(const QString& url);

} // namespace ServerLayout
