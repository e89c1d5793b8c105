/*
 * Turns the JSON text of the word lists into the structures that checkText runs through. Reading
 * goes down from the root to the lists and their keys, and fetches every value through member,
 * which throws when the kind is wrong. Only parseThesauruses catches this, so one bad value
 * discards the whole text and no caller gets half a set.
 */
#include <stdexcept>

#include "extension/json/json_util.h"
#include "extension/log/log.h"
#include "kiv_chatroom/v2_impl/antispam/thesaurus.h"

namespace v2 {
namespace {

using Key = V2KIVClientAntispamKey;

// The member, which is null when it is absent. Throws std::invalid_argument when `object` is none,
// or when the member cannot be read as `type`.
const Json::Value& member(const Json::Value& object, const char* name, Json::ValueType type) {
  const Json::Value& value = kbase::JsonMember(object, name);
  // Null converts to each kind asked for here, so an absent member passes. A number also passes as
  // text, but text does not pass as a number.
  if (!object.isObject() || !value.isConvertibleTo(type)) throw std::invalid_argument(name);
  return value;
}

std::string readText(const Json::Value& object, const char* name) {
  return kbase::JsonAsString(member(object, name, Json::stringValue));
}

int32_t readNumber(const Json::Value& object, const char* name, int32_t fallback) {
  return kbase::JsonAsInt(member(object, name, Json::intValue), fallback);
}

Key readKey(const Json::Value& object, int32_t defaultMatch, int32_t defaultOperate) {
  Key key;
  key.key = readText(object, "key");
  key.match = readNumber(object, "match", defaultMatch);
  key.operate = readNumber(object, "operate", defaultOperate);
  key.config = readText(object, "config");
  // With a list's "match" of 3, a key that names none gets 3 and is compiled. A kUnused key gets
  // no pattern, so it is kept but never applies.
  if (key.match != Key::kKeyword && key.match != Key::kUnused) {
    key.pattern = Regex::compile(key.key);
    if (!key.pattern) KLOG_WAR("[parseThesauruses] invalid pattern skipped: {0}", key.key);
  }
  return key;
}

V2KIVClientAntispamThesaurus readThesaurus(const Json::Value& object) {
  const int32_t match = readNumber(object, "match", Key::kKeyword);
  const int32_t operate = readNumber(object, "operate", V2KIV_CLIENT_ANTISPAM_OPERATE_NONE);
  V2KIVClientAntispamThesaurus thesaurus;
  thesaurus.name = readText(object, "name");
  thesaurus.config = readText(object, "config");
  for (const Json::Value& key : member(object, "keys", Json::arrayValue)) {
    thesaurus.keys.push_back(readKey(key, match, operate));
  }
  return thesaurus;
}

}  // namespace

std::optional<AntispamThesauruses> parseThesauruses(std::string_view text) {
  Json::Value root;
  if (!kbase::ParseJsonObject(text, &root)) return std::nullopt;
  try {
    AntispamThesauruses thesauruses;
    // An absent "thesaurus" is null and loops zero times: "{}" gives an empty set, not nothing,
    // and so replaces the lists in use.
    for (const Json::Value& entry : member(root, "thesaurus", Json::arrayValue)) {
      thesauruses.push_back(readThesaurus(entry));
    }
    return thesauruses;
  } catch (const std::invalid_argument& wrong) {
    KLOG_ERR("[parseThesauruses] wrong kind of value at \"{0}\"", wrong.what());
    return std::nullopt;
  }
}

}  // namespace v2
