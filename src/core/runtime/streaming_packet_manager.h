#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace base::core {

// Holds the packets of one message that arrives in pieces.
class IStreamingPackets {
 public:
  virtual ~IStreamingPackets() = default;
  virtual void DropPackets() = 0;
};

// The messages that are arriving in pieces, by client id. Any thread.
class StreamingPacketManager {
 public:
  // Replaces an entry of the same id.
  void Add(const std::string& client_id, std::shared_ptr<IStreamingPackets> packets);
  // Has every entry drop its packets, and forgets it.
  void RemoveAll();

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<IStreamingPackets>> messages_;
};

}  // namespace base::core
