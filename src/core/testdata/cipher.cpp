// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/testdata/cipher.h"

#include <cstddef>

namespace miravel::testdata {
namespace {

// Shared by Cr and EnCr: byte p is paired with key byte (p + 1) mod key size, so byte 0 uses key
// byte 1; the output always has the input's length.
template <typename Op>
Text Apply(std::string_view text, Op op) {
  Text out(text.size(), '\0');
  for (std::size_t p = 0; p < text.size(); ++p) {
    const auto t = static_cast<unsigned char>(text[p]);
    const auto k = static_cast<unsigned char>(kCipherKey[(p + 1) % kCipherKey.size()]);
    // op works in unsigned, so a negative difference wraps, and the cast to unsigned char keeps
    // the result modulo 256: for example, 10 − 20 gives 246.
    out[p] = static_cast<char>(static_cast<unsigned char>(op(t, k)));
  }
  return out;
}

}  // namespace

Text Cr(std::string_view text) {
  return Apply(text, [](unsigned t, unsigned k) { return t - k; });
}

Text EnCr(std::string_view text) {
  return Apply(text, [](unsigned t, unsigned k) { return t + k; });
}

Text Crypt(std::uint8_t option) {
  constexpr std::string_view kCodes = "@&%#";
  // Options 0..3 index the code string; any larger number gives "r".
  return Text(1, option < kCodes.size() ? kCodes[option] : 'r');
}

int EnCrypt(std::string_view code) {
  if (code.empty()) return -1;
  // Only the first byte is looked at, so "@x" still gives 0.
  switch (code.front()) {
    case '@': return 0;
    case '&': return 1;
    case '%': return 2;
    case '#': return 3;
    default: return -1;  // "r", and every code the format gives no meaning
  }
}

}  // namespace miravel::testdata
