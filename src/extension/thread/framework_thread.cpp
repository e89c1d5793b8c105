#include "extension/thread/framework_thread.h"

#include <utility>

#include "extension/thread/thread_manager.h"

namespace kbase {
namespace {

thread_local FrameworkThread::TlsData t_record;

// Its start waits for the registration, so that a post by number right after it cannot be lost.
class NumberedThread final : public FrameworkThread {
 public:
  NumberedThread(int64_t number, std::string name) : FrameworkThread(std::move(name)) {
    SetInitCallback([number] { ThreadManager::RegisterThread(number); });
    SetCleanupCallback([] { ThreadManager::UnregisterThread(); });
  }
  ~NumberedThread() override { Stop(); }

  bool StartWithOptions(const Options& options) override {
    if (!FrameworkThread::StartWithOptions(options)) return false;
    WaitUntilThreadStarted();
    return true;
  }
};

}  // namespace

FrameworkThread::FrameworkThread(std::string name) : Thread(std::move(name)) {}

FrameworkThread::~FrameworkThread() {
  Stop();
  if (IsCurrentThread()) FrameworkThread::CleanUp();
}

FrameworkThread::TlsData* FrameworkThread::GetTlsData() {
  return t_record.thread ? &t_record : nullptr;
}

// Either callback may destroy this object, so a copy is run and no member is used afterwards.

void FrameworkThread::Init() {
  t_record = {.thread = this};
  cleanup_due_ = true;
  if (const auto callback = init_callback_) callback();
}

void FrameworkThread::CleanUp() {
  if (!std::exchange(cleanup_due_, false)) return;
  if (const auto callback = cleanup_callback_) callback();
  // A number that the callback did not give back would be lost for good.
  while (ThreadManager::UnregisterThread()) {
  }
  t_record = {};
}

std::shared_ptr<FrameworkThread> CreateFrameworkThread(int64_t number, std::string name) {
  return std::make_shared<NumberedThread>(number, std::move(name));
}

}  // namespace kbase
