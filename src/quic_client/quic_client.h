// The interface between the library and its QUIC plug-in. The two are built and shipped together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quicclient {

inline constexpr uint32_t kInterfaceVersion = 1;
inline constexpr uint32_t kNoConnection = 0;

enum HandshakeStatus : int32_t {
  kHandshakeFailed = 0,
  kHandshakeSucceeded = 1,
  kResumed = 2,
  kResumeFailed = 3,  // The outcome of the full handshake follows.
};

// Why a connection failed or closed.
enum Error : uint32_t {
  kNoError = 0,   // The server ended it in good order.
  kTimedOut = 1,  // The handshake did.
  kIdleTimedOut = 2,
  kHandshakeError = 3,
  kUnreachable = 4,
  kClosedLocally = 5,
  kTransportError = 6,
};

enum CongestionControl : uint32_t { kReno = 1, kCubic = 2 };

struct QuicConfig {
  uint32_t handshake_timeout_ms = 3000;
  uint32_t idle_timeout_ms = 60000;
  uint32_t congestion_control = kCubic;
  // Accepted and without effect: lost packets are sent again, never in advance.
  bool enable_redundant_packets = true;
  uint32_t min_redundant_packets = 1;

  std::string alpn;
  std::string extra_ca_file;  // Trusted beside the system's authorities.
};

// Hears a client's events, one at a time, on the client's thread. It may call the client, and may
// even destroy it. Bytes are valid during the call only.
class IQuicSink {
 public:
  virtual ~IQuicSink() = default;

  virtual void OnConnectionOpen(uint32_t connection_id) = 0;
  // Comes before the connection opens or fails. `status` is a HandshakeStatus.
  virtual void OnHandshake(uint32_t connection_id, int32_t status) = 0;
  // The end of a connection that never opened. `error` is an Error.
  virtual void OnConnectionFailed(uint32_t connection_id, uint32_t error) = 0;
  // The end of one that had opened, also after CloseConnection.
  virtual void OnConnectionClosed(uint32_t connection_id, uint32_t error) = 0;
  // The stream's next bytes.
  virtual void OnData(uint32_t connection_id, std::string_view bytes) = 0;
  // A secret with which a later Connect to the same host resumes this session.
  virtual void OnResumeInfo(uint32_t connection_id, std::string_view info) = 0;
  virtual void OnLog(std::string_view line) = 0;
};

// Keeps one QUIC connection at a time, with one bidirectional stream. Any thread.
class IQuicClient {
 public:
  virtual ~IQuicClient() = default;

  // False when `version` is not kInterfaceVersion.
  virtual bool Init(const QuicConfig* config, IQuicSink* sink, uint32_t version) = 0;
  // Ends the connection without a report. The sink hears nothing more once this has returned.
  virtual void Uninit() = 0;
  // `address` is a host, a colon and a port. `server_name` is the name that the server is asked
  // for, and to which its certificate must be issued; when it is empty, that is the address's host.
  // `early_data` is resume information, or empty. A former connection ends without a report.
  // kNoConnection without Init.
  virtual uint32_t Connect(std::string_view address, std::string_view early_data,
                           std::string_view server_name) = 0;
  // Bytes wait until the connection is open.
  virtual void Send(uint32_t connection_id, std::string_view bytes) = 0;
  virtual void CloseConnection(uint32_t connection_id) = 0;
};

}  // namespace quicclient

// A new client, which the caller deletes; null on failure.
extern "C" __attribute__((visibility("default"))) quicclient::IQuicClient* CreateQuicClient();
