#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <string_view>

// Files and folders by path text. Nothing here throws or logs; outputs stay as they were on failure
// unless said otherwise. Reading, copying and moving refuse a path with a ".." component.
namespace kbase {

// Whether the path exists and is a folder exactly when `is_directory` says so.
bool FilePathExists(const std::string& path, bool is_directory);

// 0 when it cannot be read.
int64_t GetFileSize(const std::string& path);

// Clears `contents` first.
bool ReadFileToString(const std::string& path, std::string* contents);

// Creates or truncates the file, but makes no folders. Answers the bytes written, or -1.
int WriteFile(const std::string& path, std::string_view data);

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

// Like fopen, and closed on exec. Null on failure. Give the result to a ScopedFile.
FILE* OpenFileShared(const std::string& path, const char* mode);

// Both replace an existing target.
bool CopyFile(const std::string& from, const std::string& to);
bool MoveFile(const std::string& from, const std::string& to);

// Makes missing parents too. True also when the folder exists.
bool CreateDirectory(const std::string& path);

// Deletes a file, a link, or a folder with all that it holds. True also when nothing was there.
bool DeleteFile(const std::string& path);

// The MD5 of the file's bytes in lower-case hex. The second form is empty on failure.
bool GetFileMd5(const std::string& path, std::string* md5);
std::string GetFileMd5(const std::string& path);

// The functions below cut path texts, and take both "/" and "\" for a separator.

// Up to and with the last separator. False if there is none after the first byte.
bool GetDirectoryOfPath(std::string_view path, std::string* directory);

// What follows the last backslash or, in a path without any, the last slash. False if nothing does.
bool GetFileNameOfPath(std::string_view path, std::string* name);

// The file name from its last dot on. False if it has none.
bool GetFileExtension(std::string_view path, std::string* extension);

// `name` in the directory of `path`. False if the path has no directory part.
bool ComposeSiblingPath(std::string_view path, std::string_view name, std::string* out);

// An empty path stays empty.
std::string PathWithTrailingSeparator(const std::string& path);

bool PathStartsWithSeparator(std::string_view path);

// Each component that a separator ended carries one "/": "/a//b" gives "/", "a/" and "b".
void SplitPathComponents(const char* path, std::list<std::string>* components);

}  // namespace kbase
