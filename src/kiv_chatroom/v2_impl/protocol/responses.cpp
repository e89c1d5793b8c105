#include "kiv_chatroom/v2_impl/protocol/responses.h"

#include "kiv_chatroom/v2_impl/protocol/converters.h"
#include "kiv_chatroom/v2_impl/protocol/record_tags.h"

namespace v2 {

MemberResponse MemberResponse::read(const kbase::Unpack& body, V2KIVChatroomContext&) {
  return {propertyToChatroomMember(popProperty(body))};
}

MemberListResponse MemberListResponse::read(const kbase::Unpack& body, V2KIVChatroomContext&) {
  return {popPropertyList(body, propertyToChatroomMember)};
}

MemberPageResponse MemberPageResponse::read(const kbase::Unpack& body, V2KIVChatroomContext&) {
  MemberPageResponse response;
  response.page.finished = body.pop_uint32() == 0;
  response.page.pageToken = body.pop_varstr();
  response.page.memberList = popPropertyList(body, propertyToChatroomMember);
  return response;
}

MessageListResponse MessageListResponse::read(const kbase::Unpack& body,
                                              V2KIVChatroomContext& context) {
  return {popPropertyList(body, [&](const base::core::Property& record) {
    return propertyToChatroomMessage(record, &context, /*live=*/false);
  })};
}

ChatroomEnterResponse ChatroomEnterResponse::read(const kbase::Unpack& body,
                                                  V2KIVChatroomContext&) {
  ChatroomEnterResponse response;
  response.chatroomInfo = propertyToChatroomInfo(popProperty(body));
  response.selfMember = propertyToChatroomMember(popProperty(body));
  response.cdnInfo = propertyToChatroomCdnInfo(popProperty(body));
  return response;
}

ChatroomSendMessageResponse ChatroomSendMessageResponse::read(const kbase::Unpack& body,
                                                              V2KIVChatroomContext& context) {
  // Read where it lies, and the message built once, in its place.
  base::core::PropertyView record;
  record.unmarshal(body);
  ChatroomSendMessageResponse response;
  readChatroomMessage(record, &context, /*live=*/false, response.result.message);
  response.result.antispamResult = record.get_string(message_tag::kAntispamResult);
  return response;
}

GetClientAntispamInfoResponse GetClientAntispamInfoResponse::read(const kbase::Unpack& body,
                                                                  V2KIVChatroomContext&) {
  enum : uint32_t { kMd5 = 2, kUrl, kText };
  const base::core::Property record = popProperty(body);
  return {record.get_string(kMd5), record.get_string(kUrl), record.get_string(kText)};
}

ShortURL2OriginalResponse ShortURL2OriginalResponse::read(const kbase::Unpack& body,
                                                          V2KIVChatroomContext&) {
  constexpr uint32_t kLongUrl = 1;
  return {popProperty(body).get_string(kLongUrl)};
}

}  // namespace v2
