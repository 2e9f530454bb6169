// SPDX-License-Identifier: GPL-2.0-or-later
// The program's global state: the application object, the settings,
// the program directory, the chosen server and the interface texts.
#pragma once

#include "engine/settings.h"

#include <QString>

class QDaemonApp;

extern QDaemonApp* a;

/// The settings Bundor runs with: read from Bundor.cfg at start, and
/// handed to the work that follows them.
extern Settings programSettings;
/// Its fetch command (WgetLine).
extern QString& wget;
extern QString prog_dir;
extern QString server;

extern QString lang_clear_cache;
extern QString lang_gprs;
extern QString lang_on;
extern QString lang_off;
extern QString lang_about;
extern QString lang_quit;
extern QString lang_options;
extern QString lang_screens;
extern QString lang_cancel;
extern QString lang_close;
extern QString lang_choise_server;
extern QString lang_serv_empty;
extern QString lang_try_connect;
extern QString lang_connect_f;
extern QString lang_connected;
extern QString lang_get_pack_list;
extern QString lang_sucess;
extern QString lang_list_error;
extern QString lang_info_get;
extern QString lang_start_install;
extern QString lang_pack_error;
extern QString lang_info_error;
extern QString lang_download;
extern QString lang_down_cancel;
extern QString lang_clearing;
extern QString lang_des;
extern QString lang_ver;
extern QString lang_size;
extern QString lang_lng;
extern QString lang_install_now;
extern QString lang_cancel_download;
extern QString lang_stalled;
extern QString lang_bad_signature;
extern QString lang_unsigned;
extern QString lang_data_used;
extern QString lang_signature_changed;
extern QString lang_check_date;
extern QString lang_forget_key;
extern QString lang_signed;
extern QString lang_find;
extern QString lang_updates;
extern QString lang_changes;
extern QString lang_installed_version;
extern QString lang_installed;
extern QString lang_install_failed;
extern QString lang_no_space;
extern QString lang_hide_download;
extern QString lang_queued;
extern QString lang_downloads;
extern QString lang_update_all;
extern QString lang_waiting;
extern QString lang_installing;
extern QString lang_cancelled;
