/*
 * Logs exceptions thrown by the application's code and ties a dispatcher to its instance's
 * callback thread.
 */
#include "kiv_chatroom/v2_impl/context/callback_dispatcher.h"

#include <exception>

#include "kiv_chatroom/v2_impl/context/instance_threads.h"

namespace v2 {

void logApplicationException(uint32_t instanceId, std::string_view what) noexcept {
  try {
    // Rethrows the exception in flight to learn its type; with none being handled, this would end
    // the process.
    throw;
  } catch (const std::exception& exception) {
    KLOG_ERR("[V2Chatroom({0})] {1} exception: {2}", instanceId, what, exception.what());
  } catch (...) {
    KLOG_ERR("[V2Chatroom({0})] {1} exception: unknown", instanceId, what);
  }
}

CallbackDispatcher::CallbackDispatcher(uint32_t instanceId)
    : instanceId_(instanceId),
      runner_(findInstanceThread(instanceId, base::core::CoreThread::kCallback)) {}

}  // namespace v2
