#pragma once

// The object interface of Kiv Chatroom, for C++20. This is the only header to include.
//
//   v2::V2KIVInitOption option;
//   option.appkey = "my app key";
//   if (auto error = v2::chatroomSdk().init(option)) return Report(*error);
//
//   auto client = v2::chatroomSdk().newInstance();
//   v2::V2KIVChatroomService* room = client->getChatroomService();
//
//   v2::V2KIVChatroomListener listener;
//   listener.onReceiveMessages = [](const kstd::vector<v2::V2KIVChatroomMessage>& messages) {
//     for (const auto& message : messages) std::puts(message.text.c_str());
//   };
//   room->addChatroomListener(listener);
//
//   v2::V2KIVChatroomEnterParams params;
//   params.accountId = "alice";
//   params.token = "her token";
//   params.linkProvider = [](kstd::string /*roomId*/, kstd::string /*accountId*/) {
//     return kstd::vector<kstd::string>{"link.example.com:8080"};
//   };
//   const auto greet = [room](const v2::V2KIVChatroomEnterResult&) {
//     room->sendMessage(*v2::messageCreator().createTextMessage("Hello"), {}, {}, Report, {});
//   };
//   client->enter("42", params, greet, Report);
//   ...
//   v2::chatroomSdk().uninit();
//
// Read on in sdk.h and client.h; callbacks.h tells how every operation answers.

#include "kiv/v2/attachment.h"
#include "kiv/v2/callbacks.h"
#include "kiv/v2/chatroom_service.h"
#include "kiv/v2/client.h"
#include "kiv/v2/config.h"
#include "kiv/v2/enter.h"
#include "kiv/v2/entry.h"
#include "kiv/v2/error.h"
#include "kiv/v2/init_option.h"
#include "kiv/v2/listeners.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/message_creator.h"
#include "kiv/v2/notification.h"
#include "kiv/v2/queue.h"
#include "kiv/v2/queue_service.h"
#include "kiv/v2/room.h"
#include "kiv/v2/sdk.h"
#include "kiv/v2/storage.h"
#include "kiv/v2/storage_service.h"
