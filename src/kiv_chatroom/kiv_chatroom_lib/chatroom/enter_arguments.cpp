#include "kiv_chatroom/kiv_chatroom_lib/chatroom/enter_arguments.h"

#include <algorithm>
#include <limits>

#include "extension/deployment.h"
#include "extension/encrypt/encrypt.h"
#include "extension/strings/string_util.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_helper.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/record_json.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/strict_json.h"

namespace kiv_chatroom {
namespace {

using enum FieldKind;
using service::ChatRoomLogin;
namespace login_tag = service::login_tag;

constexpr Field kEnterDataFields[] = {
    {"1", login_tag::kAppKey, kText},   {"2", login_tag::kAccount, kText},
    {"3", login_tag::kDeviceId, kText}, {"4", login_tag::kOpaque, kText},
    {"5", login_tag::kRoomId, kUint64}, {"26", login_tag::kSession, kText},
};

// The enter data's other members.
constexpr char kAddressesKey[] = "100";
constexpr char kAppDataPathKey[] = "102";
constexpr char kLogLevelKey[] = "103";
constexpr char kCheckValueKey[] = "106";
constexpr char kProtocolTimeoutKey[] = "107";
constexpr char kIpProtocolKey[] = "108";
constexpr char kTokenKey[] = "1000";

constexpr Field kEnterInfoFields[] = {
    {"nick", login_tag::kNick, kText},
    {"avatar", login_tag::kAvatar, kText},
    {"ext", login_tag::kExt, kText},
    {"notify_ext", login_tag::kNotifyExt, kText},
    {"notify_tags", login_tag::kNotifyTags, kText},
    {"auth_type", login_tag::kAuthType, kInt},
    {"anti_spam_business_id", login_tag::kAntiSpamBusinessId, kText},
};

constexpr Field kLoginExtField[] = {{"login_ext", login_tag::kLoginExt, kText}};

constexpr Field kAnonymousLoginFields[] = {
    {"app_key", login_tag::kAppKey, kText},
    {"accid", login_tag::kAccount, kNonEmptyText},
};

constexpr Field kIndependentLoginFields[] = {
    {"notify_tags", login_tag::kNotifyTags, kNonEmptyText},
    {"auth_type", login_tag::kAuthType, kInt},
    {"login_ext", login_tag::kLoginExt, kText},
};

constexpr Field kLocationFields[] = {
    {"location_x", login_tag::kLocationX, kFloat},
    {"location_y", login_tag::kLocationY, kFloat},
    {"location_z", login_tag::kLocationZ, kFloat},
    {"location_distance", login_tag::kLocationDistance, kFloat},
};

void ReadTagsAndLocation(const Json::Value& json, ChatRoomLogin& login) {
  const Json::Value& tags = json["login_tags"];
  if (tags.isString()) {
    login.tags.put_string(login_tag::kTags, tags.asString());
  } else if (tags.isArray() && !tags.empty()) {
    login.tags.put_string(login_tag::kTags, kbase::ToCompactJsonLine(tags));
  }
  login.location_enabled = json["enable_location"].asBool();
  if (login.location_enabled) ReadFields(kLocationFields, json, login.tags);
}

void AddEnterInfo(std::string_view text, Fields more_fields, ChatRoomLogin& login) {
  const auto info = TryParse(text, [more_fields](const Json::Value& json) {
    ChatRoomLogin read;
    ReadFields(kEnterInfoFields, json, read.tags);
    ReadFields(more_fields, json, read.tags);
    ReadTagsAndLocation(json, read);
    return read;
  });
  if (!info) return;
  login.tags.merge(info->tags);
  login.location_enabled = info->location_enabled;
}

int UnsignedLogLevel(const Json::Value& level) {
  return static_cast<int>(std::min<unsigned>(level.asUInt(), std::numeric_limits<int>::max()));
}

// What the anonymous and the independent login have in common.
void ReadDestination(const Json::Value& json, EnterArguments& arguments) {
  const Json::Value& addresses = json["address"];
  arguments.login.addresses =
      addresses.isArray() ? ReadTexts(addresses) : json_to_string_list(addresses.asString());
  arguments.login.token = json["token"].asString();
  arguments.app_data_path = json["app_data_path"].asString();
}

// Empty when the text was not made with our key.
std::string Decipher(std::string_view enciphered_hex) {
  kbase::Encrypt_Impl cipher;
  std::string plain;
  const bool deciphered = cipher.SetMethod(kbase::encrypt_method::kAes192Ecb) &&
                          cipher.SetDecryptKey(kbase::GetDeploymentSettings()->enter_data_key) &&
                          cipher.Decrypt(kbase::HexStringToBinary(enciphered_hex), &plain);
  return deciphered ? plain : "";
}

}  // namespace

std::optional<EnterData> ReadEnterData(std::string_view enciphered_hex,
                                       std::string_view enter_info) {
  return TryParse(Decipher(enciphered_hex), [enter_info](const Json::Value& json) {
    EnterData data;
    for (const Field& field : kEnterDataFields) Required(json, field.key.data());
    ReadFields(kEnterDataFields, json, data.login.tags);
    data.login.addresses = json_to_string_list(Required(json, kAddressesKey).asString());
    data.login.token = Required(json, kTokenKey).asString();
    data.app_data_path = Required(json, kAppDataPathKey).asString();
    data.log_level = UnsignedLogLevel(Required(json, kLogLevelKey));
    data.check_value_ok = Required(json, kCheckValueKey).asInt() == 1;
    data.protocol_timeout = Required(json, kProtocolTimeoutKey).asUInt();
    data.ip_protocol = json[kIpProtocolKey].asInt();
    data.platform_config = json;
    AddEnterInfo(enter_info, {}, data.login);
    return data;
  });
}

AnonymousEnterArguments ReadAnonymousLogin(std::string_view login, std::string_view enter_info) {
  const auto read = [](const Json::Value& json) {
    AnonymousEnterArguments arguments;
    ReadFields(kAnonymousLoginFields, json, arguments.login.tags);
    ReadDestination(json, arguments);
    arguments.random_account = json["random_id"].asInt() == 1;
    if (json.isMember("log_level")) arguments.log_level = UnsignedLogLevel(json["log_level"]);
    return arguments;
  };
  auto arguments = TryParse(login, read).value_or(AnonymousEnterArguments());
  AddEnterInfo(enter_info, kLoginExtField, arguments.login);
  arguments.login.tags.put_int32(login_tag::kAnonymous, 1);
  return arguments;
}

std::optional<EnterArguments> ReadIndependentLogin(std::string_view login) {
  return TryParse(login, [](const Json::Value& json) {
    EnterArguments arguments;
    Property& tags = arguments.login.tags;
    tags.put_string(login_tag::kAppKey, json["app_key"].asString());
    tags.put_string(login_tag::kAccount, json["accid"].asString());
    tags.put_string(login_tag::kNick, json["accid"].asString());
    tags.put_int32(login_tag::kAnonymous, 0);
    ReadFields(kIndependentLoginFields, json, tags);
    ReadTagsAndLocation(json, arguments.login);
    ReadDestination(json, arguments);
    arguments.log_level = json["log_level"].asInt();
    return arguments;
  });
}

}  // namespace kiv_chatroom
