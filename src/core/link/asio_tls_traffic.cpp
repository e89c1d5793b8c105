// How the TLS link reads and writes, keeps a quiet connection alive, and finds out that it is dead.

#include <algorithm>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <utility>

#include "core/link/asio_tls_connection.h"
#include "core/link/link_service.h"
#include "core/link/link_timings.h"
#include "core_basics/global_config.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"

namespace base::core {
namespace {

constexpr size_t kFixedHeaderSize = 5;

// Bytes are taken as unsigned, since a signed char of 0xAB would be widened and printed as
// FFFFFFAB. The two bytes 01 AB give "01 AB"; a 33rd byte shows only as " ...".
std::string HexHead(std::string_view bytes) {
  constexpr size_t kShownBytes = 32;
  std::string head;
  for (const unsigned char byte : bytes.substr(0, kShownBytes)) {
    head += kbase::StringPrintf(head.empty() ? "%02X" : " %02X", byte);
  }
  return bytes.size() > kShownBytes ? head + " ..." : head;
}

}  // namespace

void AsioTLSSocket::Impl::ReadMore() {
  stream_->async_read_some(asio::buffer(read_buffer_), Step(&Impl::OnRead));
}

void AsioTLSSocket::Impl::OnRead(Error error, size_t size) {
  if (error) {
    KLOG_ERR("[AsioTLSSocket] read failed, error: {0}", error.message());
    return Fail(kNetError);
  }
  // Any bytes answer a heartbeat.
  StopTimer(heart_ping_timer_);
  heart_ping_failures_ = 0;
  StartTimer(receive_idle_timer_, GetLinkTimings().receive_idle.InMilliseconds(), &Impl::OnIdle);

  const std::string_view bytes(read_buffer_.data(), size);
  received_.Append(bytes);
  KLOG_PRO(
      "[AsioTLSSocket] received data, old length: {0}, in buffer size: {1}, new data length: {2}, "
      "head: {3}",
      received_.size() - size, received_.size(), size, HexHead(bytes));
  Parse();
  // The next read waits until Parse is done, because it writes over read_buffer_, and it is not
  // started at all when a packet has silenced the link.
  if (!silenced_) ReadMore();
}

// Stricter than the other links' StreamParser: a packet that cannot be handled ends the link.
void AsioTLSSocket::Impl::Parse() {
  // Waiting for the longest possible varint means that a length prefix is there whole before it is
  // decoded. silenced_ is tested again for each packet, since delivering one may end the link.
  while (!silenced_ && received_.size() >= kbase::kMaxVarintBytes) {
    const auto extent = PacketExtent::Of(received_.bytes());
    KLOG_PRO(
        "[AsioTLSSocket] parse buffer, length bytes: {0}, body length: {1}, full length: {2}, "
        "buffer size: {3}, head: {4}",
        extent.prefix_size, extent.length, extent.full_size(), received_.size(),
        HexHead(received_.bytes()));
    // The length is judged before the body has arrived, so a bad prefix is refused at once instead
    // of waiting for bytes that may never come.
    if (extent.length < kFixedHeaderSize) {
      KLOG_ERR("[AsioTLSSocket] invalid packet body length: {0}, buffer size: {1}", extent.length,
               received_.size());
      return RefuseStream();
    }
    if (extent.length > kMaxPacketLength) {
      KLOG_ERR("[AsioTLSSocket] packet too large: {0}/{1}, reconnect", extent.full_size(),
               extent.length);
      if (const auto owner = core()) owner->VandalizeLink();
      return;
    }
    // An incomplete packet stays queued, and its prefix is decoded again after the next read.
    if (extent.full_size() > received_.size()) return;
    // The packet is a view into received_, so it is consumed only after Deliver has returned.
    if (!Deliver(received_.bytes().substr(0, extent.full_size()))) return RefuseStream();
    received_.Consume(extent.full_size());
  }
}

// Covers both unpacking and the callback: a std::exception from either makes this false, which
// ends the link. Without a callback the packet is dropped and counts as delivered.
bool AsioTLSSocket::Impl::Deliver(std::string_view packet) {
  try {
    if (const auto target = callback()) target->OnReceivePacket(kbase::Unpack(packet));
    return true;
  } catch (const std::exception& error) {
    KLOG_ERR("[AsioTLSSocket] parse exception: {0}, packet head: {1}", error.what(),
             HexHead(packet));
    return false;
  }
}

void AsioTLSSocket::Impl::RefuseStream() {
  received_.Clear();
  if (const auto target = callback()) target->OnParseError();
  Fail(kPacketError);
}

void AsioTLSSocket::Impl::PostWrite(std::string packet) {
  // The write runs as a handler of io_, and the packet moves into that handler, so the caller need
  // not keep it.
  asio::post(io_, std::bind_front(Step(&Impl::Write), std::move(packet)));
}

void AsioTLSSocket::Impl::Write(std::string packet) {
  if (!connected_) return;
  StartTimer(send_idle_timer_, GetLinkTimings().send_idle.InMilliseconds(), &Impl::OnIdle);
  write_queue_.push_back(std::move(packet));
  // A size of one means that nothing was in flight. Of three packets queued in a row, the first
  // starts here and OnWritten starts the second and third, so two writes never overlap on the
  // stream.
  if (write_queue_.size() == 1) WriteFront();
}

void AsioTLSSocket::Impl::WriteFront() {
  // The buffer only points at the front string, which therefore stays in the queue until OnWritten
  // pops it.
  asio::async_write(*stream_, asio::buffer(write_queue_.front()), Step(&Impl::OnWritten));
}

void AsioTLSSocket::Impl::OnWritten(Error error, size_t size) {
  if (error) {
    KLOG_ERR("[AsioTLSSocket] write failed, error: {0}", error.message());
    // What the server said before it left is still to be read, and the read that follows fails.
    // Meanwhile the packet at the front holds back all others.
    if (error != asio::error::broken_pipe && error != asio::error::connection_reset) {
      Fail(kNetError);
    }
    return;
  }
  KLOG_APP("[AsioTLSSocket] write completed, bytes: {0}", size);
  write_queue_.pop_front();
  if (!write_queue_.empty()) WriteFront();
}

// Both idle timers end here. When heartbeats are not allowed nothing is armed again; the next read
// or write does that.
void AsioTLSSocket::Impl::OnIdle() {
  KLOG_APP("[AsioTLSSocket] client idle time works");
  const auto target = callback();
  if (target && !target->IsHeartbeatAllowed()) return;
  RequestHeartbeat();
  heart_ping_failures_ = 0;
  const uint64_t timeout_ms = GlobalConfig::GetInstance()->heartPingTimeout;
  // Capped rather than cut to 32 bits: 4294967296 becomes 4294967295, not 0.
  StartTimer(heart_ping_timer_, std::min<uint64_t>(timeout_ms, UINT32_MAX),
             &Impl::OnHeartPingTimeout);
}

void AsioTLSSocket::Impl::OnHeartPingTimeout() {
  // Counts time-outs since the last received bytes. If the limit were 3, the first two would each
  // ask for another heartbeat and the third would end the link.
  const uint32_t failures = ++heart_ping_failures_;
  if (const auto target = callback()) {
    target->OnPingTimeout(address_.host, address_.port, kMaxHeartPingFailures, failures);
  }
  if (failures >= kMaxHeartPingFailures) {
    KLOG_ERR("[AsioTLSSocket] client heart-pings has been finally timeout");
    return Fail(kHeartbeatFailed);
  }
  RequestHeartbeat();
  KLOG_ERR(
      "[AsioTLSSocket] client heart-pings has timed out and start short timeout heartbeat for {0} "
      "times",
      failures);
  StartTimer(heart_ping_timer_, GetLinkTimings().heart_ping_retry.InMilliseconds(),
             &Impl::OnHeartPingTimeout);
}

void AsioTLSSocket::Impl::RequestHeartbeat() {
  const auto owner = core();
  // Without a core or a link service no heartbeat goes out, yet the callers start their timer all
  // the same.
  if (const auto link = owner ? owner->GetLinkService() : nullptr) link->PostSendEmptyPacket();
}

}  // namespace base::core
