#pragma once

#include <cstdint>
#include <list>

#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/v2/attachment.h"

namespace v2 {

using CustomAttachmentParsers = std::list<kstd::shared_ptr<V2KIVMessageCustomAttachmentParser>>;

// An attachment of the base class.
kstd::shared_ptr<V2KIVMessageAttachment> MakeMessageAttachment(const kstd::string& raw);
kstd::shared_ptr<V2KIVMessageAttachment> MakeMessageAttachment();

// The attachment of a message, of the class that goes with its type, with `raw` as its text. Types
// without a class of their own, and custom messages that no parser takes, get the base class. The
// result is empty only for a notification that this version does not know. The elements of a queue
// notification are left for the caller to fill.
//
// Throws a std::exception when the text does not fit the type. Calls the application's parsers, so
// no lock may be held; one that throws is passed over.
kstd::shared_ptr<V2KIVMessageAttachment> parseMessageAttachment(
    int32_t messageType, int32_t subType, const kstd::string& raw, const kstd::string& roomId,
    const CustomAttachmentParsers& parsers);

}  // namespace v2
