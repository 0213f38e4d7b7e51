#ifndef REFMILL_TESTS_ESCAPED_H_
#define REFMILL_TESTS_ESCAPED_H_

#include <string>

namespace refmill {

// Shows every byte that is not printable ASCII, CR and LF included, so that
// a mismatch of whole outputs shows where a stray line end or byte stands.
inline std::string escaped(const std::string& bytes) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (u < 32 || u > 126) {
      out += "\\x";
      out += HEX[u >> 4];
      out += HEX[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace refmill

#endif  // REFMILL_TESTS_ESCAPED_H_
