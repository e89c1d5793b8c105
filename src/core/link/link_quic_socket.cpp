/*
 * Carries a link over one connection of the QUIC client. Init loads the client and registers this
 * object as its sink, Connect dials, and the client's reports then come back through the On...
 * methods, which turn them into connect, disconnect and received-data reports of the base class.
 * Outgoing packets pass through sender_ to the client under the current connection ID. Init has to
 * succeed before Connect or Send can do anything. The client, its ID and the handshake status are
 * shared between threads, so methods load them into locals or read them as atomics.
 */
#include "core/link/link_quic_socket.h"

#include <iterator>

#include "core/link/quic_plugin.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

// By quicclient::HandshakeStatus.
constexpr std::string_view kHandshakeNames[] = {"Fail", "Success", "ResumedOK", "ResumedFail"};

// By quicclient::Error; any other is kNetError.
constexpr uint32_t kDisconnectCodes[] = {kNetSuccess,    kConnectFailed, kHeartbeatFailed,
                                         kConnectFailed, kConnectFailed, kClosedByOwner};

// Without a completed handshake the link never worked, so any error counts as a failed connect.
// After a successful one, error 2 gives kHeartbeatFailed, and error 9, beyond the table, gives
// kNetError.
uint32_t DisconnectCode(int32_t handshake_status, uint32_t error) {
  if (handshake_status != quicclient::kHandshakeSucceeded &&
      handshake_status != quicclient::kResumed) {
    return kConnectFailed;
  }
  return error < std::size(kDisconnectCodes) ? kDisconnectCodes[error] : kNetError;
}

}  // namespace

LinkQuicSocket::LinkQuicSocket(const std::weak_ptr<ILinkDelegate>& core, uint16_t link_service_id)
    : PingedLinkSocket(core, link_service_id, "Prarse buffer"),
      sender_(LinkSender::Compression::kOff, [this](std::string_view packet) {
        // Client and ID are looked up for each packet, so the one sender keeps working after a
        // reconnect has changed them.
        if (const auto client = client_.load()) client->Send(connection_id_, packet);
      }) {}

// The client was given a pointer to this object, so it must be shut down before the members go.
LinkQuicSocket::~LinkQuicSocket() { Uninit(); }

bool LinkQuicSocket::Init() {
  Uninit();
  const std::shared_ptr<quicclient::IQuicClient> client = LoadQuicClient();
  // Stored even when null, so that a failed Init does not leave the former client in place.
  client_ = client;
  if (!client) return false;

  const quicclient::QuicConfig config = MakeQuicConfig();
  KLOG_APP(
      "[LinkQuicSocket] QUIC client initialize, handshake timeout: {0}, idle timeout: {1}, enable "
      "redundant packets: {2}, min redundant packets: {3}",
      config.handshake_timeout_ms, config.idle_timeout_ms, config.enable_redundant_packets,
      config.min_redundant_packets);
  client->Init(&config, this, quicclient::kInterfaceVersion);
  SetUpHeartPing();
  // Set last: until then Connect and Send turn callers away.
  initialized_ = true;
  return true;
}

void LinkQuicSocket::Uninit() {
  // Lowered first, so that Connect and Send refuse while the client is going down. The heartbeat
  // is stopped after the client, so that nothing reported in the meantime leaves a ping pending.
  initialized_ = false;
  if (const auto client = client_.load()) client->Uninit();
  heart_ping_.Stop();
}

void LinkQuicSocket::Connect(const LinkAddress& address) {
  // What a former connection left unparsed must not begin the new one's stream.
  if (initialized_ && connection_id_ != quicclient::kNoConnection) Init();
  // Loaded only now, because the Init above may have replaced the client.
  const auto client = client_.load();
  if (!client || !initialized_) {
    KLOG_WAR("[LinkQuicSocket] failed to connect server, QUIC client is not initialize.");
    return ReportConnect(kConnectFailed);
  }
  ForgetReceivedBytes();
  // Reset before dialling, so that a close which comes before any handshake is reported as
  // kConnectFailed and not judged by the former connection's status.
  handshake_status_ = kNoHandshake;

  const auto core = core_.lock();
  const std::string early_data = core ? core->GetQuicResumeInfo() : "";
  address_ = address;
  KLOG_APP("[LinkQuicSocket] connect to QUIC server, host: {0}, port: {1}, early data size: {2}",
           address.target, address.port, early_data.size());
  // The raced address is dialled, and the server is known by the name that the link was given.
  connection_id_ =
      client->Connect(JoinHostAndPort(address.target, address.port), early_data, address.host);
}

void LinkQuicSocket::Close(uint32_t /*reason*/) {
  const auto client = client_.load();
  // One copy is both tested and closed, as the ID may change on another thread.
  const uint32_t id = connection_id_;
  if (client && id != quicclient::kNoConnection) client->CloseConnection(id);
}

// True means that the packet was handed to the sender, not that it has arrived.
bool LinkQuicSocket::Send(LinkFrame& frame, const kbase::Marshallable& body) {
  if (!client_.load()) {
    KLOG_WAR("[LinkQuicSocket] failed to send packet, QUIC client is not initialize.");
  } else if (connection_id_ == quicclient::kNoConnection) {
    KLOG_WAR("[LinkQuicSocket] failed to send packet, QUIC connection ID is invalid.");
  } else if (!initialized_) {
    KLOG_WAR("[LinkQuicSocket] failed to send packet, link sender is not initialize.");
  } else {
    sender_.Send(frame, body);
    return true;
  }
  return false;
}

void LinkQuicSocket::OnConnectionOpen(uint32_t connection_id) {
  KLOG_APP("[QUICLinkService] new connection open, connection ID: {0}", connection_id);
  // Stored before the report, since whoever hears of the connection may send at once, and Send
  // needs the ID.
  connection_id_ = connection_id;
  ReportConnect(kNetSuccess);
}

void LinkQuicSocket::OnHandshake(uint32_t connection_id, int32_t status) {
  // The status is signed and comes from outside, so both ends are checked before it serves as an
  // index.
  const bool known = status >= 0 && status < std::ssize(kHandshakeNames);
  KLOG_APP("[QUICLinkService] connection handshake, connection ID: {0}, status: {1}", connection_id,
           known ? kHandshakeNames[status] : "Unknown");
  handshake_status_ = status;
}

void LinkQuicSocket::OnConnectionFailed(uint32_t connection_id, uint32_t error) {
  KLOG_APP("[QUICLinkService] connection failed, connection ID: {0}, error code: {1}",
           connection_id, error);
  // The connection did not open, so the code is the same for every error; only the time-out flag
  // tells them apart.
  ReportDisconnect(kConnectFailed, "", error == quicclient::kTimedOut);
}

void LinkQuicSocket::OnConnectionClosed(uint32_t connection_id, uint32_t error) {
  KLOG_APP("[QUICLinkService] connection closed, connection ID: {0}, error code: {1}",
           connection_id, error);
  ReportDisconnect(DisconnectCode(handshake_status_, error), "", error == quicclient::kTimedOut);
}

void LinkQuicSocket::OnData(uint32_t /*connection_id*/, std::string_view bytes) {
  ReceiveBytes(bytes);
}

void LinkQuicSocket::OnResumeInfo(uint32_t connection_id, std::string_view info) {
  KLOG_APP("[QUICLinkService] connection resume info, connection ID: {0}, resume info size: {1}",
           connection_id, info.size());
  // Kept in the core, so it outlives this socket; the next Connect passes it on as early data.
  if (const auto core = core_.lock()) core->SetQuicResumeInfo(std::string(info));
}

void LinkQuicSocket::OnLog(std::string_view line) { KLOG_PRO("[QUICLinkService] {0}", line); }

}  // namespace base::core
