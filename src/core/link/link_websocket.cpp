#include "core/link/link_websocket.h"

#include <stdexcept>
#include <utility>

#include "core_basics/global_config.h"
#include "core_basics/link_frame.h"
#include "core_basics/pack.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "extension/thread/framework_thread.h"
#include "net/websocket/websockets.h"

namespace base::core {
namespace {

constexpr TimeDelta kServiceLoopDelay = TimeDelta::FromMilliseconds(500);

void RunServiceLoop(net::WebSockets& context) {
  KLOG_APP("[LinkWebsocket] begin run loop thread");
  while (context.Service(0) >= 0) {
  }
  context.DestroyContext();
  KLOG_APP("[LinkWebsocket] end run loop thread");
}

}  // namespace

LinkWebsocket::LinkWebsocket(const std::weak_ptr<ILinkDelegate>& core, uint16_t link_service_id)
    : PingedLinkSocket(core, link_service_id, "Parse buffer"),
      sender_(LinkSender::Compression::kOff,
              [this](std::string_view packet) { SendPacket(packet); }) {}

LinkWebsocket::~LinkWebsocket() { EndSession(); }

bool LinkWebsocket::Init() {
  SetUpHeartPing();
  initialized_ = true;
  return true;
}

void LinkWebsocket::Uninit() {
  initialized_ = false;
  EndSession();
}

void LinkWebsocket::Connect(const LinkAddress& address) {
  if (!initialized_) {
    KLOG_ERR("[LinkWebsocket] failed to connect server, websocket is not initialize.");
    return;
  }
  KLOG_APP("[LinkWebsocket] connect to server, target: {0}, host: {1}, port: {2}, timeout: {3}",
           address.target, address.host, address.port, address.timeout_ms);
  EndSession();
  ForgetReceivedBytes();
  address_ = address;
  silenced_ = connected_ = false;
  try {
    StartSession(address);
  } catch (const std::runtime_error& error) {
    onError(error.what());
  }
}

void LinkWebsocket::Close(uint32_t /*reason*/) { StopContext(); }

bool LinkWebsocket::Send(LinkFrame& frame, const kbase::Marshallable& body) {
  if (!initialized_) {
    KLOG_WAR("[LinkWebsocket] failed to send packet, link sender is not initialize.");
    return false;
  }
  sender_.Send(frame, body);
  return true;
}

void LinkWebsocket::onMessage(net::WebSocketSession*, const net::WebSocketMessage& message) {
  if (!silenced_) ReceiveBytes({reinterpret_cast<const char*>(message.data()), message.size()});
}

void LinkWebsocket::onOpen() {
  if (silenced_) return;
  connected_ = true;
  KLOG_APP("[LinkWebsocket] connection established, connected: {0}", true);
  ReportConnect(kNetSuccess);
}

void LinkWebsocket::onError(const std::string& message) {
  if (silenced_) return;
  KLOG_ERR("[LinkWebsocket] failed to connect server, message: {0}", message);
  connected_ = false;
  StopContext();
  ReportDisconnect(kConnectFailed, message, /*timeout=*/false);
}

void LinkWebsocket::onClose() {
  if (silenced_) return;
  const bool was_connected = connected_.exchange(false);
  KLOG_WAR("[LinkWebsocket] disconnect from server, current connect state: {0}", was_connected);
  StopContext();
  ReportDisconnect(was_connected ? kNetSuccess : kConnectFailed, "", /*timeout=*/false);
}

net::WebSocketConnectOptions LinkWebsocket::OptionsFor(const LinkAddress& address) {
  const auto config = GlobalConfig::GetInstance();
  return {.address = address.target,
          .port = address.port,
          .use_tls = config->sslConnection,
          .path = "/websocket",
          .host = address.host,
          .origin = address.host,
          .protocol = "kiv",
          .ca_file = ChooseCAFile(),
          .allow_self_signed = config->allowSelfSignedCert,
          .skip_server_name_check = config->skipHostCertCheck,
          .connect_timeout_ms = address.timeout_ms,
          // The largest packet that the parser takes; a peer sends one packet to a message.
          .max_message_size = kbase::kMaxVarintBytes + kMaxPacketLength};
}

void LinkWebsocket::StartSession(const LinkAddress& address) {
  thread_ = std::make_unique<kbase::FrameworkThread>(kbase::StringPrintf(
      "%s WebSocket-%s-%d", "Link thread", address.target.c_str(), address.port));
  if (!thread_->Start()) throw std::runtime_error("failed to start the link thread");
  const auto runner = thread_->task_runner();

  const auto context = std::make_shared<net::WebSockets>(net::WebSockets::kNoListeningPort);
  const net::WebSocketConnectOptions options = OptionsFor(address);
  {
    std::lock_guard lock(mutex_);
    context_ = context;
    context->Connect(this, options);
  }
  context->Start();
  runner->PostDelayedTask(
      FROM_HERE_WITH_EXPLICIT_FUNCTION("base::core::LinkWebsocket::Connect"),
      [context] { RunServiceLoop(*context); }, kServiceLoopDelay);
}

void LinkWebsocket::EndSession() {
  silenced_ = true;
  // The loop is the thread's only task, and ends only with the context.
  StopContext();
  thread_.reset();
  heart_ping_.Stop();
  std::unique_lock lock(mutex_);
  const auto context = std::move(context_);
  lock.unlock();
}

void LinkWebsocket::StopContext() {
  std::lock_guard lock(mutex_);
  if (context_) context_->Stop();
}

void LinkWebsocket::SendPacket(std::string_view packet) {
  net::WebSocketMessage message;
  message.reserve(net::kWebSocketReservedBytes + packet.size());
  message.resize(net::kWebSocketReservedBytes);
  message.insert(message.end(), packet.begin(), packet.end());
  std::lock_guard lock(mutex_);
  if (context_) send(std::move(message));
}

}  // namespace base::core
