#pragma once

#include "kiv/v2/message_creator.h"
#include "kiv/v2/sdk.h"
#include "kiv/v2/visibility.h"

// The only function that the object interface exports. Returns the address of the one
// v2::V2KIVEntryTable, from any thread, at any time.
extern "C" KIV_V2_PUBLIC void* v2_kiv_chatroom_instance_impl_get();

namespace v2 {

// Both objects live as long as the process.
struct V2KIVEntryTable {
  internal::V2KIVChatroomSdkExport* sdk;
  internal::V2KIVChatroomMessageUtilInternal* messageCreator;
};

inline internal::V2KIVChatroomSdkExport& chatroomSdk() {
  return *static_cast<V2KIVEntryTable*>(v2_kiv_chatroom_instance_impl_get())->sdk;
}

inline internal::V2KIVChatroomMessageUtilInternal& messageCreator() {
  return *static_cast<V2KIVEntryTable*>(v2_kiv_chatroom_instance_impl_get())->messageCreator;
}

}  // namespace v2
