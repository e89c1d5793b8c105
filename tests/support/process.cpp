#include "tests/support/process.h"

#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tests/support/files.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers replace malloc, and keep freed memory aside for a while.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kiv_test {

namespace fs = std::filesystem;

std::vector<std::string> ThreadNames() {
  std::vector<std::string> names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name = ReadFile(task.path() / "comm");
    if (name.empty()) continue;  // The thread ended after it was listed.
    name.pop_back();
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t ThreadCount() { return ThreadNames().size(); }

std::vector<pid_t> ThreadIds() {
  std::vector<pid_t> ids;
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    ids.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::string> ThreadsBeyond(const std::vector<pid_t>& ids) {
  std::vector<std::string> names;
  for (const pid_t id : ThreadIds()) {
    if (std::binary_search(ids.begin(), ids.end(), id)) continue;
    std::string name = ReadFile("/proc/self/task/" + std::to_string(id) + "/comm");
    if (name.empty()) continue;  // The thread ended after it was listed.
    name.pop_back();
    names.push_back(std::move(name));
  }
  return names;
}

size_t DescriptorCount() {
  const auto listed = std::distance(fs::directory_iterator("/proc/self/fd"), {});
  return static_cast<size_t>(listed) - 1;  // One of them reads the list.
}

size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
#endif
}

CommandResult RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "re");
  if (pipe == nullptr) throw std::system_error(errno, std::generic_category(), command);
  std::string output;
  char buffer[4096];
  while (const size_t size = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, size);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(output)};
}

ChildProcess::ChildProcess(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A group of its own, so that the processes that it forks end with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const int error = posix_spawnp(&pid_, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), arguments.front());
}

int ChildProcess::Wait() {
  // Left for the destructor to reap, so that the group's id is not given to another process.
  siginfo_t end{};
  waitid(P_PID, static_cast<id_t>(pid_), &end, WEXITED | WNOWAIT);
  return end.si_code == CLD_EXITED ? end.si_status : -1;
}

ChildProcess::~ChildProcess() {
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace kiv_test
