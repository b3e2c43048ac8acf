/*
 * Compresses a byte string into one gzip member with a single zlib deflate call, for tests that
 * need gzip input.
 */
#pragma once
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace mediasweep::test {

// One gzip member holding the bytes, as gzip(1) writes it.
inline std::string GzipMember(std::string_view bytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // Sized by deflateBound, so one Z_FINISH call can finish the stream.
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

}  // namespace mediasweep::test
