#include "core_basics/vlt_token_records.h"

#include "core_basics/property_list.h"

namespace base::core {

void GetVltTokenRequest::marshal(kbase::Pack& pack) const {
  Property query{{vlt_token_tag::kScene, scene}};
  if (const auto seconds = static_cast<int32_t>(survival_time); seconds > 0) {
    query.put_int32(vlt_token_tag::kSurvivalTime, seconds);
  }
  pack.push_uint32(count);
  query.marshal(pack);
}

void GetVltTokenResponse::unmarshal(const kbase::Unpack& unpack) {
  tokens = PopPropertyList(unpack);
}

}  // namespace base::core
