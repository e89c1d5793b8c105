#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kiv_test {

// A tag map. Numbers are kept as decimal text.
using Tags = std::map<uint32_t, std::string>;

// The tag's value, or `absent`.
std::string TagText(const Tags& tags, uint32_t tag, std::string_view absent = "");
uint64_t TagNumber(const Tags& tags, uint32_t tag);

struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds a packet body: Writer().Text("alice").U64(60).U8(1) converts to its bytes.
class Writer {
 public:
  Writer& U8(uint64_t value) { return LittleEndian(value, 1); }
  Writer& U16(uint64_t value) { return LittleEndian(value, 2); }
  Writer& U32(uint64_t value) { return LittleEndian(value, 4); }
  Writer& U64(uint64_t value) { return LittleEndian(value, 8); }
  Writer& Varint(uint64_t value);
  Writer& Text(std::string_view text) { return Varint(text.size()).Raw(text); }
  Writer& Raw(std::string_view bytes);
  Writer& Map(const Tags& tags);
  Writer& Maps(const std::vector<Tags>& maps);
  Writer& Texts(const std::vector<std::string>& texts);

  const std::string& bytes() const { return bytes_; }
  operator std::string() const { return bytes_; }

 private:
  Writer& LittleEndian(uint64_t value, int width);

  std::string bytes_;
};

// Reads bytes that it does not own. Throws WireError when they end too early.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  uint8_t U8() { return static_cast<uint8_t>(LittleEndian(1)); }
  uint16_t U16() { return static_cast<uint16_t>(LittleEndian(2)); }
  uint32_t U32() { return static_cast<uint32_t>(LittleEndian(4)); }
  uint64_t U64() { return LittleEndian(8); }
  uint32_t Varint();
  std::string Text() { return std::string(Raw(Varint())); }
  std::string_view Raw(size_t size);
  Tags Map();
  std::vector<std::string> Texts();

  std::string_view rest() const { return rest_; }
  bool done() const { return rest_.empty(); }

 private:
  uint64_t LittleEndian(size_t width);

  std::string_view rest_;
};

struct Packet {
  uint8_t service = 0;
  uint8_t command = 0;
  uint16_t serial = 0;
  std::optional<uint16_t> code;
  std::optional<uint64_t> key;
  bool compressed = false;  // On the wire; `body` is always the plain body.
  std::string body;
};

// The packet as it travels: length prefix, header and body.
std::string Encode(const Packet& packet);

// A packet without its length prefix.
Packet Decode(std::string_view bytes);

// The body of a notify packet (service 4) that relays `inner`.
std::string RelayBody(const Packet& inner, uint64_t message_id = 1);

// Cuts a byte stream into the length-prefixed units that it is made of.
class UnitCutter {
 public:
  void Feed(std::string_view bytes);
  // The next whole unit, without its prefix.
  std::optional<std::string> Next();
  // Gives up the bytes that have not been cut yet.
  std::string TakeRest();

 private:
  std::string buffer_;
  size_t offset_ = 0;
};

std::string ToHex(std::string_view bytes);
std::string FromHex(std::string_view hex);
uint32_t Crc32(std::string_view bytes);

// The content of a gzip stream. Throws WireError when it is not a whole one.
std::string Gunzip(std::string_view bytes);

}  // namespace kiv_test
