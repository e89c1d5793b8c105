#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace base::core {

class Property;

// A core's user document: named datasets, each a map from a key to a Property. Persistent datasets
// are kept in two files of the user's directory. Any thread.
//
// The dataset operations do nothing while no document is loaded. Except for ForEachProperty they
// open an unknown name as an empty dataset that is not persistent.
class IKivDoc {
 public:
  virtual ~IKivDoc() = default;

  virtual bool IsDocumentLoaded() const = 0;
  // Reads the files, unless that has been done. Returns whether the document is loaded.
  virtual bool LoadDocument() = 0;
  // Creates the user's directory and, once the user is known, loads the document.
  virtual void PrepareDocument() = 0;
  // Returns whether the files were written: false when nothing had changed, or on failure.
  virtual bool FlushDocument() = 0;
  virtual bool IsDocumentFlushed() const = 0;

  // Replaces an open dataset of that name. Returns whether the content came from the stored copy.
  // A `local` dataset is stored in the clear, any other enciphered.
  virtual bool OpenDataset(uint64_t number, const std::string& name, bool persistent, bool extra,
                           bool local) = 0;
  // The changes of a persistent dataset are kept for the next flush.
  virtual void CloseDataset(const std::string& name) = 0;

  // These two append, in key order. Ranges include both ends.
  virtual void GetPropertiesInRange(const std::string& name, const std::string& from,
                                    const std::string& to, std::vector<Property>& properties) = 0;
  virtual void GetAllProperties(const std::string& name, std::vector<Property>& properties) = 0;
  virtual void RemovePropertiesInRange(const std::string& name, const std::string& from,
                                       const std::string& to) = 0;

  virtual bool HasProperty(const std::string& name, const std::string& key) = 0;
  virtual void GetProperty(const std::string& name, const std::string& key, Property& property) = 0;
  // Merges: tags that `property` lacks keep their values.
  virtual void SetProperty(const std::string& name, const std::string& key,
                           const Property& property) = 0;
  virtual void RemoveProperty(const std::string& name, const std::string& key) = 0;

  // `found` may be null. An absent value, or one that is not such a number, reads as 0.
  virtual void GetUint32Value(const std::string& name, const std::string& key, uint32_t tag,
                              uint32_t& value, bool* found) = 0;
  virtual void GetStringValue(const std::string& name, const std::string& key, uint32_t tag,
                              std::string& value, bool* found) = 0;
  // `flag` is reserved.
  virtual void SetUint32Value(const std::string& name, const std::string& key, uint32_t tag,
                              const uint32_t& value, bool flag) = 0;
  virtual void SetStringValue(const std::string& name, const std::string& key, uint32_t tag,
                              const std::string& value, bool flag) = 0;

  // Visits in key order with the document locked; `visit` may call back into the document.
  virtual void ForEachProperty(const std::string& name,
                               const std::function<void(const Property&)>& visit) = 0;
};

}  // namespace base::core
