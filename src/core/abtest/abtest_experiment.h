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
  // From ToStored's form. Nothing when a member has the wrong type.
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

// The experiments of a pull's reply; the first of a key wins. Nothing when a member has the wrong
// type.
std::optional<ABTestExperiments> ReadExperiments(const Json::Value& reply);

}  // namespace base::core
