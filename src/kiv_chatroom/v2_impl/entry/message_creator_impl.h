#pragma once

#include <cstdint>

#include "kiv/v2/message_creator.h"

namespace v2 {

// The second object of the entry table. It has no state; any thread.
class V2KIVChatroomMessageUtilInternalImpl final
    : public internal::V2KIVChatroomMessageUtilInternal {
 public:
  using Result = kstd::optional<V2KIVChatroomMessage>;

  Result createTextMessage(kstd::string text) override;
  Result createImageMessage(kstd::string imagePath, kstd::string name, kstd::string sceneName,
                            uint32_t width, uint32_t height) override;
  Result createAudioMessage(kstd::string audioPath, kstd::string name, kstd::string sceneName,
                            uint32_t duration) override;
  Result createVideoMessage(kstd::string videoPath, kstd::string name, kstd::string sceneName,
                            uint32_t duration, uint32_t width, uint32_t height) override;
  Result createFileMessage(kstd::string filePath, kstd::string name,
                           kstd::string sceneName) override;
  Result createLocationMessage(double latitude, double longitude, kstd::string address) override;
  Result createCustomMessage(kstd::string rawAttachment) override;
  Result createCustomMessage(kstd::shared_ptr<V2KIVMessageAttachment> attachment,
                             int32_t subType) override;
  Result createTipsMessage(kstd::string text) override;
  Result createForwardMessage(V2KIVChatroomMessage message) override;
};

}  // namespace v2
