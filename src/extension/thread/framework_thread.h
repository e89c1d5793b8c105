#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/threading/thread.h"

namespace kbase {

// A thread that runs a callback before its loop and another after it, and that can register with
// ThreadManager under a number.
class FrameworkThread : public base::Thread {
 public:
  static constexpr int64_t kNoNumber = -1;

  // Exists on the thread from just before the init callback until just after the cleanup callback.
  struct TlsData {
    FrameworkThread* thread = nullptr;
    int64_t registration_count = 0;
    int64_t number = kNoNumber;
  };

  explicit FrameworkThread(std::string name);
  // Stops the thread. When one of the thread's own tasks destroys it, the cleanup callback runs and
  // the number is freed here and now; what is still queued runs afterwards.
  ~FrameworkThread() override;

  // Set before the start. Both run on the thread.
  void SetInitCallback(std::function<void()> callback) { init_callback_ = std::move(callback); }
  void SetCleanupCallback(std::function<void()> callback) {
    cleanup_callback_ = std::move(callback);
  }

  // The calling thread's record; null when it is not a running FrameworkThread.
  static TlsData* GetTlsData();

 protected:
  void Init() override;
  void CleanUp() override;

 private:
  std::function<void()> init_callback_;
  std::function<void()> cleanup_callback_;
  bool cleanup_due_ = false;  // The thread's own.
};

// A thread, not yet started, that takes tasks under `number` from the moment Start returns until it
// ends. Its init and cleanup callbacks do the registering. While another thread holds the number it
// runs without one.
std::shared_ptr<FrameworkThread> CreateFrameworkThread(int64_t number, std::string name);

}  // namespace kbase
