/*
 * Makes the arguments of an enter fit for the login, or answers an error. The room id and the
 * credentials are judged first, as the caller gave them; then an anonymous member gets its missing
 * account id and nick, a short time-out is raised, and nick and location are judged last. The
 * parameters are changed in place, so a failed location check can still leave a generated account
 * id and a raised time-out behind.
 */
#include "kiv_chatroom/v2_impl/client/enter_arguments.h"

#include <exception>

#include "extension/device/uuid.h"
#include "extension/log/log.h"
#include "kiv_chatroom/v2_impl/utilities/conversions.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {
namespace {

constexpr char kAnonymousPrefix[] = "kivanon_";

kstd::optional<V2KIVError> checkRoomId(const kstd::string& roomId) {
  if (roomId.empty()) return makeAssertionError("!roomId.empty()");
  // The parsed number is thrown away; what counts is whether the parser throws, and its text then
  // becomes the reason in the error.
  try {
    parseUInt64(roomId.c_str());
  } catch (const std::exception& exception) {
    return makeError(V2KIV_ERROR_CODE_INVALID_PARAMETER, {"reason", exception.what()});
  }
  return kstd::nullopt;
}

kstd::optional<V2KIVError> checkCredentials(const V2KIVChatroomEnterParams& params) {
  const V2KIVChatroomLoginOption& option = params.loginOption;
  // Stands before the anonymous shortcut, so an anonymous member with dynamic tokens needs a
  // provider too.
  if (option.authType == V2KIV_LOGIN_AUTH_TYPE_DYNAMIC_TOKEN && !option.tokenProvider) {
    return makeAssertionError("enterParams.loginOption.tokenProvider");
  }
  if (params.anonymousMode) return kstd::nullopt;
  if (params.accountId.empty()) return makeAssertionError("!enterParams.accountId.empty()");
  if (option.authType == V2KIV_LOGIN_AUTH_TYPE_STATIC_TOKEN && params.token.empty()) {
    return makeAssertionError("!enterParams.token.empty()");
  }
  return kstd::nullopt;
}

kstd::optional<V2KIVError> checkMemberDetails(const V2KIVChatroomEnterParams& params) {
  // A nick left unset passes; one that is set but empty does not.
  if (params.roomNick && params.roomNick->empty()) {
    return makeAssertionError("!enterParams.roomNick->empty()");
  }
  if (!params.locationConfig) return kstd::nullopt;
  const auto& [position, distance] = *params.locationConfig;
  if (distance && position.x && position.y && position.z) return kstd::nullopt;
  return makeAssertionError(
      "enterParams.locationConfig->distance && enterParams.locationConfig->locationInfo.x && "
      "enterParams.locationConfig->locationInfo.y && enterParams.locationConfig->locationInfo.z");
}

void completeAnonymousMember(uint32_t instanceId, V2KIVChatroomEnterParams& params) {
  if (params.accountId.empty()) {
    params.accountId = kAnonymousPrefix + kbase::GenerateUUID();
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::enter] anonymous mode, accountId is empty, generate random "
        "accountId: {1}",
        instanceId, params.accountId);
  }
  // Comes after the account id, so that a generated id serves as the nick too.
  if (!params.roomNick) params.roomNick = params.accountId;
}

}  // namespace

kstd::optional<V2KIVError> completeEnterArguments(uint32_t instanceId, const kstd::string& roomId,
                                                  uint64_t linkTimeout,
                                                  V2KIVChatroomEnterParams& params) {
  if (auto error = checkRoomId(roomId)) return error;
  if (auto error = checkCredentials(params)) return error;
  if (params.anonymousMode) completeAnonymousMember(instanceId, params);
  // With a link timeout of 30000, a time-out of 10000 becomes 30000 and one of 60000 stays.
  if (params.timeout < linkTimeout) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::login] timeout {1} is too small, set to link timeout {2}",
        instanceId, params.timeout, linkTimeout);
    params.timeout = linkTimeout;
  }
  return checkMemberDetails(params);
}

}  // namespace v2
