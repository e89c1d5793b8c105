// How upload tokens for the object storage are asked for over the link.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core_basics/pack.h"
#include "core_basics/property.h"

namespace base::core {

inline constexpr char kDefaultVltScene[] = "kiv_default_chatroom";

// The tags of a token, which is good for one file.
namespace vlt_token_tag {
inline constexpr uint32_t kObject = 1;
inline constexpr uint32_t kToken = 2;
inline constexpr uint32_t kBucket = 3;
inline constexpr uint32_t kSurvivalTime = 7;
inline constexpr uint32_t kScene = 8;
inline constexpr uint32_t kUrl = 9;
}  // namespace vlt_token_tag

struct GetVltTokenRequest : kbase::Marshallable {
  static constexpr uint8_t kServiceId = 6;
  static constexpr uint8_t kCommandId = 1;

  GetVltTokenRequest(std::string scene_name, uint32_t seconds)
      : scene(std::move(scene_name)), survival_time(seconds) {}

  void marshal(kbase::Pack& pack) const override;
  void unmarshal(const kbase::Unpack&) override {}

  std::string scene;
  uint32_t survival_time;  // How long the files are kept; 0 for ever.
  uint32_t count = 50;
};

struct GetVltTokenResponse : kbase::Marshallable {
  void marshal(kbase::Pack&) const override {}
  void unmarshal(const kbase::Unpack& unpack) override;

  std::vector<Property> tokens;
};

}  // namespace base::core
