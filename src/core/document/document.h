#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "core/document/doc_dataset.h"

namespace base::extension {

// The datasets of one user, and the two files in the user's directory that keep the persistent
// ones. Any thread.
class Document {
 public:
  static constexpr char kEncipheredFile[] = "core_user.dat";
  static constexpr char kLocalFile[] = "core_local_user.dat";

  // `directory` ends with a slash.
  explicit Document(std::string directory) : directory_(std::move(directory)) {}

  // Reads the files, once. One that is missing or corrupt contributes nothing.
  void Load();
  // Writes both files when a persistent dataset has changed. False when none has, and when writing
  // fails: the changes then wait for the next flush.
  bool Flush();
  // From here on the dataset operations do nothing. `flushed` is what the last flush answered.
  void Close(bool flushed);

  bool loaded() const { return loaded_; }
  bool open() const { return open_; }
  bool flushed() const { return flushed_; }

  // Returns whether the content came from the stored copy.
  bool OpenDataset(uint64_t number, const std::string& name, bool persistent, bool extra,
                   bool local);
  void CloseDataset(const std::string& name);
  // Runs `use` under the lock. An unknown name gets an empty dataset that is not persistent.
  void UseDataset(const std::string& name, const std::function<void(DocDataset&)>& use);
  void ForEachProperty(const std::string& name,
                       const std::function<void(const core::Property&)>& visit);

 private:
  void LoadFile(bool local);
  bool WriteFile(bool local) const;
  std::string PathOf(bool local) const;
  void StoreIfChanged(const std::string& name, const DocDataset& dataset);

  const std::string directory_;
  std::atomic<bool> open_ = true;
  std::atomic<bool> flushed_ = false;
  std::atomic<bool> loaded_ = false;

  std::recursive_mutex mutex_;
  DocDatasets working_;  // The open datasets.
  DocDatasets stored_;   // What the files hold, or will after the next flush.
};

}  // namespace base::extension
