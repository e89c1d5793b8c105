/*
 * Looks a file's content type up by its extension in a small table, with the block upload's
 * default for the rest.
 */
#include "kiv_chatroom/kiv_chatroom_lib/http/mime_types.h"

#include <string_view>
#include <utility>

#include "resilix/block_upload.h"

namespace kiv_chatroom {
namespace {

constexpr std::pair<std::string_view, const char*> kMimeTypes[] = {
    {".doc", "application/msword"},
    {".dot", "application/msword"},
    {".docx", "application/msword"},
    {".xls", "application/vnd.ms-excel"},
    {".xlsx", "application/vnd.ms-excel"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".pptx", "application/vnd.ms-powerpoint"},
    {".pdf", "application/pdf"},
    {".bmp", "image/bmp"},
    {".bm", "image/bmp"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".gif", "image/gif"},
    {".png", "image/png"},
    {".aac", "audio/mpeg"},
    {".amr", "audio/mpeg"},
};

}  // namespace

std::string GetMimeType(const std::string& extension) {
  for (const auto& [known, type] : kMimeTypes) {
    // The match is exact, so "PNG", ".PNG" and "png" fall through to the default; the caller has
    // to lower the case and keep the dot.
    if (known == extension) return type;
  }
  return qz_resilix::kDefaultContentType;
}

}  // namespace kiv_chatroom
