/*
 * Lists log files and packs them into a zip archive in the app data folder. WriteLogArchive first
 * reserves a file name that is free, then compresses into that file, and returns an empty path on
 * failure.
 */
#include "statistics/log_archive.h"

#include <cerrno>

#include "base/files/file_enumerator.h"
#include "base/time/time.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/strings/string_util.h"
#include "extension/zip/zip.h"

namespace kiv_statistics {
namespace {

// Creating the file is what takes the name, also from another process that shares the folder.
std::string ReserveArchivePath(const std::string& start) {
  base::Time::Exploded now;
  base::Time::Now().Explode(/*is_local=*/true, &now);
  const std::string stem =
      start + kbase::StringPrintf("%04d%02d%02d_%02d%02d%02d", now.year, now.month,
                                  now.day_of_month, now.hour, now.minute, now.second);
  for (int taken = 0;; ++taken) {
    // Within the same second the names run stem.zip, stem_1.zip, stem_2.zip.
    const std::string path = stem + (taken ? "_" + std::to_string(taken) : "") + ".zip";
    // The "x" makes opening fail if the file exists. The handle closes at once, and the empty file
    // holds the name.
    if (kbase::ScopedFile(kbase::OpenFileShared(path, "wbx"))) return path;
    // Another number cannot cure any other error, so the loop must end here.
    if (errno != EEXIST) return {};
  }
}

}  // namespace

void ListFolder(const std::string& folder, Listing listing, std::vector<std::string>& paths) {
  using base::FileEnumerator;
  const int folders = listing == Listing::kEverythingBelow ? FileEnumerator::DIRECTORIES : 0;
  // Every listing except kFiles descends into subfolders.
  FileEnumerator walk(base::FilePath::FromUTF8Unsafe(folder), listing != Listing::kFiles,
                      FileEnumerator::FILES | folders);
  for (base::FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
    paths.push_back(path.AsUTF8Unsafe());
  }
}

std::string WriteLogArchive(const std::string& prefix, const std::vector<std::string>& files) {
  const std::string folder = kbase::GetAppDataPath();
  const std::string path = ReserveArchivePath(folder + prefix);
  if (path.empty() || kbase::CompressFilesToZip(path, folder, files)) return path;
  // Removes the reserved file, which would otherwise remain without a complete archive in it.
  kbase::DeleteFile(path);
  return {};
}

}  // namespace kiv_statistics
