#pragma once

#include <cstdint>

#include "kiv/kstd/function.h"
#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/config.h"
#include "kiv/v2/member.h"
#include "kiv/v2/room.h"

// What entering a room takes and gives.
//
// The three providers are called on threads of the instance other than its callback thread, and
// the login waits for them. One that throws fails the attempt with 191003.
namespace v2 {

// A login passes from CONNECTING to ENTERED. A lost link leads to DISCONNECTED, and from there to
// WAITING and another login, or to EXITED.
enum V2KIVChatroomStatus : uint32_t {
  V2KIV_CHATROOM_STATUS_DISCONNECTED = 0,
  V2KIV_CHATROOM_STATUS_WAITING = 1,
  V2KIV_CHATROOM_STATUS_CONNECTING = 2,
  V2KIV_CHATROOM_STATUS_CONNECTED = 3,
  V2KIV_CHATROOM_STATUS_ENTERING = 4,
  V2KIV_CHATROOM_STATUS_ENTERED = 5,
  V2KIV_CHATROOM_STATUS_EXITED = 6,
};

enum V2KIVLoginAuthType : int32_t {
  // By the token of the enter parameters.
  V2KIV_LOGIN_AUTH_TYPE_STATIC_TOKEN = 0,
  // By what tokenProvider gives.
  V2KIV_LOGIN_AUTH_TYPE_DYNAMIC_TOKEN = 1,
  // By what loginExtensionProvider gives.
  V2KIV_LOGIN_AUTH_TYPE_LOGIN_EXTENSION = 2,
};

using V2KIVChatroomCredentialProvider =
    kstd::function<kstd::optional<kstd::string>(kstd::string roomId, kstd::string accountId)>;
using V2KIVChatroomLinkProvider =
    kstd::function<kstd::vector<kstd::string>(kstd::string roomId, kstd::string accountId)>;

struct V2KIVChatroomLoginOption {
  // A V2KIVLoginAuthType.
  int32_t authType = V2KIV_LOGIN_AUTH_TYPE_STATIC_TOKEN;
  // Asked at every login and relogin, unless the token is static.
  V2KIVChatroomCredentialProvider tokenProvider;
  // Asked at every login and relogin. Its text is sent with the login-extension type only.
  V2KIVChatroomCredentialProvider loginExtensionProvider;
  V2KIVMessageRouteConfig routeConfig;
};

struct V2KIVChatroomTagConfig {
  // The tags that the member carries.
  kstd::vector<kstd::string> tags;
  // Selects, by their tags, the members who are notified about this one.
  kstd::string notifyTargetTags;
};

struct V2KIVChatroomEnterParams {
  // Required, except in anonymous mode, where an empty one is made up ("kivanon_...").
  kstd::string accountId;
  // Required for the static-token type, except in anonymous mode. Never logged.
  kstd::string token;
  // Must not be empty when present. An anonymous member without one gets its account id.
  kstd::optional<kstd::string> roomNick;
  kstd::optional<kstd::string> roomAvatar;
  // Milliseconds for the whole of enter(); raised to the link time-out when it is less.
  uint64_t timeout = 60000;
  V2KIVChatroomLoginOption loginOption;
  bool anonymousMode = false;
  // Required. Gives the addresses to try in turn, each as "host:port" (no IPv6 literals). Asked at
  // every enter(), and again when the service sends the client elsewhere.
  V2KIVChatroomLinkProvider linkProvider;
  // The application's own data: stored with the member, and carried by the entry's notification.
  kstd::optional<kstd::string> serverExtension;
  kstd::optional<kstd::string> notificationExtension;
  V2KIVChatroomTagConfig tagConfig;
  kstd::optional<V2KIVChatroomLocationConfig> locationConfig;
  V2KIVChatroomAntispamConfig antispamConfig;
};

struct V2KIVChatroomEnterResult {
  V2KIVChatroomInfo chatroom;
  V2KIVChatroomMember selfMember;
};

struct V2KIVChatroomKickedInfo {
  // The service's number for the reason.
  int32_t kickedReason = 0;
  kstd::string serverExtension;
};

}  // namespace v2
