#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "extension/log/logger.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace kiv_test {

// Opens the library's log at its most talkative level and keeps what is written. For tests that
// link the internals.
class LogCapture {
 public:
  LogCapture() {
    logger_->Init(folder_.path(), "test");
    logger_->SetLevel(kbase::LV_PRO);
    logger_->SetLogCallback([lines = lines_](const std::string& line) {
      std::lock_guard lock(lines->mutex);
      lines->text += line;
    });
  }
  ~LogCapture() {
    logger_->SetLogCallback({});
    logger_->Close();
  }

  std::string text() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->text;
  }
  bool Has(std::string_view part) const { return text().find(part) != std::string::npos; }
  [[nodiscard]] bool WaitFor(std::string_view part) const {
    return WaitUntil([&] { return Has(part); });
  }

 private:
  struct Lines {
    std::mutex mutex;
    std::string text;
  };

  const TempDir folder_;
  const std::shared_ptr<kbase::Logger> logger_ = kbase::Logger::GetInstance();
  const std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
};

}  // namespace kiv_test
