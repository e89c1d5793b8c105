/*
 * Keeps the JSON member names in one place for the code that reads an attachment's text and the
 * code that writes it, so a name changed here changes on both sides at once.
 */
#pragma once

// The members of an attachment's JSON text.
namespace v2::attachment_key {

inline constexpr char kSize[] = "size";
inline constexpr char kMd5[] = "md5";
inline constexpr char kUrl[] = "url";
inline constexpr char kName[] = "name";
inline constexpr char kPath[] = "path";
inline constexpr char kExtension[] = "ext";  // Without its dot.
inline constexpr char kSceneName[] = "sceneName";
inline constexpr char kUploadState[] = "uploadState";
inline constexpr char kWidth[] = "w";
inline constexpr char kHeight[] = "h";
inline constexpr char kDuration[] = "dur";
inline constexpr char kLatitude[] = "lat";
inline constexpr char kLongitude[] = "lng";
inline constexpr char kAddress[] = "title";

}  // namespace v2::attachment_key
