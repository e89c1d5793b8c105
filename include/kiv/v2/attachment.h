#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/visibility.h"

// The rich content of messages. Attachments are held by kstd::shared_ptr, so a message and its
// copies see the same object. Reach a derived class with kstd::dynamic_pointer_cast, and expect the
// cast to fail now and then: an attachment that its sender has malformed arrives as the base class.
namespace v2 {

enum V2KIVMessageAttachmentType : int32_t {
  V2KIV_MESSAGE_ATTACHMENT_TYPE_RAW = 0,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE = 1,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_AUDIO = 2,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO = 3,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_LOCATION = 4,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_TEAM_NOTIFICATION = 5,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_FILE = 6,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CALL = 7,
  // The classes of notification.h.
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_NOTIFICATION = 8,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MESSAGE_REVOKE = 9,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_QUEUE = 10,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_CHAT_BANNED = 11,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MEMBER_ENTER = 12,
  V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_MEMBER_ROLE_UPDATE = 13,
};

enum V2KIVMessageAttachmentUploadState : int32_t {
  V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_UNKNOWN = 0,
  V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_SUCCEEDED = 1,
  V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_FAILED = 2,
  V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_UPLOADING = 3,
};

// The storage scene of files for which none is named.
inline constexpr char V2KIV_STORAGE_SCENE_DEFAULT_IM[] = "kiv_default_im";

// Applications derive their custom attachments from this class.
struct KIV_V2_PUBLIC V2KIVMessageAttachment {
  virtual ~V2KIVMessageAttachment() = default;

  // The attachment as it travels: JSON for the library's own kinds, any text for custom ones.
  kstd::string raw;
  V2KIVMessageAttachmentType attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_RAW;
};

struct KIV_V2_PUBLIC V2KIVMessageFileAttachment : V2KIVMessageAttachment {
  V2KIVMessageFileAttachment() { attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_FILE; }

  // In bytes.
  uint64_t size = 0;
  // 32 lower-case hexadecimal digits.
  kstd::string md5;
  // Where the file can be downloaded. Empty until it has been uploaded.
  kstd::string url;
  kstd::string name;
  // The local file. Never sent, and empty in received messages.
  kstd::string path;
  // With its dot, as in ".png".
  kstd::string ext;
  kstd::string sceneName = V2KIV_STORAGE_SCENE_DEFAULT_IM;
  V2KIVMessageAttachmentUploadState uploadState = V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_UNKNOWN;
};

// Sizes and durations are what the sender stated; the library does not look into media files.
struct KIV_V2_PUBLIC V2KIVMessageImageAttachment : V2KIVMessageFileAttachment {
  V2KIVMessageImageAttachment() { attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_IMAGE; }

  uint32_t width = 0;
  uint32_t height = 0;
};

struct KIV_V2_PUBLIC V2KIVMessageAudioAttachment : V2KIVMessageFileAttachment {
  V2KIVMessageAudioAttachment() { attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_AUDIO; }

  uint32_t duration = 0;
};

struct KIV_V2_PUBLIC V2KIVMessageVideoAttachment : V2KIVMessageFileAttachment {
  V2KIVMessageVideoAttachment() { attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_VIDEO; }

  uint32_t duration = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct KIV_V2_PUBLIC V2KIVMessageLocationAttachment : V2KIVMessageAttachment {
  V2KIVMessageLocationAttachment() { attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_LOCATION; }

  double latitude = 0;
  double longitude = 0;
  kstd::string address;
};

// Turns the text of received custom messages into the application's own attachment classes.
class KIV_V2_PUBLIC V2KIVMessageCustomAttachmentParser {
 public:
  virtual ~V2KIVMessageCustomAttachmentParser() = default;

  // Returns a new attachment, whose `raw` the library then sets, or an empty pointer to leave the
  // message to the next parser. Called on the library's threads, possibly on several at once, and
  // delivery waits for it.
  virtual kstd::shared_ptr<V2KIVMessageAttachment> parse(int32_t subType,
                                                         const kstd::string& raw) = 0;
};

// The remaining kinds belong to team chats and calls. This library never makes one.

struct V2KIVUpdatedTeamInfo {
  kstd::optional<kstd::string> name;
  kstd::optional<uint32_t> memberLimit;
  kstd::optional<kstd::string> intro;
  kstd::optional<kstd::string> announcement;
  kstd::optional<kstd::string> avatar;
  kstd::optional<kstd::string> serverExtension;
  kstd::optional<int32_t> joinMode;
  kstd::optional<int32_t> agreeMode;
  kstd::optional<int32_t> inviteMode;
  kstd::optional<int32_t> updateInfoMode;
  kstd::optional<int32_t> updateExtensionMode;
  kstd::optional<int32_t> chatBannedMode;
};

struct KIV_V2_PUBLIC V2KIVMessageTeamNotificationAttachment : V2KIVMessageAttachment {
  V2KIVMessageTeamNotificationAttachment() {
    attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_TEAM_NOTIFICATION;
  }

  int32_t type = 0;
  kstd::optional<kstd::string> serverExtension;
  kstd::vector<kstd::string> targetIds;
  bool chatBanned = false;
  kstd::optional<V2KIVUpdatedTeamInfo> updatedTeamInfo;
};

struct V2KIVMessageCallDuration {
  kstd::string accountId;
  uint32_t duration = 0;
};

struct KIV_V2_PUBLIC V2KIVMessageCallAttachment : V2KIVMessageAttachment {
  V2KIVMessageCallAttachment() { attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_CALL; }

  int32_t type = 0;
  kstd::string channelId;
  int32_t status = 0;
  kstd::vector<V2KIVMessageCallDuration> durations;
};

}  // namespace v2
