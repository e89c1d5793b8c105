#pragma once

namespace base::core {

// One user's share in what both interface lines need from the process: the at-exit manager, the
// global timer thread, the transport library, the network-change observer and the URL session
// manager. The first share starts them and the last one stops them, so either line can shut down
// while the other goes on.
//
// The last share also closes the A/B-test cache and runs the at-exit callbacks, which release the
// singletons, the logger included. A line therefore takes its share before anything else and gives
// it up last, once its cores are cleaned, and not on one of the threads named above.
class SharedFacilities {
 public:
  SharedFacilities();
  ~SharedFacilities();
  SharedFacilities(const SharedFacilities&) = delete;
  SharedFacilities& operator=(const SharedFacilities&) = delete;

  // 0, or the transport library's error when it did not start. The rest runs either way.
  int transport_start_result() const { return transport_start_result_; }

 private:
  int transport_start_result_ = 0;
};

}  // namespace base::core
