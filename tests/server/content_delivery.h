// What the service says about content delivery, and what it publishes there.
#pragma once

#include <cstdint>
#include <string>

#include "tests/server/wire.h"

namespace kiv_test {

namespace delivery_tag {
inline constexpr uint32_t kEnabled = 1;
inline constexpr uint32_t kUrls = 2;
inline constexpr uint32_t kTimestamp = 3;
inline constexpr uint32_t kInterval = 4;
inline constexpr uint32_t kDecryptType = 5;
inline constexpr uint32_t kKey = 6;
inline constexpr uint32_t kTimeout = 7;
}  // namespace delivery_tag

inline constexpr char kDeliveryKey[] = "sixteen byte key";
inline constexpr uint64_t kDeliveryTime = 1'000'000'000'123;

// Switches the pulling on, with the key and the time above. `urls` are separated by "|".
Tags DeliveryInfo(const std::string& urls, uint32_t interval_seconds = 1);

// The array of text messages whose client ids, and texts, are `prefix` + "0", "1" and so on.
std::string PublishedTexts(const std::string& prefix, int count);

// A reply of code 200 around `data`. `members` are further ones, as in R"("c": 2, "pis": 5)".
std::string DeliveryReply(const std::string& data, const std::string& members = "");
std::string EncipheredDeliveryReply(const std::string& data, const std::string& members = "");

}  // namespace kiv_test
