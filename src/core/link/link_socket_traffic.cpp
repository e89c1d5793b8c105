// How the TCP link sends and receives.

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/handshake/handshake_manager.h"
#include "core/link/link_socket.h"
#include "extension/exception.h"
#include "extension/log/log.h"
#include "net/socket/socket_wrapper.h"

namespace base::core {
namespace {

constexpr int kErrorNotEncrypted = 5004;

bool HasPeerHungUp(int error) { return error == EPIPE || error == ECONNRESET || error == ENOTCONN; }

}  // namespace

bool LinkSocket::Send(LinkFrame& frame, const kbase::Marshallable& body) {
  if (!initialized_) return false;
  if (!handshake_claimed_ && frame.service_id != login_service_id_) {
    KLOG_WAR("[connection]packet {0}-{1} has been ignored before being encrypted", frame.service_id,
             frame.command_id);
    return false;
  }
  if (closed_ || !connected_) return false;
  if (!handshake_claimed_.exchange(true)) return SendInsideHandshake(frame, body);
  sender_.Send(frame, body);
  return true;
}

bool LinkSocket::SendInsideHandshake(const LinkFrame& frame, const kbase::Marshallable& body) {
  const LinkSender sender(LinkSender::Compression::kOn, [this](std::string_view packet) {
    Post(Step(&LinkSocket::WriteHandshake, std::string(packet)));
  });
  const auto core = core_.lock();
  try {
    if (core && handshake()->SendHandshake(sender, static_cast<uint8_t>(link_service_id_),
                                           core->GetAppToken(), frame, body)) {
      return true;
    }
  } catch (...) {
    // The body could not be packed. The next packet may carry the handshake instead.
    handshake_claimed_ = false;
    throw;
  }
  Post(Step(&LinkSocket::Fail, kConnectFailed, /*timeout=*/false));
  return false;
}

void LinkSocket::WriteHandshake(const std::string& packet) {
  if (closed_) return;
  NoteSending();
  send_buffer_.Append(packet);
  session_built_ = true;
  Flush();
  for (std::string& early : std::exchange(early_packets_, {})) WritePacket(std::move(early));
}

void LinkSocket::WritePacket(std::string packet) {
  if (closed_) return;
  if (!session_built_) {
    early_packets_.push_back(std::move(packet));
    return;
  }
  NoteSending();
  handshake_->Seal(packet, send_buffer_) ? Flush() : Fail(kNetError);
}

// What the transport does not take waits for its word that it is writable again.
void LinkSocket::Flush() {
  while (!closed_ && !send_buffer_.empty()) {
    const int size = static_cast<int>(std::min<size_t>(send_buffer_.size(), INT_MAX));
    const int written = transport_->Write(send_buffer_.bytes().data(), size);
    // The transport reports a hang-up itself, after the server's last words, such as a kick.
    if (written < 0 && HasPeerHungUp(errno)) return send_buffer_.Clear();
    if (written < 0 && !net::IsSocketWouldBlock(0)) Fail(kNetError);
    if (written > 0) send_buffer_.Consume(written);
    if (written < size) return;
  }
}

void LinkSocket::OnReceived(std::string bytes) {
  if (closed_ || !connected_) return;
  NoteReceiving();
  if (bytes.empty()) return;
  if (!session_built_) {
    KLOG_ERR("[connection]receive message without encrypted.");
    KLOG_APP("[connection] catch receive exception {0}  {1}.", kErrorNotEncrypted,
             "Receive Message While Not Encrypted");
    return;
  }

  handshake_->Feed(std::move(bytes));
  try {
    for (std::string plain; !closed_ && handshake_->OpenNext(&plain);) {
      if (parser_.Feed(plain)) continue;
      if (const auto core = core_.lock()) core->VandalizeLink();
      return;
    }
  } catch (const kbase::KException& error) {
    KLOG_APP("kbase::KException {0}", error.what());
    OnCloseEvent(kPacketError);
  }
}

}  // namespace base::core
