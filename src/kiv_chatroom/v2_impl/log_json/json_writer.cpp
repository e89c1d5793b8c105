#include "kiv_chatroom/v2_impl/log_json/json_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>

// The library's checks must throw here, not abort. A namespace of its own keeps these instances of
// its templates apart from those of files that leave the checks alone.
#define RAPIDJSON_NAMESPACE throwing_rapidjson
#define RAPIDJSON_ASSERT(condition) ((condition) ? void() : throw std::runtime_error(#condition))
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "extension/log/log.h"

namespace v2 {

namespace rapid = throwing_rapidjson;

namespace {

// True when some byte must be escaped in JSON: a control character, a quote or a backslash. Eight
// bytes are looked at together; a byte from 0x80 up never counts.
bool needsEscape(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const auto anyBelow = [](uint64_t bytes, uint64_t bound) {
    return ((bytes - kOnes * bound) & ~bytes & kHighs) != 0;
  };
  const auto anyEqual = [&](uint64_t bytes, uint64_t value) {
    return anyBelow(bytes ^ (kOnes * value), 1);
  };
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, text.data() + at, sizeof bytes);
    if (anyBelow(bytes, 0x20) || anyEqual(bytes, '"') || anyEqual(bytes, '\\')) return true;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == '"' || byte == '\\') return true;
  }
  return false;
}

using BaseWriter = rapid::Writer<rapid::StringBuffer, rapid::UTF8<>, rapid::UTF8<>,
                                 rapid::CrtAllocator, rapid::kWriteNanAndInfFlag>;

// The library's writer, which copies a text that needs no escape in one piece; the output is the
// same as String()'s, which looks at each byte in turn.
class Writer final : public BaseWriter {
 public:
  using BaseWriter::BaseWriter;

  void text(std::string_view text) {
    if (needsEscape(text)) {
      String(text.empty() ? "" : text.data(), static_cast<rapid::SizeType>(text.size()));
      return;
    }
    Prefix(rapid::kStringType);
    char* out = os_->Push(text.size() + 2);
    out[0] = '"';
    if (!text.empty()) std::memcpy(out + 1, text.data(), text.size());
    out[text.size() + 1] = '"';
    EndValue(true);
  }
};

}  // namespace

struct JsonWriter::Output {
  // A whole message, or a cut one with its last text, fits at first.
  explicit Output(size_t limit)
      : limit(limit), buffer(nullptr, limit < kWholeTextRoom ? limit * 2 : kWholeTextRoom) {}

  bool isFull() const { return buffer.GetSize() > limit; }

  // No more than `limit` bytes of any text can be of use.
  void putText(std::string_view text) {
    if (isFull()) return;
    writer.text(text.substr(0, limit));
  }

  static constexpr size_t kWholeTextRoom = 2048;

  const size_t limit;
  rapid::StringBuffer buffer;
  Writer writer{buffer};
};

JsonWriter::JsonWriter(size_t limit) : output_(std::make_unique<Output>(limit)) {}

JsonWriter::~JsonWriter() = default;

std::string JsonWriter::text() const {
  const size_t size = output_->buffer.GetSize();
  return {output_->buffer.GetString(), size};
}

void JsonWriter::writeKey(std::string_view name) {
  if (!name.empty()) output_->putText(name);
}

bool JsonWriter::isFull() const { return output_->isFull(); }

bool JsonWriter::beginValue(std::string_view name) {
  writeKey(name);
  return !output_->isFull();
}

bool JsonWriter::writeString(std::string_view name, std::string_view text, JsonFlags flags) {
  if (text.empty() && flags.skipWhenEmpty) return false;
  if (text.empty() && flags.nullWhenEmpty) {
    writeNull(name);
  } else {
    writeKey(name);
    output_->putText(text);
  }
  return true;
}

void JsonWriter::writeMasked(std::string_view name, std::string_view secret) {
  writeString(name, kbase::MaskSecret(secret));
}

void JsonWriter::writeNull(std::string_view name, JsonFlags flags) {
  if (!flags.skipWhenEmpty && beginValue(name)) output_->writer.Null();
}

void JsonWriter::writeBool(std::string_view name, bool value) {
  if (beginValue(name)) output_->writer.Bool(value);
}

void JsonWriter::writeSigned(std::string_view name, int64_t value) {
  if (beginValue(name)) output_->writer.Int64(value);
}

void JsonWriter::writeUnsigned(std::string_view name, uint64_t value) {
  // Quoted, large numbers survive tools that read every number as a double.
  if (value > std::numeric_limits<uint32_t>::max()) {
    writeString(name, std::to_string(value));
  } else if (beginValue(name)) {
    output_->writer.Uint64(value);
  }
}

void JsonWriter::writeDouble(std::string_view name, double value) {
  if (beginValue(name)) output_->writer.Double(value);
}

void JsonWriter::write(std::string_view name,
                       const kstd::unordered_map<kstd::string, kstd::string>& map) {
  if (isFull()) return;
  startObject(name);
  for (const auto& [key, value] : map) {
    output_->putText(key.c_str());
    output_->putText(value.c_str());
  }
  endObject();
}

void JsonWriter::startObject(std::string_view name) {
  if (beginValue(name)) output_->writer.StartObject();
}

void JsonWriter::endObject() {
  if (!output_->isFull()) output_->writer.EndObject();
}

void JsonWriter::startArray(std::string_view name) {
  if (beginValue(name)) output_->writer.StartArray();
}

void JsonWriter::endArray() {
  if (!output_->isFull()) output_->writer.EndArray();
}

}  // namespace v2
