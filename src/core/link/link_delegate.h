#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/link/link_types.h"

namespace base::core {

class ILinkService;

// What a link service and its sockets need of the core that owns them. They hold it weakly and
// call it from any thread.
class ILinkDelegate {
 public:
  virtual ~ILinkDelegate() = default;

  // To the core thread, in posting order; what a task throws is logged. While that thread does not
  // run, the task is dropped and the answer is false.
  virtual bool PostTask(std::function<void()> task) = 0;
  virtual bool PostDelayedTask(std::function<void()> task, int64_t delay_ms) = 0;

  // Null while there is none.
  virtual std::shared_ptr<ILinkService> GetLinkService() const = 0;
  virtual uint16_t GetLinkServiceId() const = 0;
  // The only service whose packets may leave before the session is enciphered.
  virtual uint16_t GetLoginServiceId() const = 0;
  // Has the link service force its active socket down.
  virtual void VandalizeLink() = 0;

  virtual bool IsLoggedIn() const = 0;
  virtual std::string GetAppToken() const = 0;
  virtual std::string GetUid() const = 0;

  // The attempts of the last connect, and when it ended in seconds since 1970.
  virtual void SetDualStackRacingRecords(const std::vector<DualStackRacingRecord>& records,
                                         uint64_t timestamp) = 0;
  virtual uint64_t GetDualStackRacingRecords(std::vector<DualStackRacingRecord>& records) const = 0;

  // Lets a QUIC link resume the session of the one before it.
  virtual void SetQuicResumeInfo(const std::string& info) = 0;
  virtual std::string GetQuicResumeInfo() const = 0;
};

}  // namespace base::core
