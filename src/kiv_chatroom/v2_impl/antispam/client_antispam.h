#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core_basics/guarded.h"
#include "kiv_chatroom/v2_impl/antispam/thesaurus.h"

namespace v2 {

class V2KIVChatroomContext;

// The service's word lists for checking outgoing texts. The context owns it for the life of the
// instance. Any thread.
class ClientAntispam {
 public:
  explicit ClientAntispam(uint32_t instanceId) : instanceId_(instanceId) {}

  // Loads the lists that were last fetched, if any. Called when the client is made.
  void loadCache();

  // Fetches the current lists. Called on the core thread after every entry.
  void syncClientAntispamInfo(V2KIVChatroomContext& context);

  // Replaces the lists, and with `save` the cache file, unless the text cannot be read.
  void loadAntispamThesauruses(const std::string& rawThesauruses, bool save);

  V2KIVClientAntispamResult checkTextAntispam(const std::string& text,
                                              const std::string& replace) const;

 private:
  const uint32_t instanceId_;
  // Replaced whole, so that a check holds no lock while it runs. Null before the first load.
  base::core::Guarded<std::shared_ptr<const AntispamThesauruses>> thesauruses_;
};

}  // namespace v2
