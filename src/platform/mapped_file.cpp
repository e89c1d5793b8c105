#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool MappedFile::Map(const std::string& path, size_t size) {
  Unmap();
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (file < 0) return false;

  // The blocks are allocated now: on a full disk, a store into a hole would raise SIGBUS.
  int error;
  do {
    error = posix_fallocate(file, 0, static_cast<off_t>(size));
  } while (error == EINTR);
  if (error == 0) {
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (view == MAP_FAILED) {
      error = errno;
    } else {
      data_ = static_cast<char*>(view);
      size_ = size;
    }
  }
  close(file);
  errno = error;
  return IsMapped();
}

void MappedFile::Unmap() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
