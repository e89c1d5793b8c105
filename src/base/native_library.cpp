#include "base/native_library.h"

#include <dlfcn.h>

#include <cerrno>

#include "base/files/file_util.h"

namespace base {

NativeLibrary LoadNativeLibrary(const FilePath& path, NativeLibraryLoadError* error) {
  // To dlopen an empty name is the host program.
  void* library = path.empty() ? nullptr : dlopen(path.value().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library) return library;
  const char* message = dlerror();
  if (error) {
    error->message = message ? message : "";
    error->code = PathExists(path) ? ENOEXEC : ENOENT;
  }
  return nullptr;
}

void* GetFunctionPointerFromNativeLibrary(NativeLibrary library, const char* name) {
  // To dlsym a null handle is the whole process.
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace base
