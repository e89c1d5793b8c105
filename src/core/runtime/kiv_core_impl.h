#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/link/link_socket_interface.h"
#include "core/runtime/core_document.h"
#include "core/runtime/core_timings.h"
#include "core/runtime/exception_watchers.h"
#include "core/runtime/frequency_controller.h"
#include "core/runtime/reporter_share.h"
#include "core/runtime/resendable_request_queue.h"
#include "core/runtime/streaming_packet_manager.h"
#include "core/runtime/waiting_requests.h"
#include "extension/timer/timer.h"
#include "net/base/network_change_notifier.h"

namespace base::core {

// The one implementation of a core, made by CreateKivCore. Its duties are split over
// kiv_core_impl.cpp (life cycle, thread, services), kiv_core_requests.cpp, kiv_core_receive.cpp
// and kiv_core_link.cpp.
//
// Posted work and timers hold the core weakly. Services, the link and the owner are called with no
// lock held, since they call back, and the link's threads are joined while they do.
class KivCore_Impl final : public CoreDocument,
                           public ILinkSocketCallback,
                           public std::enable_shared_from_this<KivCore_Impl> {
 public:
  KivCore_Impl(CoreLine line, CoreId id, const std::string& thread_name,
               CoreOwnerCallbacks callbacks);
  ~KivCore_Impl() override;

  // IKivCore
  void Init(bool start, const CoreStartOptions& options) override;
  void Clean() override;
  void Reset(bool keep) override;
  void Logout() override;

  bool RegisterService(std::shared_ptr<IService> service) override;
  void UnregisterService(uint16_t service_id) override;
  std::shared_ptr<IService> GetService(uint16_t service_id) const override;

  bool PostTask(std::function<void()> task) override;
  bool PostDelayedTask(std::function<void()> task, int64_t delay_ms) override;
  bool IsThreadStopped() const override { return !takes_tasks_; }
  bool IsOnCoreThread() const override;

  void CreateLinkService(uint16_t link_service_id, uint16_t login_service_id,
                         uint32_t connection_type) override;
  void DestroyLinkService() override;
  std::shared_ptr<ILinkService> GetLinkService() const override;
  uint16_t GetLinkServiceId() const override { return link_service_id_; }
  uint16_t GetLoginServiceId() const override { return login_service_id_; }
  void VandalizeLink() override;

  uint16_t SendPacket(LinkFrame& frame, const kbase::Marshallable& body) override;
  void SendWaitablePacket(LinkFrame& frame, const kbase::Marshallable& body,
                          const CoreCallback& callback, uint64_t timeout_ms) override;
  void SendRawPacket(LinkFrame& frame, const kbase::Marshallable& body) override;
  bool MatchWaitingRequest(const LinkFrame& reply, const kbase::Unpack& body) override;
  uint16_t GetPacketSerial() const override { return serial_; }

  void AddResendableRequest(std::unique_ptr<ResendableRequest> request) override;
  void RemoveResendableRequest(uint16_t serial) override { resend_queue_.Remove(serial); }
  void ClearResendableRequests() override;
  void StopTimers() override;
  std::shared_ptr<StreamingPacketManager> GetStreamingPacketManager() const override {
    return streaming_packets_;
  }
  void ClearStreamingPackets() override { streaming_packets_->RemoveAll(); }

  // ILinkSocketCallback
  void OnLinkAttempt(const std::string& link_address, const std::string& connected_address,
                     uint16_t port, int32_t ip_protocol, uint32_t connection_type, uint32_t error,
                     bool timeout, const std::string& message) override;
  void OnConnect(uint32_t code) override;
  void OnDisconnect(uint32_t code, const std::string& message, bool timeout) override;
  void OnReceivePacket(const kbase::Unpack& packet) override;
  void OnParseError() override {}
  bool IsHeartbeatAllowed() override;
  void OnPingTimeout(const std::string& address, uint16_t port, uint32_t max_attempts,
                     uint32_t attempt) override;
  bool ShouldReportDisconnectOnClose() override { return callbacks_.report_disconnect_on_close; }
  std::string GetTraceId() override { return CoreState::GetTraceId(); }
  bool SkipLinkKeepReport() override { return IsLinkKeepReportSkipped(); }

 private:
  class DisConnectTask;
  class PacketDispatchTask;
  using Request = WaitingRequests::Request;
  using Step = std::function<void(KivCore_Impl&)>;
  using ThreadSupplier = decltype(CoreOwnerCallbacks::on_start_threads);

  // What the core has lent to, or borrowed from, the rest of the process for one login.
  struct Attachments {
    CoreThreadList link_threads;
    int32_t network_handler_index = 0;
    std::weak_ptr<net::URLSessionManager> watched_session_manager;
  };

  // Life cycle
  CoreThreadList StartThreads(const ThreadSupplier& supplier);
  void ResetState(bool keep);
  void TearDown();
  void UnloadServices();
  void PrintCurrentMem();
  // A guarded task that does nothing once the core has gone.
  std::function<void()> Weakly(Step step);
  // Starts a timer of the core thread unless it runs.
  void EnsureRunning(Timer& timer, int64_t period_ms, void (KivCore_Impl::*step)());

  // Requests
  bool NumberAndAdmit(LinkFrame& frame);
  int32_t CheckAdmission(const LinkFrame& frame);
  void SendToLink(const LinkFrame& frame, const kbase::Marshallable& body);
  bool OfferOutcome(const LinkFrame& frame, const kbase::Unpack& body,
                    const CoreCallback& callback);
  bool Answer(const WaitingRequest& request, LinkFrame& reply, const kbase::Unpack& body);
  bool AnswerLocally(const WaitingRequest& request, int32_t code, bool link_lost);
  void KeepWaiting(Request request);
  void CheckTimeouts();
  std::vector<Request> TakeWaitingRequests();
  void FailRequests(const std::vector<Request>& requests);
  void ResendDueRequests() { Resend(/*force=*/false); }
  void Resend(bool force);

  // Receiving
  void AnswerDetectRequest(const kbase::Unpack& body);
  void Dispatch(const LinkFrame& frame, const kbase::Unpack& body);

  // The link
  static void CloseLink(ILinkService& link);
  static void ShutDownLink(ILinkService& link);
  // False when there was none.
  bool RemoveLink();
  void FailRequestsSoon(std::vector<Request> requests);
  void HandleDisconnect(uint32_t code);
  void ReportConnectResult(uint32_t code);
  void OnNetworkChanged(net::NetworkChangeNotifier::ConnectionType type);
  void OnStillOffline();

  const CoreOwnerCallbacks callbacks_;
  const CoreTimings timings_ = GetCoreTimings();
  const std::shared_ptr<kbase::FrameworkThread> thread_;
  // Set once by Init, before `takes_tasks_` publishes it.
  std::shared_ptr<SingleThreadTaskRunner> runner_;
  std::atomic<bool> takes_tasks_ = false;

  // Held through Init and Clean. None of the core's threads takes it.
  std::recursive_mutex lifecycle_mutex_;
  std::optional<ReporterShare> reporter_share_;
  CoreThreadList worker_threads_;
  Guarded<Attachments> attachments_;

  mutable std::mutex services_mutex_;
  std::map<uint16_t, std::shared_ptr<IService>> services_;
  std::shared_ptr<ILinkService> link_service_;  // Also in `services_`.

  std::atomic<uint16_t> link_service_id_ = 0;
  std::atomic<uint16_t> login_service_id_ = 0;
  // The ticket of the disconnect that is on its way to the core thread; 0 when there is none.
  std::atomic<uint64_t> pending_disconnect_ = 0;
  std::atomic<uint64_t> last_disconnect_ticket_ = 0;

  std::atomic<uint16_t> serial_ = 0;
  WaitingRequests waiting_requests_;
  ResendableRequestQueue resend_queue_;
  FrequencyController frequency_controller_;
  const std::shared_ptr<StreamingPacketManager> streaming_packets_ =
      std::make_shared<StreamingPacketManager>();

  const std::shared_ptr<URLSesssionWatcher> url_watcher_ = std::make_shared<URLSesssionWatcher>();
  PacketWatcher packet_watcher_;

  kbase::RepeatingTimer timeout_timer_;
  kbase::RepeatingTimer resend_timer_;
  kbase::RepeatingTimer memory_timer_;
  kbase::OneShotTimer offline_timer_;
};

}  // namespace base::core
