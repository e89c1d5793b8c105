#include <string>

#include "core_basics/system_info.h"
#include "extension/system/system_description.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/protocol/tag_writer.h"
#include "net/base/net_util.h"

namespace v2 {
namespace {

using base::core::SystemInfo;

constexpr uint8_t kLoginForm = 2;
constexpr uint32_t kPcClientType = 4;

namespace login_tag {
enum : uint32_t {
  kAppKey = 1,
  kAccountId = 2,
  kDeviceId = 3,
  kRoomId = 5,
  kNick = 20,
  kAvatar = 21,
  kServerExtension = 22,
  kNotificationExtension = 23,
  kAnonymous = 38,
  kTags = 39,
  kNotifyTargetTags = 40,
  kAuthType = 41,
  kLoginExtension = 42,
  kLocationX = 43,
  kLocationY = 44,
  kLocationZ = 45,
  kDistance = 46,
  kAntispamBusinessId = 47,
};
}  // namespace login_tag

namespace client_tag {
enum : uint32_t {
  kClientType = 3,
  kSystem = 4,
  kMacAddress = 5,
  kSdkVersionNumber = 6,
  kEdition = 7,
  kProtocolVersion = 9,
  kDeviceId = 13,
  kAppKey = 18,
  kAccountId = 19,
  kDeviceInfo = 21,
  kCustomClientType = 39,
  kSdkVersion = 40,
  kSdkType = 41,
  kDescription = 42,
  kAuthType = 115,
  kLoginExtension = 116,
  kToken = 1000,
};
}  // namespace client_tag

// Both maps say how the login authenticates and how it is routed.
void addLoginOption(const ChatroomEnterRequest& request, uint32_t authTypeTag,
                    uint32_t extensionTag, TagWriter& tags) {
  enum : uint32_t { kRouteEnvironment = 49, kRouteEnabled = 50 };
  const V2KIVChatroomLoginOption& option = request.enterParams.loginOption;
  tags.number(authTypeTag, static_cast<uint32_t>(option.authType))
      .textIfAny(kRouteEnvironment, option.routeConfig.routeEnvironment.value_or({}))
      .flag(kRouteEnabled, option.routeConfig.routeEnabled);
  if (option.authType == V2KIV_LOGIN_AUTH_TYPE_LOGIN_EXTENSION) {
    tags.text(extensionTag, request.loginExtension);
  }
}

TagWriter loginTags(const ChatroomEnterRequest& request, const std::string& deviceId) {
  using namespace login_tag;
  const V2KIVChatroomEnterParams& params = request.enterParams;
  TagWriter tags;
  tags.text(kAppKey, request.initOption.appkey)
      .text(kAccountId, params.accountId)
      .text(kDeviceId, deviceId)
      .text(kRoomId, request.roomId)
      .textIfSet(kNick, params.roomNick)
      .textIfSet(kAvatar, params.roomAvatar)
      .textIfSet(kServerExtension, params.serverExtension)
      .textIfSet(kNotificationExtension, params.notificationExtension)
      .flag(kAnonymous, params.anonymousMode)
      .text(kNotifyTargetTags, params.tagConfig.notifyTargetTags)
      .textIfAny(kAntispamBusinessId, params.antispamConfig.antispamBusinessId);
  if (!params.tagConfig.tags.empty()) tags.text(kTags, toJsonArrayString(params.tagConfig.tags));
  if (const auto& location = params.locationConfig) {
    tags.fraction(kLocationX, location->locationInfo.x)
        .fraction(kLocationY, location->locationInfo.y)
        .fraction(kLocationZ, location->locationInfo.z)
        .fraction(kDistance, location->distance);
  }
  addLoginOption(request, kAuthType, kLoginExtension, tags);
  return tags;
}

TagWriter clientTags(const ChatroomEnterRequest& request, const std::string& deviceId) {
  using namespace client_tag;
  const V2KIVInitOption& option = request.initOption;
  std::string macAddress;
  net::KivNetUtil::GetMacAddress(macAddress);

  TagWriter tags;
  tags.number(kClientType, kPcClientType)
      .text(kSystem, kbase::GetOSDescription())
      .text(kMacAddress, macAddress.empty() ? deviceId : macAddress)
      .number(kSdkVersionNumber, SystemInfo::GetSDKVersionNumber())
      .text(kEdition, "platinum")
      .number(kProtocolVersion, 1)
      .text(kDeviceId, deviceId)
      .text(kAppKey, option.appkey)
      .text(kAccountId, request.enterParams.accountId)
      .textIfAny(kDeviceInfo, SystemInfo::GetDeviceInfoJson())
      .text(kSdkVersion, SystemInfo::GetSDKVersion())
      .number(kSdkType, option.basicOption.sdkType)
      .text(kDescription, SystemInfo::GetClientDescription(option.appkey.c_str()))
      .text(kToken, request.token);
  if (option.basicOption.customClientType != 0) {
    tags.number(kCustomClientType, option.basicOption.customClientType);
  }
  addLoginOption(request, kAuthType, kLoginExtension, tags);
  return tags;
}

}  // namespace

void ChatroomEnterRequest::marshal(kbase::Pack& pack) const {
  const std::string deviceId =
      SystemInfo::GetDeviceIdDigest(initOption.basicOption.customClientType);
  pack.push_uint8(kLoginForm);
  loginTags(*this, deviceId).writeTo(pack);
  clientTags(*this, deviceId).writeTo(pack);
}

}  // namespace v2
