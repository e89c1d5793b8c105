#pragma once

#include <string>

namespace v2 {

// Replaces every occurrence in one pass from the left; inserted text is not searched again. An
// empty `from` changes nothing.
void replaceAll(std::string& text, const std::string& from, const std::string& to);

// Regex::replace() with a pattern that is used once. An invalid pattern changes nothing.
void regexReplace(std::string& text, const std::string& pattern, const std::string& format);

}  // namespace v2
