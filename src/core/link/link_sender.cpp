#include "core/link/link_sender.h"

#include <zlib.h>

#include "extension/log/log.h"

namespace base::core {
namespace {

// Counts the four bytes that stand in for the length prefix.
constexpr size_t kCompressionThreshold = 1024;

// Appends the body's length and its zlib stream.
bool AppendCompressed(std::string_view body, kbase::PackBuffer& buffer) {
  kbase::Pack(buffer).push_uint32(static_cast<uint32_t>(body.size()));
  const size_t start = buffer.size();
  uLongf size = compressBound(body.size());
  buffer.resize(start + size);
  if (compress(reinterpret_cast<Bytef*>(buffer.data() + start), &size,
               reinterpret_cast<const Bytef*>(body.data()), body.size()) != Z_OK) {
    return false;
  }
  buffer.resize(start + size);
  return true;
}

}  // namespace

void LinkSender::Send(LinkFrame& frame, const kbase::Marshallable& body) const {
  KLOG_APP("Send Packet : SID {0} CID {1} SER {2}", frame.service_id, frame.command_id,
           frame.serial);
  kbase::PackBuffer buffer;
  LinkPacker packer(buffer);
  frame.marshal(packer);
  const size_t header_size = packer.size();
  body.marshal(packer);

  if (compression_ == Compression::kOn && packer.size() >= kCompressionThreshold &&
      !(frame.tag & LinkFrame::kCompressed)) {
    LinkFrame marked = frame;
    marked.tag |= LinkFrame::kCompressed;
    kbase::PackBuffer compressed;
    LinkPacker compressed_packer(compressed);
    marked.marshal(compressed_packer);
    if (AppendCompressed(packer.bytes().substr(header_size), compressed)) {
      frame.tag = marked.tag;
      hand_over_(compressed_packer.RewriteLength());
      return;
    }
  }
  hand_over_(packer.RewriteLength());
}

}  // namespace base::core
