#pragma once

#include <json/value.h>

#include <map>
#include <optional>
#include <string>

namespace base::core {

struct ABTestVariate {
  std::string key;
  std::string type;   // As the service names it.
  Json::Value value;  // Of any kind; the reader decides how to read it.
};

struct ABTestExperiment {
  // From an element of a reply's "experiments", or from ToStored's form. Nothing when a member has
  // the wrong type.
  static std::optional<ABTestExperiment> FromReply(const Json::Value& json);
  static std::optional<ABTestExperiment> FromStored(const Json::Value& json);
  Json::Value ToStored() const;

  std::string TableKey() const { return experiment_key + scheme_key; }

  std::string experiment_key;
  std::string scheme_key;
  Json::Value extend;
  std::map<std::string, ABTestVariate> variates;
};

// By TableKey.
using ABTestExperiments = std::map<std::string, ABTestExperiment>;

}  // namespace base::core
