// One attempt to log in: connect, ask the application for its credentials, request the room.
#include "core/link/link_service.h"
#include "core/runtime/kiv_core.h"
#include "extension/device/uuid.h"
#include "kiv_chatroom/v2_impl/antispam/client_antispam.h"
#include "kiv_chatroom/v2_impl/cdn/cdn_message_puller.h"
#include "kiv_chatroom/v2_impl/client/client.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {
namespace {

// Maps the option's number to the core's type: 1 gives IPv4, 2 gives IPv6, and another value, such
// as 0, falls back to automatic choice, as does a missing private server option.
base::core::IPProtocolVersion ipProtocolVersion(const V2KIVInitOption& option) {
  enum : int32_t { kOptionIpv4 = 1, kOptionIpv6 = 2 };
  if (!option.privateServerOption) return base::core::kIPAuto;
  switch (option.privateServerOption->ipProtocolVersion) {
    case kOptionIpv4:
      return base::core::kIPv4;
    case kOptionIpv6:
      return base::core::kIPv6;
    default:
      return base::core::kIPAuto;
  }
}

const char* maskForLog(const kstd::optional<kstd::string>& secret) {
  return secret ? kbase::MaskSecret(*secret) : "null";
}

V2KIVError providerError(const char* provider) {
  return makeError(V2KIV_ERROR_CODE_CALLBACK_FAILED, {"callback", provider});
}

}  // namespace

// Starts an attempt, whether for a new enter(), after the closing of a former room or as a
// relogin. Invalidating the callbacks first drops the replies, closings and delayed relogins of
// the attempt before, which could otherwise act on the new link.
void V2KIVChatroomClientImpl::connectLink() {
  const auto core = context_->core();
  if (!core) return;
  weakFlag_.InvalidateWeakCallbacks();

  const std::optional<LinkAddress> address = context_->getCurrentLinkAddress();
  // There is no link of this attempt to close yet, so it goes straight to onDisconnected(), which
  // decides between exit, relogin and giving up.
  if (!address || isCancelled(servedTicket_)) return onDisconnected();
  // At zero the attempt ends here. Unless an exit or another login is pending, reloginOrGiveUp()
  // reads the same value and answers the caller with a timeout.
  const uint64_t timeout = context_->getDynamicLinkTimeout();
  if (timeout == 0) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::connectLink] dynamic link timeout exausted, abort link",
        instanceId_);
    return onDisconnected();
  }

  core->SetLoginValue(kbase::GenerateUUID());
  core->CreateLinkService(service_id::kLink, service_id::kChatroom, base::core::kLinkTcp);
  // Only now, when the former link can report nothing more.
  core->SetDisconnectReported(false);
  const auto link = core->GetLinkService();
  if (!link) return;
  context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_CONNECTING);
  link->Connect(ipProtocolVersion(*context_->getInitOption()), address->host, address->port,
                timeout, {});
}

void V2KIVChatroomClientImpl::onLinkConnectResult(
    const base::core::ConnectLinkCoreCallbackParam& result) {
  KLOG_APP("[V2KIVChatroomClientImpl({0})::onLinkConnectResult] connect: {1}, code: {2}",
           instanceId_, result.connected, result.error_code);
  // The exit is already on its way to this thread.
  if (isCancelled(servedTicket_)) return;
  // The core goes on to report the disconnect.
  if (!result.connected) return context_->setLoginError(makeError(V2KIV_ERROR_CODE_CONNECT_FAILED));

  // Forgets the failure of an earlier address. If this link is lost later, onDisconnected() would
  // otherwise judge it by that old error.
  context_->setLoginError({});
  context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_CONNECTED);
  // Read anew after connecting, and passed on as the time limit of the enter request. From here on
  // a link exists, so failures go through disconnectLink().
  const uint64_t timeout = context_->getDynamicLinkTimeout();
  if (timeout == 0) {
    KLOG_APP(
        "[V2KIVChatroomClientImpl({0})::onLinkConnectResult] dynamic link timeout exausted, abort "
        "login",
        instanceId_);
    return disconnectLink();
  }

  ChatroomEnterRequest request;
  request.roomId = context_->getRoomId();
  request.enterParams = *context_->getEnterParams();
  request.initOption = *context_->getInitOption();
  // The static token is the default; askProviders() may replace it.
  request.token = request.enterParams.token;
  auto error = askProviders(request);
  // A provider is application code and may have called exit(). That cancels the ticket at once:
  // with ticket 3 served, the cancelled mark becomes at least 3. The leave() it queued closes the
  // link, so nothing is left to do here.
  if (isCancelled(servedTicket_)) return;
  if (error) {
    // Stored before the link is closed, because onDisconnected() reads it to choose between
    // another attempt and giving up.
    context_->setLoginError(std::move(error));
    return disconnectLink();
  }

  context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_ENTERING);
  // Both outcomes hang on weakFlag_, so a reply that comes after disconnectLink() or a new
  // connectLink() is dropped.
  context_->sendWaitablePacket<ChatroomEnterResponse>(
      request, weakFlag_.ToWeakCallback([this](const ChatroomEnterResponse& reply) {
        onEnterSuccess(reply);
      }),
      ImmediateFailure{
          weakFlag_.ToWeakCallback([this](const V2KIVError& failure) { onEnterFailed(failure); })},
      /*checkStatus=*/false, timeout);
}

// Completes the request with the application's answers, token first, and stops at the first
// failure. The providers run on the core thread, which waits for them.
kstd::optional<V2KIVError> V2KIVChatroomClientImpl::askProviders(
    ChatroomEnterRequest& request) const {
  const V2KIVChatroomLoginOption& option = request.enterParams.loginOption;
  kstd::optional<kstd::string> answer;
  // Both providers write to the same answer, so each result must be used before the next is asked
  // for.
  const auto ask = [&](const char* name, const V2KIVChatroomCredentialProvider& provider) {
    return runApplicationCode(instanceId_, name, [&] {
      answer = provider(request.roomId, request.enterParams.accountId);
    });
  };

  // Without a provider, or with static authentication, the token from the enter parameters stays.
  if (option.authType != V2KIV_LOGIN_AUTH_TYPE_STATIC_TOKEN && option.tokenProvider) {
    if (!ask("tokenProvider", option.tokenProvider)) return providerError("tokenProvider");
    KLOG_PRO("[V2KIVChatroomClientImpl({0})::onLinkConnectResult] tokenProvider get token: {1}",
             instanceId_, maskForLog(answer));
    // A null answer fails for either remaining type. An empty one fails just for dynamic tokens;
    // with login extension authentication it replaces the static token by an empty string.
    const bool required = option.authType == V2KIV_LOGIN_AUTH_TYPE_DYNAMIC_TOKEN;
    if (!answer || (required && answer->empty())) return providerError("tokenProvider");
    request.token = *answer;
  }

  if (option.loginExtensionProvider) {
    constexpr char kName[] = "loginExtensionProvider";
    if (!ask(kName, option.loginExtensionProvider)) return providerError(kName);
    KLOG_PRO(
        "[V2KIVChatroomClientImpl({0})::onLinkConnectResult] loginExtensionProvider get "
        "loginExtension: {1}",
        instanceId_, maskForLog(answer));
    // Looser than the token: null fails just when the extension is the means of authentication,
    // and otherwise becomes an empty string. An empty answer passes in both cases.
    const bool required = option.authType == V2KIV_LOGIN_AUTH_TYPE_LOGIN_EXTENSION;
    if (!answer && required) return providerError(kName);
    request.loginExtension = answer.value_or({});
  }
  return kstd::nullopt;
}

void V2KIVChatroomClientImpl::onEnterSuccess(const ChatroomEnterResponse& reply) {
  KLOG_APP(
      "[V2KIVChatroomClientImpl({0})::onEnterSuccess] login success chatroomInfo: {1}, selfMember: "
      "{2}, cdnInfo: {3}",
      instanceId_, toJsonString(reply.chatroomInfo), toJsonString(reply.selfMember),
      toJsonString(reply.cdnInfo));
  const auto core = context_->core();
  // If an exit has overtaken the reply, the status stays short of ENTERED, and the queued leave()
  // closes the link without sending an exit request.
  if (!core || isCancelled(servedTicket_)) return;

  // A listener that hears of the entry can read the room at once.
  context_->setChatroomInfo(reply.chatroomInfo);
  context_->setSelfMember(reply.selfMember);
  context_->setChatroomStatus(V2KIV_CHATROOM_STATUS_ENTERED);
  core->PrepareDocument();
  // The next loss starts the delays afresh: count 0 gives 1000 ms, even if this entry took several
  // tries. The keeping flag is what makes relogin() wait at all, and lets a wrong server unit lead
  // to new addresses instead of giving up.
  context_->loginState().reloginCount = 0;
  context_->loginState().loginKeepingState = true;
  context_->setLoginError({});

  context_->syncServerTime();
  context_->antispam().syncClientAntispamInfo(*context_);
  if (const auto puller = context_->getCdnMessagePuller()) puller->updateCdnInfo(reply.cdnInfo);
  // Comes last, so the state above is already settled when the application hears of its success.
  context_->invokeCallback("onEnterSuccess", enterSuccessCallback_,
                           V2KIVChatroomEnterResult{reply.chatroomInfo, reply.selfMember});
}

// Decides nothing itself. The stored code does so once the link is down: 404, for example, is
// among the final results and ends the login, while an unlisted code leads to a relogin if time
// and addresses remain.
void V2KIVChatroomClientImpl::onEnterFailed(const V2KIVError& error) {
  KLOG_APP("[V2KIVChatroomClientImpl({0})::onEnterFailed] error: {1}", instanceId_,
           toJsonString(error));
  context_->setLoginError(error);
  disconnectLink();
}

}  // namespace v2
