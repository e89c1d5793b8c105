#include "kiv_chatroom/v2_impl/antispam/thesaurus.h"
#include "kiv_chatroom/v2_impl/utilities/text_replace.h"

namespace v2 {
namespace {

using Key = V2KIVClientAntispamKey;

// Replaces the first occurrence again and again until there is none, so that "aabb" without "ab"
// does not leave "ab". Some keywords and replacements breed new occurrences for ever; then this
// gives up and answers nothing.
std::optional<std::string> replaceUntilGone(const std::string& text, const std::string& keyword,
                                            const std::string& replacement) {
  // A replacement shorter than its keyword needs at most one round for each byte.
  constexpr size_t kSpareRounds = 1000;
  size_t roundsLeft = text.size() + kSpareRounds;

  // `clean` never holds the keyword, so the first occurrence is the one that a new byte completes.
  std::string clean;
  std::string unreadReversed(text.rbegin(), text.rend());
  while (!unreadReversed.empty()) {
    clean.push_back(unreadReversed.back());
    unreadReversed.pop_back();
    if (!clean.ends_with(keyword)) continue;
    if (roundsLeft-- == 0) return std::nullopt;
    clean.resize(clean.size() - keyword.size());
    unreadReversed.append(replacement.rbegin(), replacement.rend());
  }
  return clean;
}

void replaceKeyword(std::string& text, const std::string& keyword, const std::string& replacement) {
  // A replacement that holds the keyword, as all hold the empty one, could never get rid of it.
  if (replacement.find(keyword) == std::string::npos) {
    if (auto clean = replaceUntilGone(text, keyword, replacement)) {
      text = std::move(*clean);
      return;
    }
  }
  replaceAll(text, keyword, replacement);
}

bool applies(const Key& key, const std::string& text) {
  if (key.match == Key::kKeyword) return text.find(key.key) != std::string::npos;
  return key.pattern && key.pattern->search(text);
}

}  // namespace

V2KIVClientAntispamResult checkText(const AntispamThesauruses& thesauruses, const std::string& text,
                                    const std::string& replacement) {
  V2KIVClientAntispamOperateType operate = V2KIV_CLIENT_ANTISPAM_OPERATE_NONE;
  const auto leavesText = [&] {
    return operate == V2KIV_CLIENT_ANTISPAM_OPERATE_CLIENT_SHIELD ||
           operate == V2KIV_CLIENT_ANTISPAM_OPERATE_REPORT_ONLY;
  };
  std::string replaced = text;
  for (const V2KIVClientAntispamThesaurus& thesaurus : thesauruses) {
    for (const Key& key : thesaurus.keys) {
      if (!applies(key, text)) continue;
      operate = static_cast<V2KIVClientAntispamOperateType>(key.operate);
      if (leavesText()) break;
      if (key.pattern) {
        key.pattern->replace(replaced, replacement);
      } else {
        replaceKeyword(replaced, key.key, replacement);
      }
    }
  }
  return {operate, leavesText() ? text : replaced};
}

}  // namespace v2
