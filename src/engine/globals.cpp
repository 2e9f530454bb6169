// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/globals.h"

// Defined together so that they are constructed in this order and
// destroyed in the reverse one.
Settings programSettings;
QString& wget = programSettings.fetchLine;
QString prog_dir;
QString server;
QString lang_clear_cache;
QString lang_gprs;
QString lang_on;
QString lang_off;
QString lang_about;
QString lang_quit;
QString lang_options;
QString lang_screens;
QString lang_cancel;
QString lang_close;
QString lang_choise_server;
QString lang_serv_empty;
QString lang_try_connect;
QString lang_connect_f;
QString lang_connected;
QString lang_get_pack_list;
QString lang_sucess;
QString lang_list_error;
QString lang_info_get;
QString lang_start_install;
QString lang_pack_error;
QString lang_info_error;
QString lang_download;
QString lang_down_cancel;
QString lang_clearing;
QString lang_des;
QString lang_ver;
QString lang_size;
QString lang_lng;
QString lang_install_now;
