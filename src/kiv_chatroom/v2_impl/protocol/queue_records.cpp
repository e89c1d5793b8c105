#include "kiv_chatroom/v2_impl/protocol/queue_records.h"

namespace v2 {
namespace {

kstd::string popText(const kbase::Unpack& body) { return body.pop_varstr().c_str(); }

V2KIVChatroomQueueElement popElement(const kbase::Unpack& body) {
  V2KIVChatroomQueueElement element;
  element.key = popText(body);
  element.value = popText(body);
  return element;
}

}  // namespace

void ChatroomQueueOfferRequest::marshal(kbase::Pack& pack) const {
  pack.push_varstr(params.elementKey.c_str())
      .push_varstr(params.elementValue.c_str())
      .push_uint8(params.transient);
  const auto& owner = params.elementOwnerAccountId;
  if (owner && !owner->empty()) pack.push_varstr(owner->c_str());
}

void ChatroomQueueBatchUpdateRequest::marshal(kbase::Pack& pack) const {
  pack.push_varint(static_cast<uint32_t>(elements.size()));
  for (const V2KIVChatroomQueueElement& element : elements) {
    pack.push_varstr(element.key.c_str()).push_varstr(element.value.c_str());
  }
  pack.push_uint8(notificationEnabled).push_varstr(notificationExtension.c_str());
}

QueueElementResponse QueueElementResponse::read(const kbase::Unpack& body, V2KIVChatroomContext&) {
  return {popElement(body)};
}

ChatroomQueueListResponse ChatroomQueueListResponse::read(const kbase::Unpack& body,
                                                          V2KIVChatroomContext&) {
  // The elements come in groups, which mean nothing to the application.
  ChatroomQueueListResponse response;
  for (uint32_t groups = body.pop_varint(); groups > 0; --groups) {
    for (uint32_t count = body.pop_varint(); count > 0; --count) {
      response.elements.push_back(popElement(body));
    }
  }
  return response;
}

ChatroomQueueBatchUpdateResponse ChatroomQueueBatchUpdateResponse::read(const kbase::Unpack& body,
                                                                        V2KIVChatroomContext&) {
  ChatroomQueueBatchUpdateResponse response;
  if (body.empty()) return response;
  for (uint32_t count = body.pop_varint(); count > 0; --count) {
    response.keys.push_back(popText(body));
  }
  return response;
}

}  // namespace v2
