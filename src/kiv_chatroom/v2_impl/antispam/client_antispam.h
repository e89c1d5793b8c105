#pragma once

#include <cstdint>

namespace v2 {

class V2KIVChatroomContext;

// The service's word lists for checking outgoing texts. The context owns it for the life of the
// instance. Any thread.
class ClientAntispam {
 public:
  explicit ClientAntispam(uint32_t instanceId) : instanceId_(instanceId) {}

  // Loads the lists that were last fetched, if any. Called when the client is made.
  void loadCache() {}

  // Fetches the current lists. Called on the core thread after every entry.
  void syncClientAntispamInfo(V2KIVChatroomContext& /*context*/) {}

 private:
  const uint32_t instanceId_;
};

}  // namespace v2
