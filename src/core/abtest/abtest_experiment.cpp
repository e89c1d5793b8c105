/*
 * Converts experiments between JSON and structs, for both the service's replies and the cache's
 * rows. ReadExperiment does the reading for both, with a Form giving the member names. A wrong
 * type throws WrongType, which the two public readers catch and turn into an empty optional.
 */
#include "core/abtest/abtest_experiment.h"

#include <utility>

namespace base::core {
namespace {

// The service and the cache name the same members differently.
struct Form {
  const char* experiment_key;
  const char* scheme_key;
  Json::ValueType missing_extend;
};
constexpr Form kReplyForm{"experimentKey", "schemeKey", Json::objectValue};
constexpr Form kStoredForm{"experiment_key", "scheme_key", Json::nullValue};

struct WrongType {};

// A missing member is an empty value of its type.
Json::Value Member(const Json::Value& object, const char* key, Json::ValueType type) {
  // Checked first because jsoncpp's get does not accept, say, an array or a string.
  if (!object.isObject()) throw WrongType();
  Json::Value member = object.get(key, Json::Value(type));
  if (member.type() != type) throw WrongType();
  return member;
}

std::string Text(const Json::Value& object, const char* key) {
  return Member(object, key, Json::stringValue).asString();
}

ABTestExperiment ReadExperiment(const Json::Value& json, const Form& form) {
  ABTestExperiment experiment;
  experiment.experiment_key = Text(json, form.experiment_key);
  experiment.scheme_key = Text(json, form.scheme_key);
  experiment.extend = json.get("extend", Json::Value(form.missing_extend));
  for (const Json::Value& variate : Member(json, "variates", Json::arrayValue)) {
    const std::string key = Text(variate, "key");
    // emplace keeps the first variate of a repeated key. Reading "key" above has proved that the
    // variate is an object, so it may be indexed by name.
    experiment.variates.emplace(key, ABTestVariate{key, Text(variate, "type"), variate["value"]});
  }
  return experiment;
}

}  // namespace

std::optional<ABTestExperiment> ABTestExperiment::FromStored(const Json::Value& json) {
  try {
    return ReadExperiment(json, kStoredForm);
  } catch (const WrongType&) {
    return std::nullopt;
  }
}

Json::Value ABTestExperiment::ToStored() const {
  Json::Value json;
  json[kStoredForm.experiment_key] = experiment_key;
  json[kStoredForm.scheme_key] = scheme_key;
  json["extend"] = extend;
  // Set explicitly as an array: without variates it would otherwise stay null, which Member
  // refuses when the row is read back.
  Json::Value& list = json["variates"] = Json::Value(Json::arrayValue);
  for (const auto& [key, variate] : variates) {
    Json::Value& stored = list.append(Json::Value());
    stored["key"] = variate.key;
    stored["type"] = variate.type;
    stored["value"] = variate.value;
  }
  return json;
}

std::optional<ABTestExperiments> ReadExperiments(const Json::Value& reply) {
  try {
    // A missing member is no error: a reply without "data" gives an empty map, while an array as
    // "data" gives nothing.
    const Json::Value info =
        Member(Member(reply, "data", Json::objectValue), "abtInfo", Json::objectValue);
    ABTestExperiments experiments;
    for (const Json::Value& json : Member(info, "experiments", Json::arrayValue)) {
      ABTestExperiment experiment = ReadExperiment(json, kReplyForm);
      // Taken before the move, which may empty the names it is built from.
      std::string key = experiment.TableKey();
      experiments.emplace(std::move(key), std::move(experiment));
    }
    return experiments;
  } catch (const WrongType&) {
    return std::nullopt;
  }
}

}  // namespace base::core
