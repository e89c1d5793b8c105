#pragma once

#include <string>

// The folders in which the library keeps what outlives a run. Any thread.
namespace kbase {

// The setters turn "\" into "/" and end a non-empty text with "/".
void SetAppDataBaseDir(std::string folder);
void SetAppDataFolderName(std::string name);
void SetInstallDir(std::string folder);

// "KIV/" unless another name was set.
std::string GetAppDataFolderName();

// The base folder followed by the folder name, ending with "/". The folder may not exist yet.
std::string GetAppDataPath();

// $XDG_DATA_HOME, else ~/.local/share, made if missing and ending with "/". Empty on failure.
std::string GetLocalAppDataDir();

// The folder of this library's file, ending with "/". Empty on failure.
std::string GetModuleDirectory();

}  // namespace kbase
