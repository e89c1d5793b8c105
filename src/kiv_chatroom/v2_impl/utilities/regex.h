#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct pcre2_real_code_8;

namespace v2 {

// A compiled ECMAScript regular expression over UTF-8 text. Cheap to copy; any thread.
//
// Patterns come from the server and texts from users, so matching does not recurse on the stack,
// and gives up, as if nothing matched, when it takes too many steps or too much memory.
class Regex {
 public:
  // Nothing for an invalid pattern.
  static std::optional<Regex> compile(std::string_view pattern);

  // Whether the pattern matches anywhere in the text.
  bool search(std::string_view text) const;

  // Replaces every match by `format`, in which $&, $1 to $99, $`, $' and $$ are expanded.
  void replace(std::string& text, std::string_view format) const;

 private:
  explicit Regex(std::shared_ptr<const pcre2_real_code_8> code) : code_(std::move(code)) {}

  std::shared_ptr<const pcre2_real_code_8> code_;
};

}  // namespace v2
