#include "core/document/document.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/rc4.h"
#include "extension/deployment.h"
#include "extension/exception.h"
#include "extension/file/file_util.h"

namespace base::extension {
namespace {

constexpr std::string_view kMagic = "@kiv";

// Enciphers and deciphers.
std::string Crypt(std::string_view bytes) {
  std::string result(bytes);
  const std::string key = kbase::GetDeploymentSettings()->document_key;
  RC4::State state;
  RC4::Init(&state, reinterpret_cast<const unsigned char*>(key.data()),
            static_cast<int>(key.size()));
  RC4::Crypt(&state, reinterpret_cast<unsigned char*>(result.data()),
             static_cast<int>(result.size()));
  return result;
}

// Not kbase::ReadFileToString, which refuses a data folder that is named through "..". The next
// flush would then overwrite what could not be read.
std::string ReadWholeFile(const std::string& path) {
  std::string content;
  if (const kbase::ScopedFile file{kbase::OpenFileShared(path, "rb")}) {
    char chunk[4096];
    while (const size_t size = std::fread(chunk, 1, sizeof chunk, file.get())) {
      content.append(chunk, size);
    }
  }
  return content;
}

// The target is either replaced whole or left as it was.
bool ReplaceFile(const std::string& path, std::string_view content) {
  const std::string temporary = path + ".tmp";
  std::remove(temporary.c_str());
  return std::cmp_equal(kbase::WriteFile(temporary, content), content.size()) &&
         std::rename(temporary.c_str(), path.c_str()) == 0;
}

DocDatasets UnpackDatasets(std::string_view content) {
  DocDatasets datasets;
  for (const kbase::Unpack unpack(content); !unpack.empty();) {
    std::string name = unpack.pop_varstr();
    DocDataset dataset;
    dataset.unmarshal(unpack);
    datasets.insert_or_assign(std::move(name), std::move(dataset));
  }
  return datasets;
}

}  // namespace

void Document::Load() {
  std::lock_guard lock(mutex_);
  if (loaded_) return;
  LoadFile(/*local=*/false);
  LoadFile(/*local=*/true);
  loaded_ = true;
}

void Document::LoadFile(bool local) {
  std::string content = ReadWholeFile(PathOf(local));
  if (!local && content.starts_with(kMagic)) {
    content = Crypt(std::string_view(content).substr(kMagic.size()));
  }
  try {
    for (auto& [name, dataset] : UnpackDatasets(content)) stored_[name] = std::move(dataset);
  } catch (const kbase::KException&) {
    // Nothing in a corrupt file can be trusted, but the other file is none the worse for it.
  }
}

bool Document::Flush() {
  std::lock_guard lock(mutex_);
  for (auto& [name, dataset] : working_) {
    StoreIfChanged(name, dataset);
    dataset.modified = false;
  }
  const bool changed =
      std::ranges::any_of(stored_, [](const auto& entry) { return entry.second.modified; });
  if (!changed || !WriteFile(/*local=*/false) || !WriteFile(/*local=*/true)) return false;
  for (auto& [name, dataset] : stored_) dataset.modified = false;
  return true;
}

bool Document::WriteFile(bool local) const {
  kbase::PackBuffer buffer;
  kbase::Pack pack(buffer);
  for (const auto& [name, dataset] : stored_) {
    if (!dataset.persistent || dataset.local != local) continue;
    pack.push_varstr(name);
    dataset.marshal(pack);
  }
  if (local) return ReplaceFile(PathOf(local), pack.bytes());
  return ReplaceFile(PathOf(local), std::string(kMagic) + Crypt(pack.bytes()));
}

std::string Document::PathOf(bool local) const {
  return directory_ + (local ? kLocalFile : kEncipheredFile);
}

void Document::Close(bool flushed) {
  std::lock_guard lock(mutex_);
  flushed_ = flushed;
  open_ = false;
}

bool Document::OpenDataset(uint64_t number, const std::string& name, bool persistent, bool extra,
                           bool local) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const bool is_stored = persistent && stored_.contains(name);
  DocDataset& dataset = working_[name] = is_stored ? stored_[name] : DocDataset();
  dataset.modified = false;
  dataset.persistent = persistent;
  dataset.extra = extra;
  dataset.local = local;
  dataset.number = number;
  return is_stored;
}

void Document::CloseDataset(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  if (const auto closed = working_.extract(name)) StoreIfChanged(name, closed.mapped());
}

void Document::StoreIfChanged(const std::string& name, const DocDataset& dataset) {
  if (dataset.persistent && dataset.modified) stored_[name] = dataset;
}

void Document::UseDataset(const std::string& name, const std::function<void(DocDataset&)>& use) {
  std::lock_guard lock(mutex_);
  if (open_) use(working_[name]);
}

void Document::ForEachProperty(const std::string& name,
                               const std::function<void(const core::Property&)>& visit) {
  std::lock_guard lock(mutex_);
  const auto found = working_.find(name);
  if (!open_ || found == working_.end()) return;
  // A copy, since the visitor may change or close the dataset.
  const auto properties = found->second.properties;
  for (const auto& [key, property] : properties) visit(property);
}

}  // namespace base::extension
