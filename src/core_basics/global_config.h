#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core_basics/guarded.h"
#include "extension/memory/singleton.h"

namespace base::core {

// The process-wide settings of the links, the cores and the services. Any thread may assign a
// field or load() it. Values are used as given.
class GlobalConfig : public kbase::Singleton<GlobalConfig> {
 public:
  static constexpr int32_t kKeepLogsForever = INT32_MAX;

  // Milliseconds that a connect, or a request that names no time-out, may take.
  uint64_t protocolTimeout() const { return protocol_timeout_; }
  // 0 would fail every connect at once, so it keeps the previous value.
  void SetProtocolTimeout(uint64_t milliseconds);

  // The CA file of HTTPS and of the TLS and WebSocket links; empty for the default.
  std::string clientCAFilePath() const { return client_ca_file_path_.load(); }
  void SetClientCAFilePath(const std::string& path);

  // Deletes the log files directly in `folder` whose names date them more than logReserveDays ago.
  void CleanExpiredLogFiles(const std::string& folder) const;

  // Application.
  Guarded<std::string> appkey;
  std::atomic<int32_t> customClientType = 0;
  std::atomic<bool> useHttps = true;
  std::atomic<bool> disableAppNap = true;
  Guarded<std::string> abtestAddress;

  // Logs.
  std::atomic<int32_t> sdkLogLevel = 5;
  std::atomic<int32_t> logReserveDays = 30;
  Guarded<std::optional<std::string>> customizeLogCollectionDirectory;

  // Link.
  std::atomic<uint64_t> heartPingTimeout = 5000;  // Milliseconds.
  std::atomic<int32_t> login_retry_max_times = -1;
  std::atomic<int32_t> linkIPProtocolMode = 0;  // An IPProtocolVersion.
  std::atomic<bool> sslConnection = true;
  std::atomic<bool> allowSelfSignedCert = false;
  std::atomic<bool> skipHostCertCheck = false;

  // Handshake.
  std::atomic<bool> specialFlag = false;  // The application has a dedicated cluster.
  std::atomic<int32_t> asymmetricEncryptionAlgorithm = 1;
  std::atomic<int32_t> symmetricEncryptionAlgorithm = 1;
  std::atomic<int32_t> handShakeType = 0;

  // Received messages.
  std::atomic<bool> msgsBatchReport = false;
  std::atomic<int32_t> repeatedMessageExcluderMaxCount = 5000;
  std::atomic<int64_t> repeatedMessageExcluderMaxTime = 300000;  // Milliseconds.

  // With all three set, the server clock gets a custom reliability strategy.
  Guarded<std::optional<int32_t>> ntpMaxRtt;
  Guarded<std::optional<int32_t>> ntpIdealRtt;
  Guarded<std::optional<int32_t>> ntpMaxFetchTimes;

  // Database.
  std::atomic<int32_t> sqlcipherVersion = 3;
  Guarded<std::string> encryptionKey;
  std::atomic<bool> enableBackup = true;
  std::atomic<bool> enableRestore = false;
  Guarded<std::string> backupFolder;
  std::atomic<uint64_t> backupIntervalTimeInSeconds = 0;

  // File channel.
  std::atomic<int32_t> fcsAuthType = 0;
  Guarded<std::string> customAuthRefer;
  Guarded<std::string> customAuthUA;

 private:
  std::atomic<uint64_t> protocol_timeout_ = 30000;
  Guarded<std::string> client_ca_file_path_;
};

// Every handshake tells the server whether this process has ever initialised the V2 interface.
// Nothing clears the mark.
void MarkV2Initialized();
bool IsV2Initialized();
// Clears it, as in a new process.
void ClearV2InitializedForTesting();

}  // namespace base::core
