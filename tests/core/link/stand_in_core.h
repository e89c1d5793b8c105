#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/link/link_service.h"
#include "core_basics/guarded.h"
#include "extension/thread/framework_thread.h"
#include "tests/server/link_server.h"
#include "tests/support/wait.h"

namespace kiv_test {

inline constexpr uint8_t kLoginService = 13;
inline constexpr uint8_t kLoginCommand = 2;

// Writes down what a socket or a link service reports.
class RecordingCallback : public base::core::ILinkSocketCallback {
 public:
  // A packet of this command makes the handler throw.
  static constexpr uint8_t kPoisonCommand = 99;

  void OnLinkAttempt(const std::string& link_address, const std::string& connected_address,
                     uint16_t port, int32_t ip_protocol, uint32_t connection_type, uint32_t error,
                     bool timeout, const std::string& message) override;
  void OnConnect(uint32_t code) override;
  void OnDisconnect(uint32_t code, const std::string& message, bool timeout) override;
  void OnReceivePacket(const kbase::Unpack& packet) override;
  void OnParseError() override { events.Push("parse error"); }
  bool IsHeartbeatAllowed() override;
  void OnPingTimeout(const std::string& address, uint16_t port, uint32_t max_attempts,
                     uint32_t attempt) override;
  bool ShouldReportDisconnectOnClose() override { return report_close; }
  std::string GetTraceId() override { return "trace"; }
  bool SkipLinkKeepReport() override { return skip_link_keep; }

  // Such as "attempt [0.0.0.0] 0", "connect 0", "ping 1/6" and "disconnect 3 timeout".
  Inbox<std::string> events;
  Inbox<Packet> packets;

  std::atomic<bool> allow_heartbeats = true;
  std::atomic<int> heartbeat_questions = 0;
  std::atomic<bool> report_close = false;
  std::atomic<bool> skip_link_keep = false;
};

// Plays the core for one link service: it has the core thread, hears the reports, and hands the
// link service its own packets.
class StandInCore : public base::core::ILinkDelegate, public RecordingCallback {
 public:
  // The link service is uninitialised and the thread stopped when the last copy of the pointer
  // goes.
  static std::shared_ptr<StandInCore> Create(const base::core::LinkConfig& config = {},
                                             uint32_t connection_type = base::core::kLinkTcp);

  base::core::ILinkService& link() const { return *link_; }

  void Connect(const std::string& host, uint16_t port, uint64_t timeout_ms = 30000);
  bool Send(uint8_t service, uint8_t command, std::string_view body = {});
  // Connects, sends a login and answers what the server got. Throws when the connect fails.
  Request LogIn(LinkServer& server, std::string_view body = {});

  bool PostTask(std::function<void()> task) override;
  bool PostDelayedTask(std::function<void()> task, int64_t delay_ms) override;
  std::shared_ptr<base::core::ILinkService> GetLinkService() const override { return link_; }
  uint16_t GetLinkServiceId() const override { return kLinkService; }
  uint16_t GetLoginServiceId() const override { return kLoginService; }
  void VandalizeLink() override { link_->VandalizeSocket(); }
  bool IsLoggedIn() const override { return false; }
  std::string GetAppToken() const override { return "app-key"; }
  std::string GetUid() const override { return "alice"; }
  void SetDualStackRacingRecords(const std::vector<base::core::DualStackRacingRecord>& records,
                                 uint64_t timestamp) override;
  uint64_t GetDualStackRacingRecords(
      std::vector<base::core::DualStackRacingRecord>& records) const override;
  void SetQuicResumeInfo(const std::string& info) override { quic_resume_info_ = info; }
  std::string GetQuicResumeInfo() const override { return quic_resume_info_.load(); }

  void OnReceivePacket(const kbase::Unpack& packet) override;

  // Makes PostTask run its task on the spot, so that no busy core thread can hold it up.
  std::atomic<bool> run_tasks_at_once = false;

 private:
  std::shared_ptr<base::core::ILinkService> link_;
  base::core::Guarded<std::pair<std::vector<base::core::DualStackRacingRecord>, uint64_t>> race_;
  base::core::Guarded<std::string> quic_resume_info_;
  kbase::FrameworkThread thread_{"stand-in core"};
};

// Makes new sockets use these ciphers and the local server's key for them.
void UseCiphers(KeyScheme scheme = KeyScheme::kRsa, Cipher cipher = Cipher::kRc4);

}  // namespace kiv_test
