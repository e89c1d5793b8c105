#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>

namespace kiv_test {

// Counts the lines on stderr that tell of a task that has let an exception out. All lines still get
// there. It must come before the library's threads, and go after them.
class EscapedExceptions {
 public:
  EscapedExceptions() {
    stderr = fopencookie(this, "w", {.write = Write});
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
  ~EscapedExceptions() {
    std::fclose(stderr);
    stderr = former_;
  }

  int count() const { return count_; }

 private:
  static ssize_t Write(void* self, const char* bytes, size_t size) {
    if (std::string_view(bytes, size).find(" threw: ") != std::string_view::npos) {
      ++static_cast<EscapedExceptions*>(self)->count_;
    }
    return write(STDERR_FILENO, bytes, size);
  }

  FILE* const former_ = stderr;
  std::atomic<int> count_ = 0;
};

}  // namespace kiv_test
