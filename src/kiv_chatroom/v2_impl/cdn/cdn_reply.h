#pragma once

#include <string_view>
#include <vector>

#include "kiv/v2/message.h"

namespace v2 {

class V2KIVChatroomContext;

// What a content-delivery address answered.
struct CdnReply {
  enum class Kind {
    kRejected,  // Not a JSON object with the code of success and members of the right kinds.
    kNoList,    // Its data is empty, or no array once deciphered.
    kList,
  };

  Kind kind = Kind::kRejected;
  std::vector<V2KIVChatroomMessage> messages;
};

// Reads any bytes without throwing. `key` is the deciphering key, not its Base64 text. An element
// of the list that is no message is skipped. The context may be null; it supplies the application's
// attachment parsers, so no lock may be held. Any thread.
CdnReply readCdnReply(std::string_view body, std::string_view key, V2KIVChatroomContext* context);

}  // namespace v2
