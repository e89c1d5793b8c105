// From the service's tag maps to the values of the interface. An absent tag never fails: it gives
// the field's default. Any thread.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "core_basics/property.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/room.h"
#include "kiv_chatroom/v2_impl/utilities/cdn_info.h"

namespace v2 {

class V2KIVChatroomContext;

V2KIVChatroomInfo propertyToChatroomInfo(const base::core::Property& record);

// Throws a std::exception when the JSON of the member's tags or devices is malformed.
V2KIVChatroomMember propertyToChatroomMember(const base::core::Property& record);

// The context, which may be null, supplies the own account and the application's attachment
// parsers, so no lock may be held. The queue listeners hear of a queue change only when it is
// `live`: pushed over the link just now. An attachment that its sender has malformed becomes a
// plain one with the same text.
V2KIVChatroomMessage propertyToChatroomMessage(const base::core::Property& record,
                                               V2KIVChatroomContext* context, bool live);
// The same into a default-constructed record, such as an element of a list that is to be handed on,
// from a Property or a PropertyView. A plain attachment that the record alone holds takes the words
// of a text or a tip in place of a new one.
template <typename Record>
void readChatroomMessage(const Record& record, V2KIVChatroomContext* context, bool live,
                         V2KIVChatroomMessage& message);

V2KIVChatroomCdnInfo propertyToChatroomCdnInfo(const base::core::Property& record);

inline base::core::Property popProperty(const kbase::Unpack& body) {
  base::core::Property record;
  record.unmarshal(body);
  return record;
}

// Reads a count and that many tag maps, and converts each.
template <typename Convert>
auto popPropertyList(const kbase::Unpack& body, Convert convert) {
  using Value = std::invoke_result_t<Convert, const base::core::Property&>;
  // The count is the peer's claim, so room is made only for what has really arrived.
  std::vector<Value> values;
  for (uint32_t count = body.pop_varint(); count > 0; --count) {
    values.push_back(convert(popProperty(body)));
  }
  kstd::vector<Value> list;
  list.reserve(values.size());
  for (Value& value : values) list.push_back(std::move(value));
  return list;
}

}  // namespace v2
