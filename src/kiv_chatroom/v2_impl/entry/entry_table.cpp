#include "kiv/v2/entry.h"
#include "kiv_chatroom/v2_impl/entry/message_creator_impl.h"

void* v2_kiv_chatroom_instance_impl_get() {
  static v2::V2KIVChatroomMessageUtilInternalImpl messageCreator;
  static v2::V2KIVEntryTable table = {.sdk = nullptr, .messageCreator = &messageCreator};
  return &table;
}
