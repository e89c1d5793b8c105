#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/kiv_doc.h"
#include "core/link/link_delegate.h"
#include "core/runtime/core_callbacks.h"
#include "core/runtime/core_id.h"
#include "core/runtime/service.h"

namespace kbase {
class Marshallable;
class Unpack;
}  // namespace kbase

namespace base::core {

class StreamingPacketManager;
struct ResendableRequest;

// The core itself only ever sets kLoggedOut; the other values are its owner's.
namespace login_status {
inline constexpr int32_t kLoggedOut = 0;
inline constexpr int32_t kLoggingIn = 1;
inline constexpr int32_t kLoggedIn = 2;
inline constexpr int32_t kKicked = 3;
inline constexpr int32_t kKickedByOtherLogin = 4;
inline constexpr int32_t kExited = 5;
}  // namespace login_status

// The codes of outcomes that the core makes up. They travel like replies with an empty body.
namespace core_code {
inline constexpr int32_t kSuccess = 200;
inline constexpr int32_t kTimeout = 408;
inline constexpr int32_t kNetworkError = 415;
inline constexpr int32_t kTooFrequent = 416;
inline constexpr int32_t kNotLoggedIn = 20001;
}  // namespace core_code

struct CoreStartOptions {
  bool enable_statistics = true;
  std::string statistics_domains;  // Separated by commas; empty for the built-in ones.
  bool reserved_flag = true;
  int32_t reserved_number = 1;
};

// Kept for the owner; the core gives the fields no meaning.
struct FiveStringRecord {
  std::string texts[5];
  uint64_t wide_numbers[2] = {1, 0};
  uint32_t numbers[2] = {0, 0};
};

struct ReservedRecord {};

// The engine of one room or one V2 instance. It owns a thread, the link and the services; it
// numbers requests, matches replies, and tells its owner what happens to the link. It never logs in
// by itself.
//
// Every operation may be called from any thread. Callbacks run on the core thread, with no lock of
// the core held, unless their setter says otherwise.
//
// PostTask, PostDelayedTask, GetLinkService, GetUid and what else the link uses are declared in
// ILinkDelegate.
class IKivCore : public IKivDoc, public ILinkDelegate {
 public:
  using PacketHandler =
      std::function<bool(const LinkFrame&, const kbase::Unpack&, const CoreCallback&)>;
  using ReplyObserver = std::function<void(const LinkFrame& reply, const std::string& request_bytes,
                                           const kbase::Unpack& reply_body)>;
  using UnmatchedReplyHandler = std::function<bool(const LinkFrame&, const kbase::Unpack&)>;
  using DispatchHook = std::function<void(const LinkFrame&, const kbase::Unpack&)>;
  using CustomHandler = std::function<void(const kbase::any&)>;

  // Life cycle

  // Starts the core thread and joins the statistics reporter. With `start` the owner's worker
  // threads and the memory report start too. All threads run when this returns.
  virtual void Init(bool start, const CoreStartOptions& options) = 0;
  // Stops every thread after its queued tasks, closes the link, unloads the services, flushes the
  // document and drops the callbacks. Requests still waiting get no answer. It joins the core's
  // threads, so none of them may call it. The core stays registered.
  virtual void Clean() = 0;
  // Closes the link, unloads the services and forgets the login, leaving the core thread running.
  // Requests still waiting get no answer. `keep` preserves the FiveStringRecord and starts no new
  // link threads.
  virtual void Reset(bool keep) = 0;
  // DestroyLinkService, then FlushDocument. The services stay.
  virtual void Logout() = 0;

  // Services

  // Returns the service's OnLoad. When its id is taken, the newcomer gets Uninit and the answer is
  // true.
  virtual bool RegisterService(std::shared_ptr<IService> service) = 0;
  virtual void UnregisterService(uint16_t service_id) = 0;
  // Null when there is none. The reference keeps the service alive, though it may be unloaded.
  virtual std::shared_ptr<IService> GetService(uint16_t service_id) const = 0;

  // The core thread

  virtual bool IsThreadStopped() const = 0;
  virtual bool IsOnCoreThread() const = 0;

  // Identity

  virtual CoreId GetCoreId() const = 0;
  virtual CoreLine GetCoreLine() const = 0;
  // 0: none. Clean destroys the object.
  virtual uint32_t GetResilixObjectId() const = 0;
  virtual void SetResilixObjectId(uint32_t id) = 0;

  // A new app key also reaches the statistics reporter and restarts the A/B-test client, which
  // with `clean` forgets its cache.
  virtual void SetAppToken(const std::string& app_token, bool clean) = 0;
  virtual void SetFiveStringRecord(const FiveStringRecord& record) = 0;
  virtual FiveStringRecord GetFiveStringRecord() const = 0;
  virtual void SetUid(const std::string& uid) = 0;
  // Also sets the text, to the number's decimal form.
  virtual void SetUidNumber(uint64_t uid) = 0;
  // Empties the text; the number stays.
  virtual void ClearUid() = 0;
  virtual uint64_t GetUidNumber() const = 0;
  virtual void SetLoginValue(const std::string& value) = 0;
  virtual std::string GetLoginValue() const = 0;
  virtual void SetTraceId(const std::string& trace_id) = 0;
  virtual std::string GetTraceId() = 0;
  virtual void SetAuxText(const std::string& text) = 0;
  virtual std::string GetAuxText() const = 0;
  virtual void SetAppDataPath(const std::string& path) = 0;
  // A folder below the application data path, named after the user. Ends with a slash.
  virtual std::string GetUserDirectory() = 0;

  // Login state

  virtual void SetLoginStatus(int32_t status) = 0;
  virtual int32_t GetLoginStatus() const = 0;
  // Whether the owner may bring a lost link back.
  virtual void SetAutoRelogin(bool enabled) = 0;
  virtual bool IsAutoRelogin() const = 0;
  // Whether the login under way is a relogin.
  virtual void SetRelogin(bool relogin) = 0;
  virtual bool IsRelogin() const = 0;
  // Set when the core takes a disconnect. It ignores further ones until the owner clears the flag,
  // which the owner therefore does before every connect.
  virtual void SetDisconnectReported(bool reported) = 0;
  virtual bool IsDisconnectReported() const = 0;

  // The link

  // Replaces the link service, as DestroyLinkService does, except that a waiting login request is
  // dropped unanswered. Only packets of `login_service_id` may be sent before login.
  virtual void CreateLinkService(uint16_t link_service_id, uint16_t login_service_id,
                                 uint32_t connection_type) = 0;
  // Closes the link without reporting a disconnect. Waiting requests then fail with the
  // network-error code, in a task of their own on the core thread.
  virtual void DestroyLinkService() = 0;
  virtual void SetSkipLinkKeepReport(bool skip) = 0;
  virtual bool IsLinkKeepReportSkipped() const = 0;

  // Receives a ConnectionStateChangedCoreCallbackParam.
  virtual void SetConnectionStateCallback(ResultSink callback) = 0;
  // Receives a ConnectLinkCoreCallbackParam.
  virtual void SetConnectLinkCallback(ResultSink callback) = 0;
  // Receives an IAsyncCoreCallbackParam after the waiting requests have failed. Not called while
  // logged out.
  virtual void SetDisconnectCallback(ResultSink callback) = 0;
  // Receives a SendPingTimeOutCoreCallbackParam, on the link's thread.
  virtual void SetPingTimeoutCallback(ResultSink callback) = 0;
  // Asked before an idle link sends a heartbeat, on the link's thread.
  virtual void SetHeartbeatPermission(std::function<bool()> permission) = 0;

  // Requests

  // Gives the frame the next serial, which it returns, and sends. A refusal goes to the service's
  // OnPacket before this returns, with its code in the frame.
  virtual uint16_t SendPacket(LinkFrame& frame, const kbase::Marshallable& body) = 0;
  // The same for a request that awaits a reply; a `timeout_ms` of 0 is the configured protocol
  // time-out. The outcome goes to the packet handler and, unless that takes it, to the service's
  // OnWaitablePacket; a refusal does so before this returns. When packing throws, the exception is
  // the only outcome.
  virtual void SendWaitablePacket(LinkFrame& frame, const kbase::Marshallable& body,
                                  const CoreCallback& callback, uint64_t timeout_ms) = 0;
  // Sends the frame as it is: no serial, no checks.
  virtual void SendRawPacket(LinkFrame& frame, const kbase::Marshallable& body) = 0;
  // Offers a packet to the request that waits for its serial, or else to the unmatched-reply
  // handler. Returns whether it was handled.
  virtual bool MatchWaitingRequest(const LinkFrame& reply, const kbase::Unpack& body) = 0;
  // The last serial given out.
  virtual uint16_t GetPacketSerial() const = 0;

  // Replace core_code::kNetworkError, kTimeout and kNotLoggedIn.
  virtual void SetNetworkErrorCode(int32_t code) = 0;
  virtual void SetTimeoutCode(int32_t code) = 0;
  virtual int32_t GetTimeoutCode() const = 0;
  virtual void SetNotLoggedInCode(int32_t code) = 0;

  // Gets first refusal of every waiting request's outcome.
  virtual void SetPacketHandler(PacketHandler handler) = 0;
  // Sees every outcome that was handled.
  virtual void SetReplyObserver(ReplyObserver observer) = 0;
  // Gets first refusal of every packet that no request waits for.
  virtual void SetUnmatchedReplyHandler(UnmatchedReplyHandler handler) = 0;
  virtual void SetBeforeDispatchHook(DispatchHook hook) = 0;
  virtual void SetAfterDispatchHook(DispatchHook hook) = 0;

  // Resending

  // The request is sent again every ten seconds until any packet with its serial arrives.
  virtual void AddResendableRequest(std::unique_ptr<ResendableRequest> request) = 0;
  virtual void RemoveResendableRequest(uint16_t serial) = 0;
  // Makes every resendable request use its next attempt without waiting for the timer.
  virtual void ClearResendableRequests() = 0;
  // Receives a ResendTimeoutCoreCallbackParam.
  virtual void SetStreamingPacketCallback(ResultSink callback) = 0;
  // Stops the time-out check and the resending until the next request of either kind.
  virtual void StopTimers() = 0;
  virtual std::shared_ptr<StreamingPacketManager> GetStreamingPacketManager() const = 0;
  virtual void ClearStreamingPackets() = 0;

  // For the owner's own use

  virtual void SetCustomHandler(CustomHandler handler) = 0;
  // Calls the handler, when there is one, on this thread.
  virtual void InvokeCustomHandler(const kbase::any& argument) = 0;
  virtual const ReservedRecord& GetReservedRecord() const = 0;
};

}  // namespace base::core
