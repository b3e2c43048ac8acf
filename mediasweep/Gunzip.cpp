/*
 * Expands gzip data held in memory with zlib, including several members stored back to back.
 * Damaged data throws Failure carrying zlib's message, or a fixed reason when zlib gives none.
 * Gunzip builds a fresh Inflater for each call; its constructor sets up the z_stream for gzip
 * framing and its destructor frees it, which is why copying is barred. Expand feeds the input in
 * pieces of at most UINT_MAX bytes and grows the output as it goes.
 */
#include "Gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "platform/Failure.h"

namespace mediasweep {

namespace {

constexpr std::string_view kGzipMagic("\x1f\x8b", 2);
constexpr int kGzipWindow = 16 + MAX_WBITS;  // a gzip header and trailer, not a zlib one

[[noreturn]] void Damaged(const z_stream& z, const char* fallback) {
  throw Failure(std::string("damaged gzip data: ") + (z.msg != nullptr ? z.msg : fallback));
}

class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&z_, kGzipWindow) != Z_OK) Damaged(z_, "cannot start inflating");
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  std::string Expand(std::string_view in) {
    std::string out;
    size_t used = 0;  // input handed to zlib, which counts in 32 bits
    for (;;) {
      // New input is handed over only once zlib has used up the last piece, because avail_in is 32
      // bits wide and the input may be larger.
      if (z_.avail_in == 0 && used < in.size()) {
        const size_t chunk = std::min<size_t>(in.size() - used, UINT_MAX);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + used));
        z_.avail_in = static_cast<uInt>(chunk);
        used += chunk;
      }
      // Room as large as what is already expanded, so the text is zeroed about once in all.
      const size_t before = out.size();
      // The first pass offers 65536 bytes; after that the room equals what is already expanded, so
      // the output roughly doubles each time: 65536, then 131072, and so on.
      const auto room =
          static_cast<uInt>(std::min<size_t>(std::max<size_t>(before, 65536), UINT_MAX));
      out.resize(before + room);
      z_.next_out = reinterpret_cast<Bytef*>(out.data() + before);
      z_.avail_out = room;
      const int status = inflate(&z_, Z_NO_FLUSH);
      // Trims the unwritten tail of the room, so out only ever holds expanded bytes.
      out.resize(before + (room - z_.avail_out));

      if (status == Z_STREAM_END) {
        // used - avail_in is the offset of the first byte zlib has not consumed.
        const std::string_view rest = in.substr(used - z_.avail_in);
        if (rest.empty()) return out;
        if (!StartsWithGzipMagic(rest)) Damaged(z_, "trailing bytes after the last member");
        // Starts the next member while keeping what out already holds.
        inflateReset(&z_);
      } else if (status == Z_BUF_ERROR && z_.avail_in == 0 && used == in.size()) {
        Damaged(z_, "unexpected end of data");
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        Damaged(z_, "inflate failed");
      }
    }
  }

 private:
  z_stream z_{};
};

}  // namespace

bool StartsWithGzipMagic(std::string_view bytes) { return bytes.starts_with(kGzipMagic); }

std::string Gunzip(std::string_view compressed) { return Inflater().Expand(compressed); }

}  // namespace mediasweep
