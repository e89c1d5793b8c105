#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/v2/attachment.h"
#include "kiv/v2/message.h"

namespace v2::internal {

// The message creator: makes messages for sendMessage(), each with a new client id and the current
// time. There is one for the whole process; v2::messageCreator() returns it.
//
// Its operations run on the caller's thread, need no init() and check no arguments. Only
// createForwardMessage() can give nothing.
class V2KIVChatroomMessageUtilInternal {
 public:
  virtual kstd::optional<V2KIVChatroomMessage> createTextMessage(kstd::string text) = 0;

  // The next four read the whole file for its size and md5, which stay 0 and empty when it cannot
  // be read. An empty `name` means the file's own; an empty `sceneName` the default scene. Width,
  // height and duration are passed on as given.
  virtual kstd::optional<V2KIVChatroomMessage> createImageMessage(kstd::string imagePath,
                                                                  kstd::string name,
                                                                  kstd::string sceneName,
                                                                  uint32_t width,
                                                                  uint32_t height) = 0;
  virtual kstd::optional<V2KIVChatroomMessage> createAudioMessage(kstd::string audioPath,
                                                                  kstd::string name,
                                                                  kstd::string sceneName,
                                                                  uint32_t duration) = 0;
  virtual kstd::optional<V2KIVChatroomMessage> createVideoMessage(kstd::string videoPath,
                                                                  kstd::string name,
                                                                  kstd::string sceneName,
                                                                  uint32_t duration, uint32_t width,
                                                                  uint32_t height) = 0;
  virtual kstd::optional<V2KIVChatroomMessage> createFileMessage(kstd::string filePath,
                                                                 kstd::string name,
                                                                 kstd::string sceneName) = 0;

  virtual kstd::optional<V2KIVChatroomMessage> createLocationMessage(double latitude,
                                                                     double longitude,
                                                                     kstd::string address) = 0;

  // A message whose attachment is any text of the application's.
  virtual kstd::optional<V2KIVChatroomMessage> createCustomMessage(kstd::string rawAttachment) = 0;

  // A message that shares `attachment`, of which `raw` is sent. A negative sub-type counts as 0.
  virtual kstd::optional<V2KIVChatroomMessage> createCustomMessage(
      kstd::shared_ptr<V2KIVMessageAttachment> attachment, int32_t subType) = 0;

  virtual kstd::optional<V2KIVChatroomMessage> createTipsMessage(kstd::string text) = 0;

  // A new message with the type, sub-type, text and attachment of `message`. Gives nothing for
  // notifications, tips, calls and the reserved type, and for a file that has no url.
  //
  // The two messages share the attachment, and that of a file loses its local path. No other thread
  // may use the attachment during the call.
  virtual kstd::optional<V2KIVChatroomMessage> createForwardMessage(
      V2KIVChatroomMessage message) = 0;

 protected:
  ~V2KIVChatroomMessageUtilInternal() = default;
};

}  // namespace v2::internal
