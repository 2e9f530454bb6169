// SPDX-License-Identifier: GPL-2.0-or-later
// Settings and interface texts, read once at start.
#include "mainWidget.h"

#include "SETUP_API.h"
#include "ZConfig.h"
#include "engine/globals.h"
#include "format/programLayout.h"
#include "serverSession.h"

void mainWidget::readCfg()
{
    ZConfig config(ProgramLayout::configFile(prog_dir), true);
    const QString group = QStringLiteral("Setting");
    programSettings =
        Settings::read([&config, &group](const QString& key, const QString& fallback) {
            return config.readEntry(group, key, fallback);
        });
    config.flush();
    session->setRequireSigned(programSettings.requireSigned);
    language = programSettings.language;
    if (language.isEmpty())
        SETUP_API::getLanguage(language);
}

void mainWidget::readLang()
{
    struct Text {
        QString* global;
        const char* key;
        const char* fallback;
    };
    static const Text texts[] = {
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
        {&lang_cancel_download, "CANCEL_DOWNLOAD", "Cancel"},
        {&lang_stalled, "STALLED", "Download stalled"},
        {&lang_bad_signature, "BAD_SIGNATURE", "Signature check failed"},
        {&lang_unsigned, "UNSIGNED", "Unsigned server"},
        {&lang_data_used, "DATA_USED", "Data used"},
        {&lang_signature_changed, "SIGNATURE_CHANGED", "Server signature changed"},
        {&lang_check_date, "CHECK_DATE", "Check the phone's date"},
        {&lang_forget_key, "FORGET_KEY", "Forget server key"},
        {&lang_signed, "SIGNED", "Signed"},
        {&lang_find, "FIND", "Find"},
        {&lang_updates, "UPDATES", "Updates"},
        {&lang_changes, "CHANGES", "What's new"},
        {&lang_installed_version, "INSTALLED_VERSION", "Installed"},
        {&lang_installed, "INSTALLED", "Installed"},
        {&lang_install_failed, "INSTALL_FAILED", "Installation failed"},
        {&lang_no_space, "NO_SPACE", "Not enough space"},
        {&lang_hide_download, "HIDE_DOWNLOAD", "Hide"},
        {&lang_queued, "QUEUED", "Queued"},
        {&lang_downloads, "DOWNLOADS", "Downloads"},
        {&lang_update_all, "UPDATE_ALL", "Update all"},
        {&lang_waiting, "WAITING", "Waiting"},
        {&lang_installing, "INSTALLING", "Installing"},
        {&lang_cancelled, "CANCELLED", "Cancelled"},
    };
    ZConfig config(ProgramLayout::languageFile(prog_dir, language), true);
    const QString group = QStringLiteral("Language");
    for (const Text& text : texts)
        *text.global = config.readEntry(group, QString::fromLatin1(text.key),
                                        QString::fromLatin1(text.fallback));
    config.flush();
}
