#include "extension/zip/zip.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <utility>

#include "base/files/file_path.h"
#include "extension/file/file_util.h"

namespace kbase {
namespace {

constexpr int kMaxZipLevel = 10;
constexpr size_t kChunkSize = 64 * 1024;
// What the classic format can hold.
constexpr size_t kMaxEntries = 0xFFFF;
constexpr int64_t kMaxArchiveSize = 0xFFFFFFFF;
constexpr uLong kMadeOnUnix = 3 << 8;
constexpr uLong kRegularFileAttributes = 0100644UL << 16;
constexpr uLong kUtf8NameFlag = 1 << 11;

zip_fileinfo EntryInfoOfNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  zip_fileinfo info{};
  info.tmz_date.tm_year = local.tm_year + 1900;
  info.tmz_date.tm_mon = local.tm_mon;
  info.tmz_date.tm_mday = local.tm_mday;
  info.tmz_date.tm_hour = local.tm_hour;
  info.tmz_date.tm_min = local.tm_min;
  info.tmz_date.tm_sec = local.tm_sec;
  info.external_fa = kRegularFileAttributes;
  return info;
}

bool BeginsLikeAnArchive(FILE* file) { return std::fgetc(file) == 'P' && std::fgetc(file) == 'K'; }

class ZipWriter {
 public:
  ZipWriter(const std::string& path, int level, bool append)
      : file_(OpenFileShared(path, append ? "r+b" : "wb")), level_(level) {
    // minizip would append to a file of any kind.
    if (!file_ || (append && !BeginsLikeAnArchive(file_.get()))) return;
    // minizip works on our stream, which is closed on exec and whose errors we can see.
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.opaque = file_.get();
    functions.zopen64_file = [](voidpf file, const void*, int) { return file; };
    functions.zclose_file = [](voidpf, voidpf) { return 0; };
    zip_ = zipOpen2_64(path.c_str(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE,
                       nullptr, &functions);
  }
  ~ZipWriter() { Close(); }

  bool is_open() const { return zip_ != nullptr; }

  // False when the archive is spoilt. Leaving a file out is no failure.
  bool Add(const std::string& name, const std::string& path) {
    const int64_t size = GetFileSize(path);
    if (entries_ == kMaxEntries || ftello(file_.get()) + size > kMaxArchiveSize) return true;
    const ScopedFile source(FilePathExists(path, false) ? OpenFileShared(path, "rb") : nullptr);
    if (!source) return true;
    // An entry cannot be taken back, so the file has to prove readable first.
    if (std::fgetc(source.get()) == EOF && std::ferror(source.get())) return true;
    std::rewind(source.get());

    if (!OpenEntry(name)) return false;
    const bool copied = Copy(source.get(), static_cast<size_t>(size));
    return zipCloseFileInZip(zip_) == ZIP_OK && copied;
  }

  bool Close() {
    return zip_ && zipClose(std::exchange(zip_, nullptr), nullptr) == ZIP_OK &&
           !std::ferror(file_.get()) && std::fclose(file_.release()) == 0;
  }

 private:
  bool OpenEntry(const std::string& name) {
    ++entries_;
    const zip_fileinfo info = EntryInfoOfNow();
    return zipOpenNewFileInZip4(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                level_ == 0 ? 0 : Z_DEFLATED, level_, /*raw=*/0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, /*password=*/nullptr, 0,
                                kMadeOnUnix, kUtf8NameFlag) == ZIP_OK;
  }

  // A log may grow or be trimmed while it is packed: `size` is an upper bound.
  bool Copy(FILE* source, size_t size) {
    std::string chunk(kChunkSize, '\0');
    while (const size_t count = std::fread(chunk.data(), 1, std::min(size, kChunkSize), source)) {
      if (zipWriteInFileInZip(zip_, chunk.data(), static_cast<unsigned>(count)) != ZIP_OK) {
        return false;
      }
      size -= count;
    }
    return !std::ferror(source);
  }

  ScopedFile file_;
  zipFile zip_ = nullptr;
  const int level_;
  size_t entries_ = 0;
};

// `folder` ends with a separator. Empty for a path that leads out of it.
std::string EntryName(const std::string& folder, std::string_view path) {
  if (folder.empty()) return {};
  if (path.starts_with(folder)) {
    path.remove_prefix(std::min(path.find_first_not_of('/', folder.size()), path.size()));
  }
  const std::string name(path);
  const bool outside =
      name.starts_with('/') || base::FilePath::FromUTF8Unsafe(name).ReferencesParent();
  return outside ? std::string() : name;
}

}  // namespace

bool CompressFilesToZip(const std::string& zip_path, const std::string& base_dir,
                        const std::vector<std::string>& files, int level, int mode) {
  if (level > kMaxZipLevel) return false;
  ZipWriter writer(zip_path, level < 0 ? kDefaultZipLevel : std::min(level, Z_BEST_COMPRESSION),
                   mode != kZipCreate);
  if (!writer.is_open()) return false;

  const std::string folder = PathWithTrailingSeparator(base_dir);
  for (const std::string& file : files) {
    const std::string name = EntryName(folder, file);
    if (!name.empty() && !writer.Add(name, folder + name)) return false;
  }
  return writer.Close();
}

}  // namespace kbase
