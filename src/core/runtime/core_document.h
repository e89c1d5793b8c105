#pragma once

#include <memory>

#include "core/runtime/core_state.h"

namespace base::extension {
class Document;
struct DocDataset;
}  // namespace base::extension

namespace base::core {

// The side of a core that offers the user document.
class CoreDocument : public CoreState {
 public:
  using CoreState::CoreState;

  bool IsDocumentLoaded() const override;
  bool LoadDocument() override;
  void PrepareDocument() override;
  bool FlushDocument() override;
  bool IsDocumentFlushed() const override;
  bool OpenDataset(uint64_t number, const std::string& name, bool persistent, bool extra,
                   bool local) override;
  void CloseDataset(const std::string& name) override;
  void GetPropertiesInRange(const std::string& name, const std::string& from, const std::string& to,
                            std::vector<Property>& properties) override;
  void GetAllProperties(const std::string& name, std::vector<Property>& properties) override;
  void RemovePropertiesInRange(const std::string& name, const std::string& from,
                               const std::string& to) override;
  bool HasProperty(const std::string& name, const std::string& key) override;
  void GetProperty(const std::string& name, const std::string& key, Property& property) override;
  void SetProperty(const std::string& name, const std::string& key,
                   const Property& property) override;
  void RemoveProperty(const std::string& name, const std::string& key) override;
  void GetUint32Value(const std::string& name, const std::string& key, uint32_t tag,
                      uint32_t& value, bool* found) override;
  void GetStringValue(const std::string& name, const std::string& key, uint32_t tag,
                      std::string& value, bool* found) override;
  void SetUint32Value(const std::string& name, const std::string& key, uint32_t tag,
                      const uint32_t& value, bool flag) override;
  void SetStringValue(const std::string& name, const std::string& key, uint32_t tag,
                      const std::string& value, bool flag) override;
  void ForEachProperty(const std::string& name,
                       const std::function<void(const Property&)>& visit) override;

 protected:
  // Flushes the document and lets go of it.
  void CloseDocument();

 private:
  using DatasetUse = std::function<void(extension::DocDataset&)>;

  void ReadDataset(const std::string& name, const DatasetUse& read);
  void ChangeDataset(const std::string& name, const DatasetUse& change);

  Guarded<std::shared_ptr<extension::Document>> document_;
};

}  // namespace base::core
