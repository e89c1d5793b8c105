// The word lists against which outgoing texts are checked. A list is not changed once it has been
// read, so any number of threads may use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/v2/message.h"
#include "kiv_chatroom/v2_impl/utilities/regex.h"

namespace v2 {

struct V2KIVClientAntispamKey {
  // The values of `match`. Any other makes the key a regular expression.
  static constexpr int32_t kKeyword = 1;
  static constexpr int32_t kUnused = 2;

  std::string key;
  int32_t match = kKeyword;
  // A V2KIVClientAntispamOperateType, or a number that this version does not know.
  int32_t operate = V2KIV_CLIENT_ANTISPAM_OPERATE_NONE;
  std::string config;
  // Of a regular expression. An invalid one has none, and never applies.
  std::optional<Regex> pattern;
};

struct V2KIVClientAntispamThesaurus {
  std::string name;
  std::string config;
  std::vector<V2KIVClientAntispamKey> keys;
};

using AntispamThesauruses = std::vector<V2KIVClientAntispamThesaurus>;

// Reads {"thesaurus":[{"name","config","match","operate","keys":[{"key","config","match",
// "operate"}]}]}. Every member is optional, and a list's "match" and "operate" are the defaults of
// its keys. Nothing when the text is no JSON object or any value is of the wrong kind.
std::optional<AntispamThesauruses> parseThesauruses(std::string_view text);

// A key applies when it is found in the text as given, and the last that applies decides. One that
// shields or reports ends its own list; the others have their hits replaced, one after the other.
V2KIVClientAntispamResult checkText(const AntispamThesauruses& thesauruses, const std::string& text,
                                    const std::string& replacement);

}  // namespace v2
