// SPDX-License-Identifier: GPL-2.0-or-later
#include "screenTexts.h"

#include "engine/globals.h"

// Fills the interface texts through one lookup function, asking for each by key with an English
// fallback. Three static tables pair a destination with its key and fallback: one for global
// strings, one for ScreenTexts members, one for the SizeUnits members nested inside. The loops at
// the end walk the tables in that order, writing the globals in place and the rest into a local
// object that is returned. The tables are built once but the lookups run on each call, so a second
// call overwrites the globals with its own lookup's texts.
ScreenTexts ScreenTexts::read(const Lookup& lookup)
{
    // A plain address serves here because the globals exist apart from any call; the two tables
    // below need member pointers, as the object they fill is created only after them.
    struct Fixed {
        QString* global;
        const char* key;
        const char* fallback;
    };
    // Keys and fallbacks are converted as Latin-1, one byte to one character, so a non-ASCII
    // letter typed in a UTF-8 source would come out as two or more wrong ones.
    static const Fixed fixed[] = {
        {&lang_clear_cache, "CLEAR_CACHE", "Clear cache"},
        {&lang_gprs, "GPRS_SWITCH", "GPRS switch"},
        {&lang_on, "ON", "on"},
        {&lang_off, "OFF", "off"},
        {&lang_about, "ABOUT", "About"},
        {&lang_quit, "QUIT", "Quit"},
        {&lang_options, "OPTIONS", "Options"},
        {&lang_screens, "SCREENS", "Screenshots"},
        {&lang_cancel, "CANCEL", "Cancel"},
        {&lang_close, "CLOSE", "Close"},
        {&lang_choise_server, "CHOISE_SERVER", "Choise server"},
        {&lang_serv_empty, "SERVER_LIST_EMPTY", "Server list empty"},
        {&lang_try_connect, "GPRS_CONNECTING", "GPRS connecting.."},
        {&lang_connected, "GPRS_CONNECTED", "GPRS connected"},
        {&lang_connect_f, "GPRS_CONNECT_FALSE", "GPRS connect false"},
        {&lang_get_pack_list, "GET_PACK_LIST", "Get package list"},
        {&lang_sucess, "SUCESS", "Sucess"},
        {&lang_list_error, "LIST_ERROR", "Error of getting package list"},
        {&lang_info_get, "INFO_GET", "Getting package's info"},
        {&lang_start_install, "START_INSTALL", "Start installing package"},
        {&lang_pack_error, "PACK_ERROR", "Error of getting package"},
        {&lang_info_error, "INFO_ERROR", "Error of getting information"},
        {&lang_download, "DOWNLOAD_PACK", "Downloading the package.."},
        {&lang_down_cancel, "DOWNLOAD_CANCEL", "Cancel of downloading"},
        {&lang_clearing, "CLEARING_CACHE", "Clearing cache files"},
        {&lang_des, "DESCRIPTION", "Description"},
        {&lang_ver, "VERSION", "Version"},
        {&lang_size, "SIZE", "Size"},
        {&lang_lng, "LANGUAGE", "Language"},
        {&lang_install_now, "INSTALL_NOW", "Download and install now?"},
    };
    // A member pointer names a field without needing an object, which lets the table be static
    // while each call fills a ScreenTexts of its own.
    struct Text {
        QString ScreenTexts::*text;
        const char* key;
        const char* fallback;
    };
    // A QString member of ScreenTexts without a row here is returned empty, so a new member needs
    // its row. Some rows share a fallback, as INSTALLED_VERSION, INSTALLED and INSTALLED_LIST do,
    // but their keys differ, so lookup can still word each one apart. The %1 of KEY_TO_ADD is not
    // filled in here.
    static const Text texts[] = {
        {&ScreenTexts::cancelDownload, "CANCEL_DOWNLOAD", "Cancel"},
        {&ScreenTexts::stalled, "STALLED", "Download stalled"},
        {&ScreenTexts::badSignature, "BAD_SIGNATURE", "Signature check failed"},
        {&ScreenTexts::unsignedServer, "UNSIGNED", "Unsigned server"},
        {&ScreenTexts::dataUsed, "DATA_USED", "Data used"},
        {&ScreenTexts::signatureChanged, "SIGNATURE_CHANGED", "Server signature changed"},
        {&ScreenTexts::checkDate, "CHECK_DATE", "Check the phone's date"},
        {&ScreenTexts::forgetKey, "FORGET_KEY", "Forget server key"},
        {&ScreenTexts::signedServer, "SIGNED", "Signed"},
        {&ScreenTexts::find, "FIND", "Find"},
        {&ScreenTexts::updates, "UPDATES", "Updates"},
        {&ScreenTexts::changes, "CHANGES", "What's new"},
        {&ScreenTexts::installedVersion, "INSTALLED_VERSION", "Installed"},
        {&ScreenTexts::installed, "INSTALLED", "Installed"},
        {&ScreenTexts::installFailed, "INSTALL_FAILED", "Installation failed"},
        {&ScreenTexts::noSpace, "NO_SPACE", "Not enough space"},
        {&ScreenTexts::hideDownload, "HIDE_DOWNLOAD", "Hide"},
        {&ScreenTexts::queued, "QUEUED", "Queued"},
        {&ScreenTexts::downloads, "DOWNLOADS", "Downloads"},
        {&ScreenTexts::updateAll, "UPDATE_ALL", "Update all"},
        {&ScreenTexts::refresh, "REFRESH", "Refresh"},
        {&ScreenTexts::whatsNew, "WHATS_NEW", "What's new"},
        {&ScreenTexts::waiting, "WAITING", "Waiting"},
        {&ScreenTexts::installing, "INSTALLING", "Installing"},
        {&ScreenTexts::cancelled, "CANCELLED", "Cancelled"},
        {&ScreenTexts::interrupted, "INTERRUPTED", "Interrupted"},
        {&ScreenTexts::installAgain, "INSTALL_AGAIN", "Install again"},
        {&ScreenTexts::back, "BACK", "Back"},
        {&ScreenTexts::keyToAdd, "KEY_TO_ADD", "key %1, its .pub goes in keys/"},
        {&ScreenTexts::keyForgotten, "KEY_FORGOTTEN", "Server key forgotten"},
        {&ScreenTexts::nothingFound, "NOTHING_FOUND", "Nothing found"},
        {&ScreenTexts::queueKept, "QUEUE_KEPT", "Downloads go on next start"},
        {&ScreenTexts::thisRun, "THIS_RUN", "this run"},
        {&ScreenTexts::inAll, "IN_ALL", "in all"},
        {&ScreenTexts::installedList, "INSTALLED_LIST", "Installed"},
        {&ScreenTexts::favourites, "FAVOURITES", "Favourites"},
        {&ScreenTexts::addFavourite, "ADD_FAVOURITE", "Add to favourites"},
        {&ScreenTexts::removeFavourite, "REMOVE_FAVOURITE", "Remove from favourites"},
        {&ScreenTexts::remove, "REMOVE", "Remove"},
        {&ScreenTexts::removing, "REMOVING", "Removing package"},
        {&ScreenTexts::removed, "REMOVED", "Removed"},
        {&ScreenTexts::removeFailed, "REMOVE_FAILED", "Removal failed"},
        {&ScreenTexts::addServer, "ADD_SERVER", "Add server"},
        {&ScreenTexts::editServer, "EDIT_SERVER", "Edit server"},
        {&ScreenTexts::deleteServer, "DELETE_SERVER", "Delete server"},
        {&ScreenTexts::notAServer, "NOT_A_SERVER", "Not a server URL"},
        {&ScreenTexts::listNotWritten, "LIST_NOT_WRITTEN", "Server list not written"},
        {&ScreenTexts::ok, "OK", "Ok"},
    };
    // The units need a row type of their own: a pointer to a SizeUnits member does not convert to
    // a pointer to a ScreenTexts member, and the latter cannot reach through units to a field
    // inside it.
    struct Unit {
        QString SizeUnits::*text;
        const char* key;
        const char* fallback;
    };
    static const Unit units[] = {
        {&SizeUnits::bytes, "BYTES", "bytes"},
        {&SizeUnits::kb, "KB", "Kb"},
        {&SizeUnits::mb, "MB", "Mb"},
    };
    // lookup must hold a function: an empty std::function throws on the first row, before any
    // global is set.
    for (const Fixed& text : fixed)
        *text.global = lookup(QString::fromLatin1(text.key), QString::fromLatin1(text.fallback));
    ScreenTexts read;
    // The dot binds tighter than .*, so text.text is read first and then applied to the object:
    // the STALLED row sets read.stalled, with "Download stalled" as the fallback.
    for (const Text& text : texts)
        read.*text.text = lookup(QString::fromLatin1(text.key), QString::fromLatin1(text.fallback));
    // Here the object is read.units, so the KB row sets read.units.kb.
    for (const Unit& unit : units)
        read.units.*unit.text =
            lookup(QString::fromLatin1(unit.key), QString::fromLatin1(unit.fallback));
    return read;
}
