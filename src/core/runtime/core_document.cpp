#include "core/runtime/core_document.h"

#include <charconv>
#include <exception>

#include "core/document/document.h"
#include "core_basics/ntp_clock.h"
#include "extension/file/file_util.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

using extension::DocDataset;
using extension::Document;

int64_t FileSizeInKilobytes(const std::string& path) {
  return (kbase::GetFileSize(path) + 512) / 1024;
}

// The entries whose keys lie from `from` to `to`, both included.
struct KeyRange {
  using Iterator = decltype(DocDataset::properties)::iterator;
  Iterator begin() const { return first; }
  Iterator end() const { return last; }
  Iterator first;
  Iterator last;
};

KeyRange KeysInRange(DocDataset& dataset, const std::string& from, const std::string& to) {
  const auto first = dataset.properties.lower_bound(from);
  return {first, to < from ? first : dataset.properties.upper_bound(to)};
}

}  // namespace

bool CoreDocument::IsDocumentLoaded() const {
  const auto document = document_.load();
  return document && document->loaded();
}

bool CoreDocument::IsDocumentFlushed() const {
  const auto document = document_.load();
  return !document || !document->open() || document->flushed();
}

bool CoreDocument::LoadDocument() {
  KLOG_APP("[Time-consuming statistics]load doc begin");
  const int64_t start = NTPClock::GetLocalTimetick();
  const std::string directory = GetUserDirectory();
  KLOG_APP("[KivCore_Impl::LoadDocument()] user_dir: {0}", directory);
  KLOG_APP("[Time-consuming statistics]user data doc length: {0} kB",
           FileSizeInKilobytes(directory + Document::kEncipheredFile));
  KLOG_APP("[Time-consuming statistics]local user data doc length: {0} kB",
           FileSizeInKilobytes(directory + Document::kLocalFile));

  std::shared_ptr<Document> document;
  document_.Update([&](auto& held) {
    if (!held) held = std::make_shared<Document>(directory);
    document = held;
  });
  document->Load();
  KLOG_APP("[Time-consuming statistics]load doc end consum: {0} ms",
           NTPClock::GetLocalTimetick() - start);
  return document->loaded();
}

void CoreDocument::PrepareDocument() {
  if (IsDocumentLoaded()) return;
  const std::string directory = GetUserDirectory();
  if (!kbase::CreateDirectory(directory)) KLOG_ERR("Failed to create directory: {0}", directory);
  if (!GetUid().empty()) LoadDocument();
}

bool CoreDocument::FlushDocument() {
  const auto document = document_.load();
  if (!document) return false;
  bool written = false;
  try {
    written = document->Flush();
  } catch (const std::exception&) {
    KLOG_ERR("Save Document Failed");
  }
  KLOG_APP("Flush doc complete: {0}", written);
  return written;
}

void CoreDocument::CloseDocument() {
  const auto document = document_.load();
  if (!document) {
    KLOG_APP("Clean core, doc is nullptr");
    return;
  }
  KLOG_APP("Clean core, doc_load : {0}, flush_doc : {1}", int{document->loaded()},
           int{document->flushed()});
  document->Close(document->loaded() && FlushDocument());
  document_ = nullptr;
}

bool CoreDocument::OpenDataset(uint64_t number, const std::string& name, bool persistent,
                               bool extra, bool local) {
  const auto document = document_.load();
  return document && document->OpenDataset(number, name, persistent, extra, local);
}

void CoreDocument::CloseDataset(const std::string& name) {
  if (const auto document = document_.load()) document->CloseDataset(name);
}

void CoreDocument::ForEachProperty(const std::string& name,
                                   const std::function<void(const Property&)>& visit) {
  if (const auto document = document_.load()) document->ForEachProperty(name, visit);
}

void CoreDocument::ReadDataset(const std::string& name, const DatasetUse& read) {
  if (const auto document = document_.load()) document->UseDataset(name, read);
}

void CoreDocument::ChangeDataset(const std::string& name, const DatasetUse& change) {
  ReadDataset(name, [&](DocDataset& dataset) {
    dataset.modified = true;
    change(dataset);
  });
}

void CoreDocument::GetPropertiesInRange(const std::string& name, const std::string& from,
                                        const std::string& to, std::vector<Property>& properties) {
  ReadDataset(name, [&](DocDataset& dataset) {
    for (const auto& entry : KeysInRange(dataset, from, to)) properties.push_back(entry.second);
  });
}

void CoreDocument::GetAllProperties(const std::string& name, std::vector<Property>& properties) {
  ReadDataset(name, [&](DocDataset& dataset) {
    for (const auto& entry : dataset.properties) properties.push_back(entry.second);
  });
}

void CoreDocument::RemovePropertiesInRange(const std::string& name, const std::string& from,
                                           const std::string& to) {
  ChangeDataset(name, [&](DocDataset& dataset) {
    const auto range = KeysInRange(dataset, from, to);
    dataset.properties.erase(range.begin(), range.end());
  });
}

bool CoreDocument::HasProperty(const std::string& name, const std::string& key) {
  bool found = false;
  ReadDataset(name, [&](DocDataset& dataset) { found = dataset.properties.contains(key); });
  return found;
}

void CoreDocument::GetProperty(const std::string& name, const std::string& key,
                               Property& property) {
  ReadDataset(name, [&](DocDataset& dataset) { property = dataset.Get(key); });
}

void CoreDocument::SetProperty(const std::string& name, const std::string& key,
                               const Property& property) {
  ChangeDataset(name, [&](DocDataset& dataset) { dataset.properties[key].merge(property); });
}

void CoreDocument::RemoveProperty(const std::string& name, const std::string& key) {
  ChangeDataset(name, [&](DocDataset& dataset) { dataset.properties.erase(key); });
}

void CoreDocument::GetStringValue(const std::string& name, const std::string& key, uint32_t tag,
                                  std::string& value, bool* found) {
  ReadDataset(name, [&](DocDataset& dataset) {
    const Property property = dataset.Get(key);
    value = property.get_string(tag);
    if (found) *found = property.has(tag);
  });
}

void CoreDocument::GetUint32Value(const std::string& name, const std::string& key, uint32_t tag,
                                  uint32_t& value, bool* found) {
  value = 0;
  std::string text;
  GetStringValue(name, key, tag, text, found);
  const char* const end = text.data() + text.size();
  if (std::from_chars(text.data(), end, value).ptr != end) value = 0;
}

void CoreDocument::SetStringValue(const std::string& name, const std::string& key, uint32_t tag,
                                  const std::string& value, bool /*flag*/) {
  ChangeDataset(name, [&](DocDataset& dataset) { dataset.properties[key].put_string(tag, value); });
}

void CoreDocument::SetUint32Value(const std::string& name, const std::string& key, uint32_t tag,
                                  const uint32_t& value, bool flag) {
  SetStringValue(name, key, tag, std::to_string(value), flag);
}

}  // namespace base::core
