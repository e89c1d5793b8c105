/*
 * Works on files through the base library and cuts path texts. Functions that touch the disk wrap
 * their text in a FilePath and pass it on; GetFileMd5 reads through OpenFileShared and feeds
 * OpenSSL piece by piece. The path functions further down look only at the text, so the paths need
 * not exist. GetFileExtension builds on GetFileNameOfPath, and ComposeSiblingPath on
 * GetDirectoryOfPath.
 */
#include "extension/file/file_util.h"

#include <climits>
#include <utility>

#include "base/files/file_util.h"
#include "extension/encrypt/encrypt_methods.h"
#include "extension/strings/string_util.h"

namespace kbase {
namespace {

using base::FilePath;

constexpr std::string_view kSeparators = "\\/";

}  // namespace

bool FilePathExists(const std::string& path, bool is_directory) {
  base::File::Info info;
  return base::GetFileInfo(FilePath(path), &info) && info.is_directory == is_directory;
}

int64_t GetFileSize(const std::string& path) {
  int64_t size = 0;
  base::GetFileSize(FilePath(path), &size);
  return size;
}

bool ReadFileToString(const std::string& path, std::string* contents) {
  return base::ReadFileToString(FilePath(path), contents);
}

int WriteFile(const std::string& path, std::string_view data) {
  // Tested before the file is opened, so a refused text does not truncate an existing file.
  if (data.size() > INT_MAX) return -1;
  return base::WriteFile(FilePath(path), data.data(), static_cast<int>(data.size()));
}

FILE* OpenFileShared(const std::string& path, const char* mode) {
  return base::OpenFile(FilePath(path), mode);
}

bool CopyFile(const std::string& from, const std::string& to) {
  return base::CopyFile(FilePath(from), FilePath(to));
}

bool MoveFile(const std::string& from, const std::string& to) {
  return base::Move(FilePath(from), FilePath(to));
}

bool CreateDirectory(const std::string& path) { return base::CreateDirectory(FilePath(path)); }

bool DeleteFile(const std::string& path) { return base::DeleteFile(FilePath(path), true); }

bool GetFileMd5(const std::string& path, std::string* md5) {
  const ScopedFile file(OpenFileShared(path, "rb"));
  const OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
  const EVP_MD* algorithm = DigestOfMethod(encrypt_method::kMd5);
  if (!file || !context || !algorithm || !EVP_DigestInit_ex(context.get(), algorithm, nullptr)) {
    return false;
  }
  char chunk[16 * 1024];
  // A file of 40000 bytes comes in pieces of 16384, 16384 and 7232, so memory use does not grow
  // with the file.
  while (const size_t count = std::fread(chunk, 1, sizeof chunk, file.get())) {
    if (!EVP_DigestUpdate(context.get(), chunk, count)) return false;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  // fread answers 0 at the end and after an error alike; without ferror, a partly read file would
  // get a digest.
  if (std::ferror(file.get()) || !EVP_DigestFinal_ex(context.get(), digest, &size)) return false;
  BinaryToHexString(digest, size, *md5);
  return true;
}

std::string GetFileMd5(const std::string& path) {
  std::string md5;
  GetFileMd5(path, &md5);
  return md5;
}

bool GetDirectoryOfPath(std::string_view path, std::string* directory) {
  const size_t separator = path.find_last_of(kSeparators);
  if (separator == path.npos || separator == 0) return false;
  *directory = path.substr(0, separator + 1);
  return true;
}

bool GetFileNameOfPath(std::string_view path, std::string* name) {
  size_t separator = path.rfind('\\');
  // A slash counts only if there is no backslash: "a\b/c" gives "b/c", but "a/b" gives "b".
  if (separator == path.npos) separator = path.rfind('/');
  if (separator != path.npos) path.remove_prefix(separator + 1);
  if (path.empty()) return false;
  *name = path;
  return true;
}

bool GetFileExtension(std::string_view path, std::string* extension) {
  std::string name;
  // If this fails, the name stays empty and no dot is found. Dots in folders do not count: "a.b/c"
  // has no extension.
  GetFileNameOfPath(path, &name);
  const size_t dot = name.rfind('.');
  if (dot == name.npos) return false;
  *extension = name.substr(dot);
  return true;
}

bool ComposeSiblingPath(std::string_view path, std::string_view name, std::string* out) {
  // Built apart from `out`, so `path` and `name` may point into it.
  std::string directory;
  if (!GetDirectoryOfPath(path, &directory)) return false;
  *out = std::move(directory.append(name));
  return true;
}

std::string PathWithTrailingSeparator(const std::string& path) {
  return FilePath(path).AsEndingWithSeparator().value();
}

bool PathStartsWithSeparator(std::string_view path) { return path.find_first_of(kSeparators) == 0; }

void SplitPathComponents(const char* path, std::list<std::string>* components) {
  // Copied before the list is cleared, as `path` may point into one of its elements.
  const std::string text = SafeString(path);
  components->clear();
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = text.find_first_of(kSeparators, begin);
    components->push_back(text.substr(begin, end - begin));
    if (end != text.npos) components->back() += FilePath::kSeparator;
    // Skips a run of separators. For "/a//b", `begin` goes from 0 to 1, then 4, then npos, which
    // ends the loop.
    begin = text.find_first_not_of(kSeparators, end);
  }
}

}  // namespace kbase
