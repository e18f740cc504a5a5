#include "cli/json.h"

#include <charconv>
#include <cmath>

namespace cli::json {

namespace {

template <typename T>
void AppendShortest(std::string& out, T value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

}  // namespace

void AppendString(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0D: out += "\\r"; break;
      case 0x09: out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

std::string String(std::string_view bytes) {
  std::string out;
  AppendString(out, bytes);
  return out;
}

void AppendFloat(std::string& out, float value) { AppendShortest(out, value); }

void AppendDouble(std::string& out, double value) { AppendShortest(out, value); }

void AppendInteger(std::string& out, int64_t value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

void AppendKey(std::string& out, std::string_view key, bool first) {
  if (!first) out += ',';
  AppendString(out, key);
  out += ':';
}

}  // namespace cli::json
