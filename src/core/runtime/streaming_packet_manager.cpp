#include "core/runtime/streaming_packet_manager.h"

#include <utility>

#include "extension/log/log.h"

namespace base::core {

void StreamingPacketManager::Add(const std::string& client_id,
                                 std::shared_ptr<IStreamingPackets> packets) {
  if (!packets) return;
  std::lock_guard lock(mutex_);
  messages_[client_id].swap(packets);
}

void StreamingPacketManager::RemoveAll() {
  std::unique_lock lock(mutex_);
  const auto messages = std::exchange(messages_, {});
  lock.unlock();
  for (const auto& [client_id, packets] : messages) {
    KLOG_APP("[StreamingPacketManager] remove all packets, message client ID: {0}", client_id);
    packets->DropPackets();
  }
}

}  // namespace base::core
