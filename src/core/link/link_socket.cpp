#include "core/link/link_socket.h"

#include "core/handshake/handshake_manager.h"
#include "core/link/link_keep_report.h"
#include "core/link/link_service.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "extension/thread/framework_thread.h"
#include "net/base/proxy_conf.h"
#include "net/socket/socket_wrapper.h"
#include "statistics/events/exception_events.h"

namespace base::core {

// Carries the transport's events to the link thread. It never holds the socket, so that the thread
// which serves every connection of the process is not the one to destroy it.
class LinkSocket::TransportEvents final : public net::TcpClientHandler {
 public:
  explicit TransportEvents(std::weak_ptr<LinkSocket> socket) : socket_(std::move(socket)) {}

  void OnConnect(int result) override {
    if (result == 0) {
      runner_->PostTask(Step(socket_, &LinkSocket::OnConnected));
    } else {
      KLOG_WAR("[connection]client connect failed, error code: {0}, ignore this event.", result);
    }
  }
  void OnRead(int, const char* data, size_t size) override {
    runner_->PostTask(Step(socket_, &LinkSocket::OnReceived, std::string(data, size)));
  }
  void OnWrite() override { runner_->PostTask(Step(socket_, &LinkSocket::Flush)); }
  void OnClose(int code) override {
    runner_->PostTask(Step(socket_, &LinkSocket::OnCloseEvent, static_cast<uint32_t>(code)));
  }

 private:
  const std::weak_ptr<LinkSocket> socket_;
  const std::shared_ptr<TaskRunner> runner_ = ThreadTaskRunnerHandle::Get();
};

LinkSocket::LinkSocket(std::weak_ptr<ILinkDelegate> core, uint16_t link_service_id,
                       uint16_t login_service_id)
    : core_(std::move(core)),
      link_service_id_(link_service_id),
      login_service_id_(login_service_id),
      sender_(LinkSender::Compression::kOn,
              [this](std::string_view packet) {
                Post(Step(&LinkSocket::WritePacket, std::string(packet)));
              }),
      handshake_(std::make_shared<HandshakeManager>()),
      parser_("Prarse buffer", [this] { return closed_ ? nullptr : GetCallback(); }) {}

LinkSocket::~LinkSocket() { EndThread(); }

bool LinkSocket::Init() {
  initialized_ = true;
  return true;
}

void LinkSocket::Uninit() {
  initialized_ = false;
  EndThread();
}

void LinkSocket::RegisterKeyUpdateHandler() {
  const auto core = core_.lock();
  const auto service = core ? core->GetLinkService() : nullptr;
  if (!service) return;
  service->SetKeyUpdateCallback(
      [socket = weak_from_this()](const kbase::Unpack& body, int command) {
        if (const auto self = socket.lock()) self->handshake()->OnKeyUpdate(body, command);
      });
}

void LinkSocket::Connect(const LinkAddress& address) {
  EndThread();
  // A session key and its key streams serve one connection.
  auto fresh_handshake = handshake_claimed_ ? std::make_shared<HandshakeManager>() : nullptr;
  handshake_claimed_ = closed_ = close_event_seen_ = connect_timed_out_ = false;

  KLOG_APP("[connection]client init start. host: {0}, port: {1}, timeout: {2}ms", address.target,
           address.port, address.timeout_ms);
  auto thread = std::make_unique<kbase::FrameworkThread>(
      kbase::StringPrintf("Link thread %s-%d", address.target.c_str(), address.port));
  const bool started = thread->Start();
  {
    std::lock_guard lock(mutex_);
    address_ = address;
    thread_ = std::move(thread);
    if (fresh_handshake) handshake_ = std::move(fresh_handshake);
  }
  started ? Post(Step(&LinkSocket::StartTransport)) : Fail(kConnectFailed);
}

void LinkSocket::Vandalism() { Post(Step(&LinkSocket::Fail, kNetError, /*timeout=*/false)); }

void LinkSocket::Stop() {
  closed_ = true;
  for (auto* timer :
       {&connect_timer_, &receive_idle_timer_, &send_idle_timer_, &heart_ping_timer_}) {
    timer->Stop();
  }
}

void LinkSocket::Close(uint32_t reason) {
  if (closed_) return;
  KLOG_APP("[connection] call close.");
  Post(Step(&LinkSocket::OnCloseRequest, reason));
}

void LinkSocket::GetConnectedAddress(ConnectedLinkAddress& connected) const {
  std::lock_guard lock(mutex_);
  connected.address = address_.host;
  connected.port = address_.port;
  connected.link_type = kLinkTcp;
  connected.ip_protocol = address_.ip_protocol;
}

void LinkSocket::SetCallback(std::shared_ptr<ILinkSocketCallback> callback) {
  std::lock_guard lock(mutex_);
  callback_ = callback;
}

std::shared_ptr<ILinkSocketCallback> LinkSocket::GetCallback() const {
  std::lock_guard lock(mutex_);
  return callback_.lock();
}

void LinkSocket::Post(Closure task, const Location& from_here) {
  std::unique_lock lock(mutex_);
  const auto runner = thread_ ? thread_->task_runner() : nullptr;
  lock.unlock();
  if (runner) runner->PostTask(from_here, std::move(task));
}

// Lets the thread run what is queued, and then ends the connection without a report.
void LinkSocket::EndThread() {
  std::unique_lock lock(mutex_);
  const auto thread = std::move(thread_);
  lock.unlock();
  if (!thread) return;
  thread->Stop();
  DropConnection();
}

LinkAddress LinkSocket::address() const {
  std::lock_guard lock(mutex_);
  return address_;
}

std::shared_ptr<const HandshakeManager> LinkSocket::handshake() const {
  std::lock_guard lock(mutex_);
  return handshake_;
}

void LinkSocket::StartTransport() {
  if (closed_) return;
  const LinkAddress server = address();
  const net::ProxySetting proxy = net::ProxyConf::GetInstance()->GetProxy();
  transport_events_ = std::make_shared<TransportEvents>(weak_from_this());
  transport_ = std::make_unique<net::TcpClientSocket>();
  transport_->SetHandler(transport_events_);
  transport_->SetProxy(&proxy);
  transport_->SetIPVersion(static_cast<net::IPVersion>(server.ip_protocol));

  connect_timer_.Start(TimeDelta::FromMilliseconds(server.timeout_ms),
                       Step(&LinkSocket::OnConnectTimeout));
  if (!transport_->Init(server.host, server.port)) {
    KLOG_ERR("[connection]client init error.");
    OnCloseEvent(kConnectFailed);
  }
  KLOG_APP("[connection]client init over.");
}

void LinkSocket::OnConnected() {
  KLOG_APP("[connection]client is connected, error_code:{0}", kNetSuccess);
  if (parser_.size() != 0 || !send_buffer_.empty()) {
    KLOG_WAR("[connection]client is connected and in/out buffer is not empty. {0}-{1}",
             parser_.size(), send_buffer_.size());
    parser_.Clear();
    send_buffer_.Clear();
  }
  connect_timer_.Stop();
  if (std::exchange(connect_timed_out_, false)) {
    KLOG_WAR("Discard this connect message, because current timeout flag is: {0}", 1);
    return;
  }
  if (closed_) return;

  connected_ = true;
  const LinkAddress server = address();
  kiv_statistics::ReportLinkKeepException(server.host, server.port);
  if (const auto callback = GetCallback()) callback->OnConnect(kNetSuccess);
}

void LinkSocket::OnConnectTimeout() {
  KLOG_ERR("[connection]client connection timeout while connection status is {0}",
           connected_ ? 1 : 0);
  connect_timed_out_ = true;
  Fail(kConnectFailed, /*timeout=*/true);
}

// The connection ended by itself. `code` is 0 when it was the transport that said so.
void LinkSocket::OnCloseEvent(uint32_t code) {
  if (std::exchange(close_event_seen_, true)) {
    KLOG_WAR("[LinkSocket::OnClose] received dup close event, ignore this event. code: {0}", code);
    return;
  }
  if (closed_) return;
  const auto callback = GetCallback();
  if (code != kConnectFailed && connected_ && callback && !callback->SkipLinkKeepReport()) {
    const LinkAddress server = address();
    FinishLinkKeepReport(server.host, server.port, code, callback->GetTraceId());
  }
  OnDisconnected(code);
}

void LinkSocket::OnCloseRequest(uint32_t reason) {
  const auto callback = GetCallback();
  if (!closed_ && callback && callback->ShouldReportDisconnectOnClose()) {
    OnDisconnected(reason);
  } else {
    Reset();
  }
}

void LinkSocket::OnDisconnected(uint32_t code) {
  const bool was_connected = connected_;
  uint32_t reported = code == kNetSuccess ? kNetError : code;
  if (!was_connected) reported = kConnectFailed;
  KLOG_APP(
      "[connection] client disconnected while connection was {0}, error_code: {1}, callback "
      "error: {2}",
      was_connected, code, reported);
  Fail(reported);
  KLOG_APP("[connection] raised disconnect callback.");
}

// Every disconnect report is made here, so a connection gets one at most.
void LinkSocket::Fail(uint32_t code, bool timeout) {
  if (closed_.exchange(true)) return;
  Reset();
  if (const auto callback = GetCallback()) callback->OnDisconnect(code, "", timeout);
}

void LinkSocket::Reset() {
  DropConnection();
  const auto core = core_.lock();
  KLOG_APP("[connection] client is closed while login status is {0}", core && core->IsLoggedIn());
}

void LinkSocket::DropConnection() {
  Stop();
  connected_ = session_built_ = false;
  heart_ping_failures_ = 0;
  early_packets_.clear();
  send_buffer_.Clear();
  if (transport_) transport_->Close();
  transport_.reset();
  transport_events_.reset();
}

}  // namespace base::core
