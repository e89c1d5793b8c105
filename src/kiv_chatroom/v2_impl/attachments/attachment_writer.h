#pragma once

#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/v2/attachment.h"

// Writes the fields of an attachment into the JSON text that is sent. Members of the present text
// that a writer does not know are kept. The local path is never written, and is erased if it is
// there. Bytes that are not UTF-8 become U+FFFD in the text; the fields are not touched.
namespace v2 {

// The text with the fields that all files share, without storing it.
kstd::string fileAttachmentToJsonText(const V2KIVMessageFileAttachment& attachment);

// These replace `raw`. The pointer must not be empty.
void updateFileAttachmentRaw(const kstd::shared_ptr<V2KIVMessageFileAttachment>& attachment);
void updateImageAttachmentRaw(const kstd::shared_ptr<V2KIVMessageImageAttachment>& attachment);
void updateAudioAttachmentRaw(const kstd::shared_ptr<V2KIVMessageAudioAttachment>& attachment);
void updateVideoAttachmentRaw(const kstd::shared_ptr<V2KIVMessageVideoAttachment>& attachment);
void updateLocationAttachmentRaw(
    const kstd::shared_ptr<V2KIVMessageLocationAttachment>& attachment);

}  // namespace v2
