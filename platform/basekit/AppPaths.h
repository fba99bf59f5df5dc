#pragma once

#include <string>

namespace ov::common::tools {

// The user's application data folder ($XDG_DATA_HOME, else ~/.local/share)
// joined with `relative`. Backslashes in `relative` become slashes, so
// "vantiro\\config" names ~/.local/share/vantiro/config; a trailing separator
// is kept. Every path of the product's own files starts here. Empty when the
// user has no home folder (no HOME and no password entry) and no
// $XDG_DATA_HOME: our files are then nowhere, never in a shared folder.
std::string get_app_data_directory_utf8(const std::string& relative);

// The user's state folder ($XDG_STATE_HOME, else ~/.local/state) joined with
// `relative` as above: logs belong here, apart from the data they describe.
// Empty as above.
std::string get_state_directory_utf8(const std::string& relative);

// Empty when both folders above are known; else one line saying why they
// are not and what to set. Programs refuse to start with it.
std::string user_folders_problem();

// The application's configuration folder, "vantiro/config" under the data
// folder (not created).
std::string config_directory_utf8();

// Full path, folder (no trailing slash) and file name of the running program.
std::string get_app_path_utf8();
std::string get_app_directory_utf8();
std::string get_app_name_utf8();

// A private temporary folder (mode 0700) under $TMPDIR or /tmp; empty on failure.
std::string make_private_temp_directory(const std::string& prefix);

} // namespace ov::common::tools
