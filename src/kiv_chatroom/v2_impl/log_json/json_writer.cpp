#include "kiv_chatroom/v2_impl/log_json/json_writer.h"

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

struct JsonWriter::Output {
  explicit Output(size_t limit) : limit(limit) {}

  bool isFull() const { return buffer.GetSize() > limit; }

  // No more than `limit` bytes of any text can be of use.
  void putText(std::string_view text) {
    if (isFull()) return;
    text = text.substr(0, limit);
    writer.String(text.empty() ? "" : text.data(), static_cast<rapid::SizeType>(text.size()));
  }

  const size_t limit;
  rapid::StringBuffer buffer;
  rapid::Writer<rapid::StringBuffer, rapid::UTF8<>, rapid::UTF8<>, rapid::CrtAllocator,
                rapid::kWriteNanAndInfFlag>
      writer{buffer};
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
