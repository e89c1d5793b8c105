/*
 * Turns packets into bytes and back, and holds the compression, hex and checksum helpers. Encode
 * puts a varint length before the header and body; UnitCutter takes such units out of a stream
 * that arrives in arbitrary pieces, and Decode reads a unit once its prefix is gone. Writer and
 * Reader mirror each other, so a change to the order or width of the fields on one side needs the
 * same change on the other. A Reader that runs out of bytes throws WireError.
 */
#include "tests/server/wire.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kiv_test {
namespace {

constexpr uint8_t kCompressedFlag = 1;
constexpr uint8_t kCodeFlag = 2;
constexpr uint8_t kKeyFlag = 4;

constexpr uint8_t kMoreFollows = 0x80;
constexpr size_t kLongestVarint = 4;

const Bytef* ZlibBytes(std::string_view bytes) {
  return reinterpret_cast<const Bytef*>(bytes.data());
}

// Puts the plain size first, since Inflate needs it to allocate its buffer. compressBound gives
// the worst case, and compress then sets size to what it used.
std::string Deflate(std::string_view plain) {
  uLongf size = compressBound(plain.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, ZlibBytes(plain), plain.size());
  packed.resize(size);
  return Writer().U32(plain.size()).Raw(packed);
}

std::string Inflate(Reader reader) {
  std::string plain(reader.U32(), '\0');
  uLongf size = plain.size();
  const int result = uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                                ZlibBytes(reader.rest()), reader.rest().size());
  // The stated size must match exactly: a longer body fails in uncompress, and a shorter one
  // leaves size below it.
  if (result != Z_OK || size != plain.size()) throw WireError("a body does not inflate");
  return plain;
}

std::string HeaderAndBody(const Packet& packet) {
  Writer writer;
  writer.U8(packet.service).U8(packet.command).U16(packet.serial);
  // The optional fields have no marker of their own, so these bits tell Decode which of them
  // follow. A compressed packet with a key has flags 5.
  writer.U8((packet.compressed ? kCompressedFlag : 0) | (packet.code ? kCodeFlag : 0) |
            (packet.key ? kKeyFlag : 0));
  if (packet.code) writer.U16(*packet.code);
  if (packet.key) writer.U64(*packet.key);
  return packet.compressed ? writer.Raw(Deflate(packet.body)) : writer.Raw(packet.body);
}

}  // namespace

std::string TagText(const Tags& tags, uint32_t tag, std::string_view absent) {
  const auto found = tags.find(tag);
  return found == tags.end() ? std::string(absent) : found->second;
}

uint64_t TagNumber(const Tags& tags, uint32_t tag) {
  return std::strtoull(TagText(tags, tag).c_str(), nullptr, 10);
}

Writer& Writer::LittleEndian(uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes_ += static_cast<char>(value >> (8 * i));
  return *this;
}

Writer& Writer::Varint(uint64_t value) {
  // Sends the low seven bits first, and U8 drops the higher ones. For example, 300 gives 0xAC and
  // then 0x02.
  for (; value >= kMoreFollows; value >>= 7) U8(value | kMoreFollows);
  return U8(value);
}

Writer& Writer::Raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}

Writer& Writer::Map(const Tags& tags) {
  Varint(tags.size());
  for (const auto& [tag, value] : tags) Varint(tag).Text(value);
  return *this;
}

Writer& Writer::Maps(const std::vector<Tags>& maps) {
  Varint(maps.size());
  for (const Tags& tags : maps) Map(tags);
  return *this;
}

Writer& Writer::Texts(const std::vector<std::string>& texts) {
  Varint(texts.size());
  for (const std::string& text : texts) Text(text);
  return *this;
}

std::string_view Reader::Raw(size_t size) {
  if (size > rest_.size()) throw WireError("a record ends too early");
  // Moves rest_ past the bytes and returns a view of them, valid only as long as the caller's
  // buffer.
  return std::exchange(rest_, rest_.substr(size)).substr(0, size);
}

uint64_t Reader::LittleEndian(size_t width) {
  const std::string_view bytes = Raw(width);
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
  return value;
}

uint32_t Reader::Varint() {
  uint32_t value = 0;
  // Four bytes carry 28 bits, so 268435455 is the largest value that can be read.
  for (size_t i = 0; i < kLongestVarint; ++i) {
    const uint32_t byte = U8();
    value |= (byte & ~uint32_t{kMoreFollows}) << (7 * i);
    if ((byte & kMoreFollows) == 0) return value;
  }
  throw WireError("a varint is too long");
}

Tags Reader::Map() {
  Tags tags;
  for (uint32_t count = Varint(); count > 0; --count) {
    // Read in its own statement, because an assignment evaluates its right side first and would
    // take the text before the tag.
    const uint32_t tag = Varint();
    tags[tag] = Text();
  }
  return tags;
}

std::vector<std::string> Reader::Texts() {
  std::vector<std::string> texts;
  for (uint32_t count = Varint(); count > 0; --count) texts.push_back(Text());
  return texts;
}

std::string Encode(const Packet& packet) { return Writer().Text(HeaderAndBody(packet)); }

Packet Decode(std::string_view bytes) {
  Reader reader(bytes);
  Packet packet{.service = reader.U8(), .command = reader.U8(), .serial = reader.U16()};
  const uint8_t flags = reader.U8();
  if (flags & kCodeFlag) packet.code = reader.U16();
  if (flags & kKeyFlag) packet.key = reader.U64();
  packet.compressed = flags & kCompressedFlag;
  packet.body = packet.compressed ? Inflate(reader) : std::string(reader.rest());
  return packet;
}

std::string RelayBody(const Packet& inner, uint64_t message_id) {
  // A relayed header gives its length as 0: the packet runs to the end of the outer one.
  return Writer().U64(message_id).Varint(0).Raw(HeaderAndBody(inner));
}

void UnitCutter::Feed(std::string_view bytes) {
  // Dropping the cut bytes here moves the remainder once per Feed rather than once per unit.
  buffer_.erase(0, std::exchange(offset_, 0));
  buffer_ += bytes;
}

std::optional<std::string> UnitCutter::Next() {
  const std::string_view waiting = std::string_view(buffer_).substr(offset_);
  const auto continues = [](char byte) { return (byte & kMoreFollows) != 0; };
  // Holds for an empty buffer as well. Four bytes that all continue go on to Varint, which throws,
  // as no further byte can complete them.
  if (waiting.size() < kLongestVarint && std::all_of(waiting.begin(), waiting.end(), continues)) {
    return std::nullopt;
  }
  Reader reader(waiting);
  const size_t size = reader.Varint();
  // offset_ has not moved yet, so the next call reads the prefix again.
  if (size > reader.rest().size()) return std::nullopt;
  std::string unit(reader.Raw(size));
  // With the bytes 02 68 69 01, the first unit is 68 69 and offset_ becomes 4 - 1 = 3.
  offset_ = buffer_.size() - reader.rest().size();
  return unit;
}

std::string UnitCutter::TakeRest() {
  return std::exchange(buffer_, {}).substr(std::exchange(offset_, 0));
}

std::string ToHex(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) hex += {kDigits[byte >> 4], kDigits[byte & 15]};
  return hex;
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

uint32_t Crc32(std::string_view bytes) {
  return static_cast<uint32_t>(crc32_z(0, ZlibBytes(bytes), bytes.size()));
}

std::string Gunzip(std::string_view bytes) {
  constexpr int kGzipWindowBits = 16 + MAX_WBITS;
  z_stream stream{.next_in = const_cast<Bytef*>(ZlibBytes(bytes)),
                  .avail_in = static_cast<uInt>(bytes.size())};
  std::string plain;
  int result = inflateInit2(&stream, kGzipWindowBits);
  while (result == Z_OK) {
    char piece[16384];
    stream.next_out = reinterpret_cast<Bytef*>(piece);
    stream.avail_out = sizeof piece;
    // Input that stops early gives Z_BUF_ERROR, which ends the loop and leads to the throw below.
    result = inflate(&stream, Z_NO_FLUSH);
    plain.append(piece, sizeof piece - stream.avail_out);
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw WireError("a body is not gzip");
  return plain;
}

}  // namespace kiv_test
