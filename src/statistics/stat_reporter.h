#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "statistics/stat_event.h"

namespace base {
class SingleThreadTaskRunner;
}
namespace net {
class URLSessionManager;
}

namespace kiv_statistics {

// Uploads the library's log files when the statistics service asks for them.
class ILoggingUploader {
 public:
  virtual ~ILoggingUploader() = default;

  // Called on the HTTP thread with the reporter's lock held, so it only posts.
  virtual void Start(const std::string& app_key) = 0;
  // Gives up the upload under way. Called without that lock when the reporter stops.
  virtual void Stop() {}
};

// Collects the events of every layer and posts them in gzipped batches, under a policy that it
// fetches from the statistics service. Any thread; callers may hold locks of their own.
//
// A producer adds its event, fills it in while it is pending under its key, and finishes it, which
// queues it by priority. It leaves the event alone from then on.
class StatReporter {
 public:
  StatReporter();
  ~StatReporter();
  StatReporter(const StatReporter&) = delete;
  StatReporter& operator=(const StatReporter&) = delete;

  // For producers

  // Stamps the event and, when it has a key, keeps it pending in place of any other of that key.
  // Dropped while the reporter is disabled or stopped.
  void AddEvent(std::shared_ptr<StatEvent> event, bool finish_now);
  void RemoveEvent(const std::string& key);
  // The pending event, or null.
  std::shared_ptr<StatEvent> GetEvent(const std::string& key);
  // Queues the event, or drops it when it is not ready.
  void FinishEvent(std::shared_ptr<StatEvent> event);
  // Appends the record to the pending event of that key, when there is one.
  void AddEventExtension(const std::string& key, const std::shared_ptr<StatEventExt>& extension);
  // The user of events that name none.
  void SetUserId(const std::string& user_id);
  // Whether AddEvent would keep an event. Takes no lock, so that a busy producer can ask before it
  // builds one.
  bool IsAccepting() const;

  // For the cores, which start the reporter with the first of them and stop it with the last

  void Init();
  // Forgets all events and the app key. The policy stays.
  void Stop();
  void SetURLSessionManager(const std::shared_ptr<net::URLSessionManager>& manager);
  void SetEnable(bool enabled);
  // Separated by commas; empty for the deployment's own.
  void SetRequestDomains(const std::string& domains);
  // Moves the posting from the global timer thread to another.
  void SetTaskRunner(std::shared_ptr<base::SingleThreadTaskRunner> runner);
  // Moves it back when it runs on `runner`, whose thread is about to end.
  void ReleaseTaskRunner(const std::shared_ptr<base::SingleThreadTaskRunner>& runner);
  // A new key fetches a new policy. `digest_prefix` goes into the digest of the device id.
  void SetAppkey(const std::string& app_key, uint32_t digest_prefix);
  // Started by every policy that asks for the logs. Without one, Init makes a LoggingUploader.
  void SetLoggingUploader(std::shared_ptr<ILoggingUploader> uploader);

  // Makes the policy's intervals pass `factor` times as fast.
  void SpeedUpForTesting(int factor);

 private:
  struct Impl;
  const std::shared_ptr<Impl> impl_;
};

// The reporter that the whole process uses.
StatReporter& GetStatReporter();

}  // namespace kiv_statistics
