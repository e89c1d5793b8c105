#pragma once

#include <string>
#include <vector>

namespace kbase {

inline constexpr int kDefaultZipLevel = 6;
inline constexpr int kZipCreate = 0;
inline constexpr int kZipAppend = 1;

// Packs `files`, each named by its path below `base_dir`. Files that are missing, unreadable or
// elsewhere are left out. `level` runs from 0 to 10; a negative one means the default.
// False if the archive cannot be opened or written.
bool CompressFilesToZip(const std::string& zip_path, const std::string& base_dir,
                        const std::vector<std::string>& files, int level = kDefaultZipLevel,
                        int mode = kZipCreate);

}  // namespace kbase
