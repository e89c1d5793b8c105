// The JSON texts that travel inside tags.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core_basics/property.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"

namespace v2 {

// A compact array of strings, such as ["a","b"].
std::string toJsonArrayString(const kstd::vector<kstd::string>& list);

// A member's tags from their array; none when the text is other JSON. Throws std::runtime_error for
// a text that is no JSON and for an element that is no string.
kstd::vector<kstd::string> readMemberTags(std::string_view text);

// A tag map from an object whose member names are tag numbers; empty for any other value. Members
// that are neither strings nor numbers are skipped. Throws std::invalid_argument or
// std::out_of_range for a name that is no tag number.
base::core::Property jsonToProperty(const nlohmann::json& object);

}  // namespace v2
