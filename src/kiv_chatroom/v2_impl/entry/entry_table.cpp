#include "kiv/v2/entry.h"
#include "kiv_chatroom/v2_impl/entry/message_creator_impl.h"
#include "kiv_chatroom/v2_impl/sdk/sdk_export.h"

void* v2_kiv_chatroom_instance_impl_get() {
  static v2::V2KIVChatroomMessageUtilInternalImpl messageCreator;
  static v2::V2KIVEntryTable table = {.sdk = &v2::sdkObject(), .messageCreator = &messageCreator};
  return &table;
}
