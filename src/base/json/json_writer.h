#pragma once

#include <string>

#include "base/values.h"

namespace base {

class JSONWriter {
 public:
  JSONWriter() = delete;

  // Replaces `json` with the value's text: no white space, keys ascending, doubles with six
  // decimals.
  static void Write(const Value& value, std::string* json);
};

}  // namespace base
