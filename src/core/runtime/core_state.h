#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/runtime/kiv_core.h"
#include "core_basics/guarded.h"

namespace base::core {

// The side of a core that only remembers: its identity, its flags and its owner's callbacks.
class CoreState : public IKivCore {
 public:
  CoreState(CoreLine line, CoreId id) : line_(line), id_(id) {}

  CoreId GetCoreId() const override { return id_; }
  CoreLine GetCoreLine() const override { return line_; }
  uint32_t GetResilixObjectId() const override { return resilix_object_id_; }
  void SetResilixObjectId(uint32_t id) override { resilix_object_id_ = id; }

  void SetAppToken(const std::string& app_token, bool clean) override;
  std::string GetAppToken() const override { return app_token_.load(); }
  void SetFiveStringRecord(const FiveStringRecord& record) override { five_strings_ = record; }
  FiveStringRecord GetFiveStringRecord() const override { return five_strings_.load(); }
  void SetUid(const std::string& uid) override { uid_ = uid; }
  void SetUidNumber(uint64_t uid) override;
  void ClearUid() override { SetUid({}); }
  uint64_t GetUidNumber() const override { return uid_number_; }
  std::string GetUid() const override { return uid_.load(); }
  void SetLoginValue(const std::string& value) override { login_value_ = value; }
  std::string GetLoginValue() const override { return login_value_.load(); }
  void SetTraceId(const std::string& trace_id) override { trace_id_ = trace_id; }
  std::string GetTraceId() override { return trace_id_.load(); }
  void SetAuxText(const std::string& text) override { aux_text_ = text; }
  std::string GetAuxText() const override { return aux_text_.load(); }
  void SetAppDataPath(const std::string& path) override;
  std::string GetUserDirectory() override;

  void SetLoginStatus(int32_t status) override;
  int32_t GetLoginStatus() const override { return login_status_; }
  bool IsLoggedIn() const override { return login_status_ == login_status::kLoggedIn; }
  void SetAutoRelogin(bool enabled) override { auto_relogin_ = enabled; }
  bool IsAutoRelogin() const override { return auto_relogin_; }
  void SetRelogin(bool relogin) override { relogin_ = relogin; }
  bool IsRelogin() const override { return relogin_; }
  void SetDisconnectReported(bool reported) override { disconnect_reported_ = reported; }
  bool IsDisconnectReported() const override { return disconnect_reported_; }

  void SetSkipLinkKeepReport(bool skip) override { skip_link_keep_report_ = skip; }
  bool IsLinkKeepReportSkipped() const override { return skip_link_keep_report_; }
  void SetQuicResumeInfo(const std::string& info) override { quic_resume_info_ = info; }
  std::string GetQuicResumeInfo() const override { return quic_resume_info_.load(); }
  void SetDualStackRacingRecords(const std::vector<DualStackRacingRecord>& records,
                                 uint64_t timestamp) override;
  uint64_t GetDualStackRacingRecords(std::vector<DualStackRacingRecord>& records) const override;

  void SetNetworkErrorCode(int32_t code) override { network_error_code_ = code; }
  void SetTimeoutCode(int32_t code) override { timeout_code_ = code; }
  int32_t GetTimeoutCode() const override { return timeout_code_; }
  void SetNotLoggedInCode(int32_t code) override { not_logged_in_code_ = code; }

  void SetConnectionStateCallback(ResultSink callback) override;
  void SetConnectLinkCallback(ResultSink callback) override;
  void SetDisconnectCallback(ResultSink callback) override;
  void SetPingTimeoutCallback(ResultSink callback) override;
  void SetStreamingPacketCallback(ResultSink callback) override;
  void SetHeartbeatPermission(std::function<bool()> permission) override;
  void SetPacketHandler(PacketHandler handler) override;
  void SetReplyObserver(ReplyObserver observer) override;
  void SetUnmatchedReplyHandler(UnmatchedReplyHandler handler) override;
  void SetBeforeDispatchHook(DispatchHook hook) override;
  void SetAfterDispatchHook(DispatchHook hook) override;
  void SetCustomHandler(CustomHandler handler) override;
  void InvokeCustomHandler(const kbase::any& argument) override;
  const ReservedRecord& GetReservedRecord() const override { return reserved_record_; }

 protected:
  struct OwnerFunctions {
    ResultSink connection_state;
    ResultSink connect_link;
    ResultSink disconnect;
    ResultSink ping_timeout;
    ResultSink resend_timeout;
    std::function<bool()> heartbeat_permission;
    PacketHandler packet_handler;
    ReplyObserver reply_observer;
    UnmatchedReplyHandler unmatched_reply_handler;
    DispatchHook before_dispatch;
    DispatchHook after_dispatch;
    CustomHandler custom_handler;
  };

  // A snapshot, never null. Its functions can be called without a lock, and stay alive when they
  // are replaced meanwhile.
  std::shared_ptr<const OwnerFunctions> owner_functions() const;
  void DropOwnerFunctions();

  int32_t network_error_code() const { return network_error_code_; }
  int32_t not_logged_in_code() const { return not_logged_in_code_; }

  // Sets the disconnect-reported flag; false when it was set already.
  bool ClaimDisconnect() { return !disconnect_reported_.exchange(true); }
  void ForgetLogin();

 private:
  struct RacingResult {
    std::vector<DualStackRacingRecord> records;
    uint64_t timestamp = 0;
  };

  template <typename Function>
  void SetOwnerFunction(Function OwnerFunctions::*member, Function function);

  const CoreLine line_;
  const CoreId id_;
  std::atomic<uint32_t> resilix_object_id_ = 0;

  Guarded<std::string> app_token_;
  Guarded<FiveStringRecord> five_strings_;
  Guarded<std::string> uid_;
  std::atomic<uint64_t> uid_number_ = 0;
  Guarded<std::string> login_value_;
  Guarded<std::string> trace_id_;
  Guarded<std::string> aux_text_;
  Guarded<std::string> app_data_path_;
  Guarded<std::string> quic_resume_info_;
  Guarded<RacingResult> racing_result_;
  ReservedRecord reserved_record_;

  std::atomic<int32_t> login_status_ = login_status::kLoggedOut;
  std::atomic<bool> auto_relogin_ = false;
  std::atomic<bool> relogin_ = false;
  std::atomic<bool> disconnect_reported_ = false;
  std::atomic<bool> skip_link_keep_report_ = false;

  std::atomic<int32_t> network_error_code_ = core_code::kNetworkError;
  std::atomic<int32_t> timeout_code_ = core_code::kTimeout;
  std::atomic<int32_t> not_logged_in_code_ = core_code::kNotLoggedIn;

  mutable std::mutex owner_functions_mutex_;
  std::shared_ptr<const OwnerFunctions> owner_functions_ = std::make_shared<OwnerFunctions>();
};

}  // namespace base::core
