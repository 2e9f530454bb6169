// SPDX-License-Identifier: GPL-2.0-or-later
// Settings and interface texts, read once at start.
#include "mainWidget.h"

#include "SETUP_API.h"
#include "ZConfig.h"
#include "download.h"
#include "engine/commandTemplate.h"
#include "engine/globals.h"
#include "engine/placeholderReparsed.h"
#include "serverSession.h"

// A template whose quoting Bundor cannot follow, or which hands a value to a
// second shell, would let a server's names out of their quotes: it is
// refused, and the default runs instead.
static QString readTemplate(const ZConfig& config, const QString& key, const QString& fallback)
{
    const QString templ = config.readEntry(QStringLiteral("Setting"), key, fallback);
    if (isUsableTemplate(templ))
        return templ;
    if (placeholderReparsed(templ))
        qWarning("Bundor.cfg: %s: a placeholder of \"%s\" stands in text that a command reads "
                 "again as shell (sh -c, su -c, eval, a shell's standard input), where no quoting "
                 "holds; pass it as an argument (sh -c '... \"$1\"' sh %%1); using the default "
                 "\"%s\"",
                 qUtf8Printable(key), qUtf8Printable(templ), qUtf8Printable(fallback));
    else
        qWarning(
            "Bundor.cfg: %s: the quotes of \"%s\" do not close (or a placeholder stands inside "
            "`...` or ${...}); using the default \"%s\"",
            qUtf8Printable(key), qUtf8Printable(templ), qUtf8Printable(fallback));
    return fallback;
}

// A count setting: a decimal integer from 0 up; anything else keeps fallback.
static int readCount(const ZConfig& config, const QString& group, const QString& key, int fallback)
{
    bool ok = false;
    const int value = config.readEntry(group, key, QString()).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

void mainWidget::readCfg()
{
    ZConfig config(prog_dir + QStringLiteral("Bundor.cfg"), true);
    const QString group = QStringLiteral("Setting");
    wget =
        readTemplate(config, QStringLiteral("WgetLine"), QStringLiteral("busybox wget -O %1 %2"));
    installerLine =
        readTemplate(config, QStringLiteral("InstallerLine"),
                     QStringLiteral("/mmc/mmca1/.system/Dorvo/plugins/Installer/Installer -d %1"));
    downloadSettings.resumeLine =
        readTemplate(config, QStringLiteral("ResumeLine"), downloadSettings.resumeLine);
    downloadSettings.stallSeconds =
        readCount(config, group, QStringLiteral("StallSeconds"), downloadSettings.stallSeconds);
    maxPackageBytes = qint64(readCount(config, group, QStringLiteral("MaxPackageMiB"),
                                       int(maxPackageBytes >> 20)))
                      << 20;
    ServerSession::instance().setRequireSigned(
        readCount(config, group, QStringLiteral("RequireSigned"), 0) != 0);
    language = config.readEntry(group, QStringLiteral("Language"), QString());
    config.flush();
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
        {&lang_signed, "SIGNED", "Signed"},
        {&lang_find, "FIND", "Find"},
        {&lang_updates, "UPDATES", "Updates"},
        {&lang_changes, "CHANGES", "What's new"},
        {&lang_installed_version, "INSTALLED_VERSION", "Installed"},
        {&lang_installed, "INSTALLED", "Installed"},
        {&lang_install_failed, "INSTALL_FAILED", "Installation failed"},
    };
    ZConfig config(prog_dir + QStringLiteral("lang/") + language + QStringLiteral(".lng"), true);
    const QString group = QStringLiteral("Language");
    for (const Text& text : texts)
        *text.global = config.readEntry(group, QString::fromLatin1(text.key),
                                        QString::fromLatin1(text.fallback));
    config.flush();
}
