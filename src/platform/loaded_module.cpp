/*
 * Asks the dynamic loader which module holds an address, and uses that to tell the host's
 * executable from the libraries around it. Only the section look-up goes to the file on disk: it
 * reads the ELF header, then finds the table of section names, then compares one section after
 * another until one matches.
 */
#include "platform/loaded_module.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <cstdio>
#include <memory>
#include <string>

namespace platform {
namespace {

// Only its address matters: it lies in whichever module this code was linked into.
const char kInOwnModule = 0;

const link_map* LinkMapOf(const void* address) {
  Dl_info info;
  void* map = nullptr;
  return dladdr1(address, &info, &map, RTLD_DL_LINKMAP) ? static_cast<link_map*>(map) : nullptr;
}

// The loader gives the executable no name.
bool IsExecutable(const link_map* map) { return map && map->l_name[0] == '\0'; }

bool ReadAt(FILE* file, size_t offset, void* data, size_t size) {
  return fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && fread(data, size, 1, file) == 1;
}

}  // namespace

const void* ModuleOf(const void* address) {
  Dl_info info;
  return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void* FindHostExport(const char* name) {
  if (IsExecutable(LinkMapOf(&kInOwnModule))) return nullptr;
  // The search begins with the executable, but goes on into the libraries, this one included.
  void* symbol = dlsym(RTLD_DEFAULT, name);
  // A name that the executable lacks may have been found in a library, so the symbol's owner
  // decides.
  return symbol && IsExecutable(LinkMapOf(symbol)) ? symbol : nullptr;
}

bool OwnModuleHasSection(std::string_view name) {
  // The section table is not mapped into memory.
  const link_map* own = LinkMapOf(&kInOwnModule);
  if (!own) return false;
  const std::unique_ptr<FILE, int (*)(FILE*)> file(
      fopen(IsExecutable(own) ? "/proc/self/exe" : own->l_name, "rbe"), fclose);
  ElfW(Ehdr) header;
  if (!file || !ReadAt(file.get(), 0, &header, sizeof header)) return false;

  const auto read_section = [&](size_t index, ElfW(Shdr) * section) {
    return ReadAt(file.get(), header.e_shoff + index * header.e_shentsize, section,
                  sizeof *section);
  };
  ElfW(Shdr) names;
  if (!read_section(header.e_shstrndx, &names)) return false;

  const std::string wanted(name);
  // One byte longer than the name, to take in the terminator: a search for ".tex" reads ".text"
  // and finds no match.
  std::string found(wanted.size() + 1, '\0');
  ElfW(Shdr) section;
  for (size_t i = 0; i < header.e_shnum && read_section(i, &section); ++i) {
    if (ReadAt(file.get(), names.sh_offset + section.sh_name, found.data(), found.size()) &&
        strcasecmp(found.c_str(), wanted.c_str()) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace platform
