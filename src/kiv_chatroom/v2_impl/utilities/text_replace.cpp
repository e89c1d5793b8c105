/*
 * Replaces plain text or regular expression matches within a string, in place.
 */
#include "kiv_chatroom/v2_impl/utilities/text_replace.h"

#include <optional>
#include <utility>

#include "kiv_chatroom/v2_impl/utilities/regex.h"

namespace v2 {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty text is found at every position, so the loop would not end.
  if (from.empty()) return;
  std::string result;
  size_t copied = 0;
  for (size_t hit; (hit = text.find(from, copied)) != std::string::npos;) {
    result.append(text, copied, hit - copied).append(to);
    copied = hit + from.size();
  }
  // Any hit moves `copied` above zero, so zero means that nothing was found and the text can stay.
  if (copied > 0) text = std::move(result.append(text, copied));
}

void regexReplace(std::string& text, const std::string& pattern, const std::string& format) {
  if (const std::optional<Regex> regex = Regex::compile(pattern)) regex->replace(text, format);
}

}  // namespace v2
