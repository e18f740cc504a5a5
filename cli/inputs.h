#pragma once
// Readers of command arguments shared by several commands.
#include <optional>
#include <string>

namespace cli {

// All bytes of the file at path, or of standard input when path is "-"; nullopt when
// the file cannot be opened (each command words that and picks its exit code).
std::optional<std::string> ReadFileOrStdin(const std::string& path);

// A decimal number of degrees with an optional leading "+", a period as the decimal
// point whatever the locale, nothing after it, and finite.
bool ParseDegrees(const std::string& text, double& out);

}  // namespace cli
