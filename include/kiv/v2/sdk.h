#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/client.h"
#include "kiv/v2/error.h"
#include "kiv/v2/init_option.h"

namespace v2::internal {

// The SDK object: sets the library up and owns the client instances. There is one for the whole
// process; v2::chatroomSdk() returns it.
//
// Its operations run on the caller's thread. init() and uninit() must not overlap with each other
// or with the rest, which may be called from any thread and do nothing while the library is not
// initialised. The three that destroy instances wait for each room to be left and for its pending
// callbacks, so they must not be called from a callback, a listener or a provider.
class V2KIVChatroomSdkExport {
 public:
  // Creates the data folder, opens the log and starts the network. Returns the error, or nothing
  // on success.
  //   191004  an empty app key; an invalid appDataPath
  //   191001  already initialised
  //   190001  the network could not be started
  virtual kstd::optional<V2KIVError> init(const V2KIVInitOption& option) = 0;

  // Destroys all instances and undoes init(), which may then be called again.
  virtual void uninit() = 0;

  // A new instance, or an empty pointer on failure. Ids count from 0 after each init().
  virtual kstd::shared_ptr<V2KIVChatroomClient> newInstance() = 0;

  // Leaves the instance's room and stops its threads. An unknown id is ignored.
  virtual void destroyInstance(uint32_t instanceId) = 0;

  // An empty pointer for an unknown id.
  virtual kstd::shared_ptr<V2KIVChatroomClient> getInstance(uint32_t instanceId) = 0;

  // All instances, by rising id.
  virtual kstd::vector<kstd::shared_ptr<V2KIVChatroomClient>> getInstanceList() = 0;

  // Destroys all instances. Their ids are not used again.
  virtual void destroyAll() = 0;

 protected:
  ~V2KIVChatroomSdkExport() = default;
};

}  // namespace v2::internal
