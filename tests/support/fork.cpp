#include "tests/support/fork.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace kiv_test {
namespace {

// An exception must not carry the child back into the test runner.
[[noreturn]] void RunAndExit(const std::function<std::string()>& body, int pipe) noexcept {
  const std::string result = body();
  _exit(write(pipe, result.data(), result.size()) < 0 ? 1 : 0);
}

}  // namespace

ForkedChild::ForkedChild(const std::function<std::string()>& body) {
  int ends[2];
  std::fflush(nullptr);
  if (pipe2(ends, O_CLOEXEC) != 0 || (pid_ = fork()) < 0) throw std::runtime_error("Cannot fork");
  if (pid_ == 0) RunAndExit(body, ends[1]);
  close(ends[1]);
  result_pipe_ = ends[0];
}

std::string ForkedChild::Result() {
  std::string result;
  char chunk[4096];
  for (ssize_t count; (count = TEMP_FAILURE_RETRY(read(result_pipe_, chunk, sizeof chunk))) > 0;) {
    result.append(chunk, static_cast<size_t>(count));
  }
  Reap();
  return result;
}

void ForkedChild::Kill() {
  if (result_pipe_ >= 0) kill(pid_, SIGKILL);
  Reap();
}

void ForkedChild::Reap() {
  if (result_pipe_ < 0) return;
  TEMP_FAILURE_RETRY(waitpid(pid_, nullptr, 0));
  close(std::exchange(result_pipe_, -1));
}

}  // namespace kiv_test
