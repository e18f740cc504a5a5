#pragma once
// Small JSON writers shared by the skyticker-cli commands.  Output is built into
// a std::string so a command can write one line per result in one call.
#include <cstdint>
#include <string>
#include <string_view>

namespace cli::json {

// Appends the bytes as a quoted JSON string.  Each byte is one Latin-1 character:
// '"' and '\' get a backslash; 0x08 0x0C 0x0A 0x0D 0x09 become \b \f \n \r \t;
// every other byte below 0x20 or from 0x7F up becomes \u00xx (lower-case hex).
// So the output is plain ASCII whatever the input holds.
void AppendString(std::string& out, std::string_view bytes);
std::string String(std::string_view bytes);

// Appends the shortest decimal that reads back to the same float (or double):
// 29.92, 6.249375, -999, 1e+30.  Not-a-number and infinities, which JSON cannot
// hold, are written as null.
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);

// Appends a signed decimal integer.
void AppendInteger(std::string& out, int64_t value);

// Appends "key": with the key escaped as a string, preceded by a comma unless
// `first` is set.  Use with the writers above to build an object field by field.
void AppendKey(std::string& out, std::string_view key, bool first = false);

}  // namespace cli::json
