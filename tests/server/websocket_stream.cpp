/*
 * Speaks the server's side of the WebSocket protocol over another Stream. Accept reads the upgrade
 * request and answers it, after which ReadFrame and WriteFrame turn bytes into frames and back.
 * Read and Write lay a plain byte stream over the frames: Read keeps the unread part of a payload
 * between calls and answers pings on its way. Writes share a lock but reads do not, so one thread
 * at a time may read.
 */
#include "tests/server/websocket_stream.h"

#include <utility>

#include "tests/server/crypto.h"
#include "tests/server/wire.h"

namespace kiv_test {
namespace {

// RFC 6455.
constexpr char kAcceptSalt[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr uint8_t kFinalBit = 0x80;
constexpr uint8_t kOpcodeBits = 0x0f;
constexpr uint8_t kMaskedBit = 0x80;
constexpr uint8_t kTwoByteLength = 126;
constexpr uint8_t kEightByteLength = 127;
constexpr size_t kMaskSize = 4;

uint64_t FromBigEndian(std::string_view bytes) {
  uint64_t value = 0;
  for (const unsigned char byte : bytes) value = value << 8 | byte;
  return value;
}

// Sizes below 126 fit in one byte; larger ones follow a marker byte in big-endian order. For
// example, 300 becomes 126, 1, 44.
std::string LengthField(uint64_t size) {
  if (size < kTwoByteLength) return Writer().U8(size);
  const int width = size <= UINT16_MAX ? 2 : 8;
  Writer field;
  field.U8(width == 2 ? kTwoByteLength : kEightByteLength);
  for (int byte = width - 1; byte >= 0; --byte) field.U8(size >> (8 * byte));
  return field;
}

}  // namespace

std::shared_ptr<WebSocketStream> WebSocketStream::Accept(std::shared_ptr<Stream> transport) {
  const auto stream = std::make_shared<WebSocketStream>(std::move(transport));
  // Taking one byte at a time stops exactly at the blank line, so the first frame stays in the
  // transport.
  try {
    while (!stream->request_.ends_with("\r\n\r\n")) stream->request_ += stream->ReadExactly(1);
  } catch (const WireError&) {
    return nullptr;
  }
  const std::string proof = HexDigest("SHA1", stream->Header("Sec-WebSocket-Key") + kAcceptSalt);
  std::string reply =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      Base64(FromHex(proof)) + "\r\n";
  const std::string protocol = stream->Header("Sec-WebSocket-Protocol");
  if (!protocol.empty()) reply += "Sec-WebSocket-Protocol: " + protocol + "\r\n";
  return stream->transport_->Write(reply + "\r\n") ? stream : nullptr;
}

WebSocketStream::Frame WebSocketStream::ReadFrame() {
  try {
    const std::string head = ReadExactly(2);
    if (!(head[1] & kMaskedBit)) return {};
    uint64_t size = static_cast<uint8_t>(head[1]) & ~kMaskedBit;
    // 126 and 127 are not sizes but say that 2 or 8 bytes with the real size follow.
    if (size >= kTwoByteLength) size = FromBigEndian(ReadExactly(size == kTwoByteLength ? 2 : 8));
    const std::string mask = ReadExactly(kMaskSize);
    std::string payload = ReadExactly(size);
    char* const bytes = payload.data();
    const char* const key = mask.data();
    // The key repeats every four bytes, so byte 5 is undone with key byte 1.
    for (size_t i = 0; i < size; ++i) bytes[i] ^= key[i % kMaskSize];
    return {Opcode(head[0] & kOpcodeBits), (head[0] & kFinalBit) != 0, std::move(payload)};
  } catch (const WireError&) {
    return {};
  }
}

bool WebSocketStream::WriteFrame(const Frame& frame) {
  // Read sends pongs from the reading thread, so the lock keeps them out of the middle of another
  // thread's frame.
  std::lock_guard lock(write_mutex_);
  return transport_->Write(Writer()
                               .U8(frame.opcode | (frame.final ? kFinalBit : 0))
                               .Raw(LengthField(frame.payload.size()))
                               .Raw(frame.payload)
                               .bytes());
}

size_t WebSocketStream::Read(char* buffer, size_t size) {
  // Loops past empty data frames too, because a count of 0 would tell the caller that the stream
  // has ended.
  while (payload_read_ == payload_.size()) {
    Frame frame = ReadFrame();
    if (frame.opcode == kClose) return 0;
    if (frame.opcode == kPing) WriteFrame({kPong, true, frame.payload});
    if (frame.opcode == kPing || frame.opcode == kPong) continue;
    payload_ = std::move(frame.payload);
    payload_read_ = 0;
  }
  // A small buffer gets the payload in parts: 10 bytes read through a buffer of 4 come as 4, 4 and
  // 2.
  const size_t count = payload_.copy(buffer, size, payload_read_);
  payload_read_ += count;
  return count;
}

bool WebSocketStream::Write(std::string_view bytes) {
  return WriteFrame({kBinary, true, std::string(bytes)});
}

std::string WebSocketStream::ReadExactly(size_t size) {
  std::string bytes(size, '\0');
  for (size_t have = 0; have < size;) {
    const size_t count = transport_->Read(bytes.data() + have, size - have);
    if (count == 0) throw WireError("a WebSocket ended early");
    have += count;
  }
  return bytes;
}

std::string WebSocketStream::Header(const std::string& name) const {
  // The leading line break keeps the name from matching inside another header's name or value.
  const std::string label = "\r\n" + name + ": ";
  const size_t found = request_.find(label);
  if (found == request_.npos) return "";
  const size_t start = found + label.size();
  return request_.substr(start, request_.find('\r', start) - start);
}

}  // namespace kiv_test
