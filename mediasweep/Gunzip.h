#pragma once
// Premiere Pro stores its projects gzip-compressed.
#include <string>
#include <string_view>

namespace mediasweep {

bool StartsWithGzipMagic(std::string_view bytes);

// Every member of a gzip stream, expanded. Raises Failure when the data are damaged, cut short
// or followed by anything but a further member.
std::string Gunzip(std::string_view compressed);

}  // namespace mediasweep
