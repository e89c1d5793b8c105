// What the first enter prepares on disk.
#pragma once

#include <string>

namespace kiv_chatroom {

// Chooses and makes the application data folder. A path without a separator names a folder among
// the user's local application data.
void setup_app_data_folder(const std::string& app_data_path);

// Opens the log in that folder's "log", unless it is open, and deletes expired log files.
void init_log(int level);

// Has the logger pass its lines to the application's log callback.
void ForwardLogToApp();

}  // namespace kiv_chatroom
