// Packing the library's logs for an upload. These block on the disk.
#pragma once

#include <string>
#include <vector>

namespace kiv_statistics {

enum class Listing { kFiles, kFilesBelow, kEverythingBelow };

// Appends the paths of what `folder` holds.
void ListFolder(const std::string& folder, Listing listing, std::vector<std::string>& paths);

// Zips `files`, which lie in the application data folder, into "<prefix><date>_<time>.zip" there;
// a name that is taken gets a number. The archive's path, or empty when it cannot be written.
std::string WriteLogArchive(const std::string& prefix, const std::vector<std::string>& files);

}  // namespace kiv_statistics
