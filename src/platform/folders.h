#pragma once

#include <string>

// Where things are for this user and this process. Each path is absolute, or empty when unknown.
namespace platform {

std::string HomeFolder();
std::string TempFolder();
std::string UserDataFolder();    // $XDG_DATA_HOME, else ~/.local/share.
std::string UserConfigFolder();  // $XDG_CONFIG_HOME, else ~/.config.

std::string ExecutableFile();
// The shared object that holds this code, or the executable if it was linked in.
std::string ModuleFile();

}  // namespace platform
