#include "core/runtime/kiv_task.h"

#include "extension/exception.h"
#include "extension/log/log.h"

namespace base::core {

void KivTask::operator()() {
  constexpr int32_t kUnknownErrorCode = 1;
  try {
    Run();
  } catch (const kbase::KException& error) {
    OnError(error);
  } catch (const std::runtime_error& error) {
    OnError(kbase::KException(error.what(), kUnknownErrorCode));
  } catch (...) {
    OnError(kbase::KException("Task Run exception, runtime error", kUnknownErrorCode));
  }
}

void KivTask::OnError(const kbase::KException& error) {
  KLOG_APP("errcode: {0}, error msg: {1}", error.code(), error.what());
}

}  // namespace base::core
