#include "core/runtime/detect_info.h"

#include "core_basics/property.h"

namespace base::core {
namespace {

constexpr uint32_t kTypeTag = 1;
constexpr uint32_t kParamsTag = 2;
constexpr uint32_t kResultTag = 3;
constexpr uint32_t kFirstTimeTag = 100;

}  // namespace

void KIVDetectInfo::marshal(kbase::Pack& pack) const {
  Property property;
  property.put_uint32(kTypeTag, type);
  property.put_string(kParamsTag, params);
  property.put_string(kResultTag, result);
  uint32_t tag = kFirstTimeTag;
  for (const uint64_t time : {t1, t2, t3, t4, t5, t6}) property.put_uint64(tag++, time);
  property.marshal(pack);
}

void KIVDetectInfo::unmarshal(const kbase::Unpack& unpack) {
  Property property;
  property.unmarshal(unpack);
  type = static_cast<uint8_t>(property.get_int64(kTypeTag));
  params = property.get_string(kParamsTag);
  result = property.get_string(kResultTag);
  uint32_t tag = kFirstTimeTag;
  for (uint64_t* time : {&t1, &t2, &t3, &t4}) *time = property.get_uint64(tag++);
}

}  // namespace base::core
