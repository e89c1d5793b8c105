#include "core_basics/link_frame.h"

#include "base/strings/string_number_conversions.h"

namespace base::core {
namespace {

constexpr size_t kPlaceholderSize = sizeof(LinkFrame::length);

void MarshalUpToKey(const LinkFrame& frame, kbase::Pack& pack) {
  pack.push_uint8(frame.service_id).push_uint8(frame.command_id);
  pack.push_uint16(frame.serial).push_uint8(frame.tag);
  if (frame.tag & LinkFrame::kHasResultCode) {
    pack.push_uint16(static_cast<uint16_t>(frame.result_code));
  }
}

}  // namespace

constinit std::atomic<LinkFrame::ResultCodeHook> LinkFrame::result_code_hook = nullptr;

void LinkFrame::marshal(kbase::Pack& pack) const {
  pack.push_uint32(length);
  MarshalUpToKey(*this, pack);
  if (tag & kHasKey) {
    uint64_t number = 0;
    StringToUint64(key, &number);
    pack.push_uint64(number);
  }
}

void LinkFrame::marshal_inner(kbase::Pack& pack) const {
  pack.push_varint(0);
  MarshalUpToKey(*this, pack);
}

void LinkFrame::unmarshal(const kbase::Unpack& unpack) {
  // A prefix that the bytes cut short leaves nothing for the service id, which then throws.
  unpack.pop_fetch_ptr(kbase::VarintPrefix::Read(unpack.bytes()).size);
  service_id = unpack.pop_uint8();
  command_id = unpack.pop_uint8();
  serial = unpack.pop_uint16();
  tag = unpack.pop_uint8();
  if (tag & kHasResultCode) {
    result_code = unpack.pop_uint16();
    if (const ResultCodeHook hook = result_code_hook) hook(service_id, result_code);
  }
  if (tag & kHasKey) key = std::to_string(unpack.pop_uint64());
}

std::string_view LinkPacker::RewriteLength() {
  const size_t length = buffer_.size() - kPlaceholderSize;
  if (length > kbase::kMaxVarint) kbase::internal::ThrowPackError("packet too big");
  const kbase::Varint prefix(static_cast<uint32_t>(length));
  offset_ = kPlaceholderSize - prefix.bytes().size();
  buffer_.replace(offset_, prefix.bytes().data(), prefix.bytes().size());
  return bytes();
}

}  // namespace base::core
