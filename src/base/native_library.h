#pragma once

#include <cstdint>
#include <string>

#include "base/files/file_path.h"

namespace base {

// A loaded shared object. It stays loaded for the life of the process.
using NativeLibrary = void*;

struct NativeLibraryLoadError {
  uint32_t code = 0;  // ENOENT for a missing file, else ENOEXEC.
  std::string message;
};

// Null on failure. `error` may be null. The library's symbols stay out of the host's namespace.
NativeLibrary LoadNativeLibrary(const FilePath& path, NativeLibraryLoadError* error);

// Null if the library has no such export.
void* GetFunctionPointerFromNativeLibrary(NativeLibrary library, const char* name);

}  // namespace base
