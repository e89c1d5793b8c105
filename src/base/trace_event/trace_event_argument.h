#pragma once

#include <memory>

#include "base/pickle.h"
#include "base/trace_event/convertable_to_trace_format.h"
#include "base/values.h"

namespace base::trace_event {

// A nested dictionary that is cheap to build: entries are appended to a pickle, and become a tree
// only when they are read. Names are not copied and must outlive the value.
//
// An entry is a code, then any value, then inside a dictionary its key:
//   { } [ ]   a dictionary or an array opens or closes
//   b i d s   a boolean, an integer, a double, a string
// A key is '*' and the address of its text, or 's' and a string.
class TracedValue final : public ConvertableToTraceFormat {
 public:
  void OpenDictionary(const char* name);
  void CloseDictionary();
  // A later value of the same name replaces the earlier.
  void SetString(const char* name, StringPiece value);

  std::unique_ptr<DictionaryValue> ToValueTree() const;

  void AppendJson(std::string* out) const override;
  void EstimateMemory(TraceEventMemoryOverhead* overhead) const override;

  Pickle* pickle_for_testing() { return &pickle_; }

 private:
  void WriteCode(char code) { pickle_.WriteBytes(&code, sizeof code); }
  void WriteKey(const char* name);

  Pickle pickle_;
};

}  // namespace base::trace_event
