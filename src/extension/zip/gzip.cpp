#include "extension/zip/gzip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <limits>

namespace kbase {

std::string GzipCompress(std::string_view input) {
  constexpr int kGzipWindowBits = MAX_WBITS + 16;
  constexpr int kMemoryLevel = 8;
  // zlib counts in 32 bits, and the output may be longer than the input.
  constexpr size_t kMaxInputSize = std::numeric_limits<uInt>::max() / 2;
  if (input.empty() || input.size() > kMaxInputSize) return {};

  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string output(deflateBound(&stream, input.size()), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  output.resize(finished ? stream.total_out : 0);
  deflateEnd(&stream);
  return output;
}

}  // namespace kbase
