#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kiv_test {

// The kernel's names (15 bytes at most) of this process's threads, sorted.
std::vector<std::string> ThreadNames();
size_t ThreadCount();
// The kernel's ids of this process's threads, sorted.
std::vector<pid_t> ThreadIds();
// The names of the threads that run now and are not among those ids: a thread that was ending when
// the ids were taken does not make the count of the others wrong.
std::vector<std::string> ThreadsBeyond(const std::vector<pid_t>& ids);
size_t DescriptorCount();
// What the process's allocations hold now, whichever allocator serves them.
size_t HeapBytesInUse();

struct CommandResult {
  int exit_code;  // -1 when a signal ended the command.
  std::string output;
};

// Runs a shell command to its end and collects its standard output.
CommandResult RunCommand(const std::string& command);

// A program, found on PATH, that runs beside the test and is killed when the object goes.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the program to end by itself. Answers its exit code, or -1 after a signal.
  int Wait();

 private:
  pid_t pid_ = -1;
};

}  // namespace kiv_test
