#include "core/link/stream_parser.h"

#include <exception>

#include "extension/log/log.h"

namespace base::core {

PacketExtent PacketExtent::Of(std::string_view stream) {
  const auto prefix = kbase::VarintPrefix::Read(stream);
  return {.prefix_size = prefix.size, .length = prefix.value};
}

bool StreamParser::Feed(std::string_view bytes) {
  buffer_.Append(bytes);
  while (!buffer_.empty()) {
    if (buffer_.size() < kbase::kMaxVarintBytes) {
      KLOG_WAR("{0} buffer size < 4", log_prefix_);
      break;
    }
    const auto extent = PacketExtent::Of(buffer_.bytes());
    if (extent.length > kMaxPacketLength) {
      KLOG_ERR("{0} packet size:{1} packet size exclude frame length ( >20M ):{2} reconnect",
               log_prefix_, extent.full_size(), extent.length);
      return false;
    }
    if (extent.full_size() > buffer_.size()) break;
    Deliver(buffer_.bytes().substr(0, extent.full_size()));
    buffer_.Consume(extent.full_size());
  }
  return true;
}

void StreamParser::Deliver(std::string_view packet) const {
  const std::shared_ptr<ILinkSocketCallback> callback = callback_source_();
  if (!callback) return;
  try {
    callback->OnReceivePacket(kbase::Unpack(packet));
  } catch (const std::exception&) {
    callback->OnParseError();
  }
}

}  // namespace base::core
