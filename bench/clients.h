#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "bench/processes.h"

namespace kiv_bench {

inline constexpr char kAccount[] = "alice";

// Counts events on the library's threads, and wakes the waiter only for the one that it waits for.
class Tally {
 public:
  void Add(uint64_t events = 1) {
    if (count_.fetch_add(events) + events < goal_) return;
    { std::lock_guard lock(mutex_); }
    reached_.notify_one();
  }

  // Runs `cause`, then waits until `events` more have been counted.
  template <typename Cause>
  void Await(uint64_t events, Cause&& cause) {
    goal_ = count_ + events;
    cause();
    std::unique_lock lock(mutex_);
    reached_.wait(lock, [this] { return count_ >= goal_; });
  }

 private:
  std::atomic<uint64_t> count_{0};
  std::atomic<uint64_t> goal_{0};
  std::mutex mutex_;
  std::condition_variable reached_;
};

// An application of one of the two public interfaces. Each operation returns when its callback has
// run; a failure ends the process.
class Client {
 public:
  virtual ~Client() = default;

  virtual void Enter(uint64_t room) = 0;
  virtual void Send(uint64_t room, const std::string& text) = 0;
  virtual void Leave(uint64_t room) = 0;
  // Answers the uploaded file's address. Only the object interface moves files.
  virtual std::string Upload(uint64_t /*room*/, const std::string& /*path*/) { MovesNoFiles(); }
  virtual void Download(uint64_t /*room*/, const std::string& /*url*/,
                        const std::string& /*path*/) {
    MovesNoFiles();
  }

  Tally received;

 private:
  [[noreturn]] static void MovesNoFiles() {
    std::fprintf(stderr, "bench: this interface moves no files\n");
    std::_Exit(EXIT_FAILURE);
  }
};

struct ClientSettings {
  const ServerProcess& server;
  std::string data_folder;
  int log_level;
};

// Each initialises its interface, for the rest of the process.
std::unique_ptr<Client> MakeCClient(const ClientSettings& settings);
std::unique_ptr<Client> MakeV2Client(const ClientSettings& settings);

}  // namespace kiv_bench
