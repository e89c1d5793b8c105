#include <stddef.h>

#include "kiv/chatroom.h"

/* The two exports that take a record by value, called as a C program calls them. */

void UpdateLocationFromC(int64_t room_id, kiv_chatroom_done_cb cb, const void* user_data) {
  const kiv_chatroom_location location = {1.5f, -2.0f, 0.1f, 100.0f};
  kiv_chatroom_update_location_async(room_id, location, cb, NULL, user_data);
}

void UpdateTagsFromC(int64_t room_id, kiv_chatroom_done_cb cb, const void* user_data) {
  const kiv_chatroom_tags tags = {"[\"red\"]", NULL, true, "note"};
  kiv_chatroom_update_tags_async(room_id, tags, cb, NULL, user_data);
}
