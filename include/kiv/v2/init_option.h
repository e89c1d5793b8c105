#pragma once

#include <cstdint>

#include "kiv/kstd/function.h"
#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"

// The settings given to init(). Only the app key is required. Fields marked "Reserved" are stored
// but have no effect in this library.
namespace v2 {

struct V2KIVBasicOption {
  // Reach the object storage over HTTPS.
  bool useHttps = true;
  // Applies to a private deployment only.
  bool useHttpdns = true;
  bool enableCloudConversation = false;                  // Reserved.
  bool enableCloudFriendAddApplication = false;          // Reserved.
  bool enableCloudTeamJoinActionInfo = false;            // Reserved.
  bool enableConversationIncrementalSyncNotify = false;  // Reserved.
  // A client type of the application's own, sent at login unless 0.
  uint32_t customClientType = 0;
  kstd::string customTag;          // Reserved.
  uint32_t logMaxSize = 52428800;  // Reserved.
  // init() deletes log files older than this many days.
  uint32_t logReserveDays = 30;
  // The last level that is written: 2 errors, 3 warnings, 5 calls and results, 6 protocol detail.
  int32_t sdkLogLevel = 5;
  kstd::optional<kstd::string> customizeLogCollectionDirectory;  // Reserved.
  bool disableAppNap = true;                                     // Reserved.
  bool enableOrvex = true;                                       // Reserved.
  kstd::optional<bool> teamNotificationBadge;                    // Reserved.
  bool reduceUnreadOnMessageRecall = false;                      // Reserved.
  bool conversationSnapshot = true;                              // Reserved.
  kstd::optional<kstd::string> orvexDataEndpoint;                // Reserved.
  kstd::optional<kstd::string> extraText;                        // Reserved.
  // Tells the service at login which wrapper, if any, embeds the library.
  uint32_t sdkType = 0;
  // Receives every log line, on the thread that wrote it, until uninit(). Must not call the
  // library. The C interface's log callback is another: each receives every line while it is set.
  kstd::function<void(kstd::string line)> logCallback;
};

struct V2KIVLinkArrangementRule {
  int32_t type = 0;
  uint32_t count = 0;
};

// For links over WebSocket.
struct V2KIVTlsOption {
  bool sslConnection = true;
  bool allowSelfSignedCert = false;
  bool skipHostCertCheck = false;
  // A PEM file of the authorities to trust.
  kstd::optional<kstd::string> clientCAFilePath;
};

struct V2KIVLinkOption {
  // Milliseconds that one attempt to connect may take.
  uint64_t linkTimeout = 5000;
  uint64_t protocolTimeout = 30000;  // Reserved.
  // The handshake and its ciphers. Change them only as the deployment's operator advises.
  int32_t handShakeType = 0;
  int32_t asymmetricEncryptionAlgorithm = 1;
  int32_t symmetricEncryptionAlgorithm = 1;
  kstd::vector<V2KIVLinkArrangementRule> linkArrangementRules;  // Reserved.
  V2KIVTlsOption tlsOption;
};

// The library's local databases.
struct V2KIVDatabaseOption {
  kstd::string encryptionKey;  // Never logged.
  bool enableBackup = true;
  bool enableRestore = false;
  kstd::string backupFolder;
  int32_t sqlcipherVersion = 4;
  uint64_t backupIntervalTimeInSeconds = 0;
};

// The file channel, which carries uploads and downloads.
struct V2KIVFcsOption {
  // How the storage authenticates downloads, and the referrer and user agent to show it.
  int32_t fcsAuthType = 0;
  kstd::string customAuthRefer;
  kstd::string customAuthUA;
  bool sslVerify = true;  // Reserved.
};

// Reserved.
struct V2KIVExtraOption {
  bool flag = true;
  kstd::optional<kstd::string> text;
};

// The addresses and the public key of a private deployment, as its operator gives them.
struct V2KIVPrivateServerOption {
  // The IP version that links ask for: 0 either, 1 IPv4, 2 IPv6.
  int32_t ipProtocolVersion = 1;
  // The link address service: the main address, then its backups.
  kstd::vector<kstd::string> lbsAddresses;
  // The object storage's address service.
  kstd::string vltLbsAddress;
  kstd::string defaultLinkAddress;
  kstd::string defaultLinkAddressIpv6;
  // The server that takes uploads; with `useHttps`, "http://" counts as "https://".
  kstd::string defaultVltUploadAddress;
  // Their "Host" header, and their server when there is no address.
  kstd::string defaultVltUploadHost;
  // The address of an uploaded file, with "{bucket}" and "{object}", unless the service names one.
  kstd::string vltDownloadAddress;
  // Files on these hosts are fetched from the address below: a server, or a pattern like the above.
  kstd::vector<kstd::string> vltAccelerateHosts;
  kstd::string vltAccelerateAddress;
  uint64_t vltMaxUploadPartSize = 4194304;  // Reserved.
  kstd::string probeIpv4Url;
  kstd::string probeIpv6Url;
  // The two parts of the handshake's public key, and its version. The parts are never logged.
  kstd::string asymmetricEncryptionKeyA;
  kstd::string asymmetricEncryptionKeyB;
  uint32_t asymmetricEncryptionKeyVersion = 0;
};

struct V2KIVInitOption {
  // Names the application to the service. Required. Never logged.
  kstd::string appkey;
  // The folder for logs, caches and keys; created when missing. A relative path lies under the
  // user's data folder ($XDG_DATA_HOME, else ~/.local/share); empty means "KIV" there. It may not
  // hold any of * ? " < > | : nor an empty component, nor climb above its start with "..".
  kstd::string appDataPath;
  V2KIVBasicOption basicOption;
  V2KIVLinkOption linkOption;
  V2KIVDatabaseOption databaseOption;
  V2KIVFcsOption fcsOption;
  V2KIVExtraOption extraOption;
  // Absent for the public service.
  kstd::optional<V2KIVPrivateServerOption> privateServerOption;
};

}  // namespace v2
