// SPDX-License-Identifier: GPL-2.0-or-later
// The program's global state: the settings, the program directory, the
// chosen server and the interface texts.
#pragma once

#include "engine/settings.h"

#include <QString>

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
