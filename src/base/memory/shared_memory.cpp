#include "base/memory/shared_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/rand_util.h"
#include "base/strings/stringprintf.h"
#include "platform/named_reservation.h"

namespace base {
namespace {

constexpr size_t kGranularity = 65536;
constexpr size_t kMaxSize = 0x7FFF0000;

std::string RandomName() {
  unsigned long long values[4];
  RandBytes(values, sizeof values);
  return StringPrintf("KvSharedMem_%016llx%016llx%016llx%016llx", values[0], values[1], values[2],
                      values[3]);
}

}  // namespace

bool SharedMemory::Create(const SharedMemoryCreateOptions& options) {
  if (options.size == 0 || options.size > kMaxSize) return false;
  Close();
  name_ = options.name_deprecated ? *options.name_deprecated : std::string();
  if (name_.empty() && options.share_read_only) name_ = RandomName();
  if (!name_.empty()) {
    reservation_.Set(platform::ReserveName(name_));
    if (!reservation_.IsValid()) return errno == EADDRINUSE && options.open_existing_deprecated;
  }

  const size_t rounded_size = (options.size + kGranularity - 1) / kGranularity * kGranularity;
  section_.Set(memfd_create("kiv_shared_memory", MFD_CLOEXEC));
  if (!section_.IsValid() || ftruncate(section_.Get(), static_cast<off_t>(rounded_size)) != 0) {
    Close();
    return false;
  }
  requested_size_ = options.size;
  return true;
}

bool SharedMemory::Open(const std::string& name, bool read_only) {
  name_ = name;
  read_only_ = read_only;
  return !name.empty() && platform::IsNameReserved(name);
}

void SharedMemory::Close() {
  section_.Close();
  reservation_.Close();
  requested_size_ = 0;
}

}  // namespace base
