#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace kiv_test {

// Runs a function in a copy of this process, which should have no other threads yet. The child ends
// when the function returns, without running destructors or exit handlers.
class ForkedChild {
 public:
  explicit ForkedChild(const std::function<std::string()>& body);
  ~ForkedChild() { Kill(); }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the child's end. Answers what the function returned; empty if it never did.
  std::string Result();

  // SIGKILL, and waits.
  void Kill();

 private:
  void Reap();

  pid_t pid_ = -1;
  int result_pipe_ = -1;
};

}  // namespace kiv_test
