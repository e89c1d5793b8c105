#pragma once

#include <memory>

namespace v2 {

class V2KIVChatroomContext;

// The file transfers of one instance. The context makes it when the room is entered, keeps it
// across relogins and drops it when the room is left.
class V2KIVChatroomStorage : public std::enable_shared_from_this<V2KIVChatroomStorage> {
 public:
  explicit V2KIVChatroomStorage(const std::shared_ptr<V2KIVChatroomContext>& context)
      : context_(context) {}

  // Sets the file channel up. Called once, on the core thread with the context's lock held, before
  // anyone else can reach the storage.
  void initialize() {}

  // Ends the running transfers and releases the file channel. Any thread, without the context's
  // lock; the destruction of an instance calls it a second time.
  void uninitialize() {}

 private:
  const std::weak_ptr<V2KIVChatroomContext> context_;
};

}  // namespace v2
