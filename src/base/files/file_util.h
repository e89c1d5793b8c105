#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/files/file.h"
#include "base/files/file_path.h"

// Synchronous file operations for any thread. They neither log nor throw, and what a failed one has
// done so far stays done. Names are taken literally: there are no wildcards.
namespace base {

// These follow links.
bool PathExists(const FilePath& path);
bool DirectoryExists(const FilePath& path);
bool GetFileInfo(const FilePath& path, File::Info* info);
bool GetFileSize(const FilePath& path, int64_t* size);

// Makes missing parents too. True also when the folder exists. `error` may be null.
bool CreateDirectory(const FilePath& path);
bool CreateDirectoryAndGetError(const FilePath& path, File::Error* error);

// A folder must be empty unless `recursive`. Of a link only the link is deleted. True also when
// nothing was there.
bool DeleteFile(const FilePath& path, bool recursive);

// CopyFile, Move and ReadFileToString refuse paths that reference a parent.

// Overwrites `to`, which its owner can write afterwards.
bool CopyFile(const FilePath& from, const FilePath& to);

// Copies a file, or the files of a folder, or with `recursive` the whole tree, whose links stay
// links. A tree goes into `to` under its own name if that folder exists, and else becomes `to`.
// Nothing is copied into or below itself.
bool CopyDirectory(const FilePath& from, const FilePath& to, bool recursive);

// Replaces a file at `to`, and works across volumes. On failure errno tells why renaming failed.
bool Move(const FilePath& from, const FilePath& to);

// Removes "." and ".." by the text alone; the path need not exist. Empty on failure.
FilePath MakeAbsoluteFilePath(const FilePath& path);

// The absolute path, free of links, of something that exists. Empty on failure.
FilePath ResolveLinks(const FilePath& path);

bool GetTempDir(FilePath* path);
// The temporary folder for a user without a home.
FilePath GetHomeDir();
bool GetCurrentDirectory(FilePath* path);
bool SetCurrentDirectory(const FilePath& path);

// Like fopen, and closed on exec.
FILE* OpenFile(const FilePath& path, const char* mode);
// True for null.
bool CloseFile(FILE* file);

// Clears `contents` first, which may be null.
bool ReadFileToString(const FilePath& path, std::string* contents);

// Creates or truncates the file. Answers `size`, or -1.
int WriteFile(const FilePath& path, const char* data, int size);

}  // namespace base
