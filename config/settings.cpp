#include "config/settings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "config/settings_save_hook.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

SettingsBeforeRenameHook g_beforeRename = nullptr;

constexpr int kFieldCount = 15;

// The defaults of the first nine fields, from field `from` (0-based) on.  The reserved
// fields keep what they hold: they have no default of their own.
void ApplyDefaults(Settings& s, int from) {
  if (from <= 0) s.StationId = "KBIS";
  if (from <= 1) s.MosStationId = "KBIS";
  if (from <= 2) s.StationName = "Bismarck";
  if (from <= 3) s.UnitSystem = "English";
  if (from <= 4) s.ShowTrayNotice = -1;
  if (from <= 5) s.TrayOnOpen = "no";
  if (from <= 6) s.RadarSiteId = "kbis";
  if (from <= 7) s.Latitude = 46.8;
  if (from <= 8) s.Longitude = -100.8;
}

// ---- writing ----

void AppendText(std::string& out, const std::string& value) {
  // The format has no escape: a double quote inside would end the value early on the
  // next load, so it is stored as a single quote.
  out += '"';
  for (char c : value) out += (c == '"') ? '\'' : c;
  out += "\"\r\n";
}

// Plain decimal, at most 15 significant digits, no trailing zeros, a period whatever
// the locale (to_chars never looks at it), a digit before the point below 1.
std::string PlainDecimal(double v) {
  if (!std::isfinite(v) || v == 0) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));  // -d.dddde+XX
  const std::size_t ePos = sci.find('e');
  std::string digits;
  bool negative = false;
  for (char c : sci.substr(0, ePos)) {
    if (c == '-') negative = true;
    else if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view expText = sci.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const long point = exponent + 1L;  // digits before the decimal point
  const long n = static_cast<long>(digits.size());
  std::string out = negative ? "-" : "";
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// ---- reading ----

struct Value {
  std::string text;
  bool ok = false;  // false: the file ended, or a quoted value never closed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One value of the sequential file: leading blanks and line ends are skipped; a quoted
// value runs to the next double quote (the rest up to a comma or line end is dropped);
// a bare value runs to the next comma or line end, trailing blanks removed.
Value NextValue(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && (IsBlank(s[pos]) || IsLineEnd(s[pos]))) ++pos;
  Value v;
  if (pos >= s.size()) return v;
  if (s[pos] == '"') {
    const std::size_t close = s.find('"', pos + 1);
    if (close == std::string_view::npos) return v;
    v.text = std::string(s.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    while (pos < s.size() && s[pos] != ',' && !IsLineEnd(s[pos])) ++pos;
  } else {
    const std::size_t start = pos;
    while (pos < s.size() && s[pos] != ',' && !IsLineEnd(s[pos])) ++pos;
    std::size_t end = pos;
    while (end > start && IsBlank(s[end - 1])) --end;
    v.text = std::string(s.substr(start, end - start));
  }
  if (pos < s.size() && s[pos] == ',') ++pos;
  v.ok = true;
  return v;
}

// Decimal with a period, digits optional before it (".5"), optional exponent.
bool ParseDecimal(std::string_view t, double& out) {
  std::string clean;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') clean += '-';
    ++i;
  }
  int digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') clean += t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    clean += t[i++];
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') clean += t[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    clean += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean += t[i++];
    int expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') clean += t[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  double v = 0;
  const auto res = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (res.ec != std::errc() || res.ptr != clean.data() + clean.size() || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

bool ParseBoolean(std::string_view t, int16_t& out) {
  if (t == "#TRUE#") {
    out = -1;
    return true;
  }
  if (t == "#FALSE#") {
    out = 0;
    return true;
  }
  double v = 0;
  if (!ParseDecimal(t, v)) return false;
  out = (v != 0) ? -1 : 0;
  return true;
}

// Stores value number `index` (0-based) into its field; false when it does not parse.
bool Store(Settings& s, int index, const std::string& t) {
  switch (index) {
    case 0: s.StationId = t; return true;
    case 1: s.MosStationId = t; return true;
    case 2: s.StationName = t; return true;
    case 3: s.UnitSystem = t; return true;
    case 4: return ParseBoolean(t, s.ShowTrayNotice);
    case 5: s.TrayOnOpen = t; return true;
    case 6: s.RadarSiteId = t; return true;
    case 7: return ParseDecimal(t, s.Latitude);
    case 8: return ParseDecimal(t, s.Longitude);
    case 9: s.Reserved1 = t; return true;
    case 10: s.Reserved2 = t; return true;
    case 11: s.Reserved3 = t; return true;
    case 12: s.Reserved4 = t; return true;
    case 13: s.Reserved5 = t; return true;
    case 14: s.Reserved6 = t; return true;
    default: return false;
  }
}

}  // namespace

void SetSettingsBeforeRenameHook(SettingsBeforeRenameHook hook) { g_beforeRename = hook; }

std::string SettingsFileText(const Settings& s) {
  std::string out;
  AppendText(out, s.StationId);
  AppendText(out, s.MosStationId);
  AppendText(out, s.StationName);
  AppendText(out, s.UnitSystem);
  out += s.ShowTrayNotice != 0 ? "#TRUE#\r\n" : "#FALSE#\r\n";
  AppendText(out, s.TrayOnOpen);
  AppendText(out, s.RadarSiteId);
  out += PlainDecimal(s.Latitude) + "\r\n";
  out += PlainDecimal(s.Longitude) + "\r\n";
  for (const std::string* r : {&s.Reserved1, &s.Reserved2, &s.Reserved3, &s.Reserved4,
                               &s.Reserved5, &s.Reserved6})
    AppendText(out, *r);
  return out;
}

Settings DefaultSettings() {
  Settings s;
  ApplyDefaults(s, 0);
  return s;
}

void ApplyDefaultStation(Settings& settings) {
  const Settings d = DefaultSettings();
  settings.StationId = d.StationId;
  settings.MosStationId = d.MosStationId;
  settings.StationName = d.StationName;
  settings.RadarSiteId = d.RadarSiteId;
  settings.Latitude = d.Latitude;
  settings.Longitude = d.Longitude;
}

bool SettingsFileExists(const std::string& path) {
  std::error_code ec;
  const fs::path p(path);
  if (!fs::is_regular_file(p, ec)) return false;
  const std::string name = p.filename().string();
  return name.empty() || name.front() != '.';
}

std::optional<std::string> LoadSettings(Settings& settings, const std::string& path) {
  if (!SettingsFileExists(path)) {
    ApplyDefaults(settings, 0);
    return SaveSettings(settings, path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ApplyDefaults(settings, 0);
    return "The settings file " + path + " could not be opened (" + std::strerror(errno) +
           "); the default settings are used.";
  }
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    ApplyDefaults(settings, 0);
    return "The settings file " + path + " could not be read; the default settings are used.";
  }

  std::size_t pos = 0;
  for (int index = 0; index < kFieldCount; ++index) {
    const Value v = NextValue(content, pos);
    if (!v.ok || !Store(settings, index, v.text)) {
      // Keep what was read; everything from the first bad value on takes its default.
      ApplyDefaults(settings, index);
      return "The settings file " + path + " is damaged: " + std::to_string(index) + " of " +
             std::to_string(kFieldCount) +
             " values could be read; the other settings were set to their defaults.";
    }
  }
  return std::nullopt;
}

std::optional<std::string> SaveSettings(const Settings& settings, const std::string& path) {
  const std::string text = SettingsFileText(settings);
  // Written in full beside the old file and then renamed over it, so a crash or a full
  // disk leaves either the old file or the new one, never a truncated one.
  const std::string temp = path + ".tmp";
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    std::error_code ec;
    fs::remove(temp, ec);
    return "The settings could not be saved to " + path + ": " + why;
  };

  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return fail(std::strerror(errno));
  int err = 0;  // the first failure wins
  auto note = [&err](bool failed) {
    if (failed && err == 0) err = errno != 0 ? errno : EIO;
  };
  errno = 0;
  note(std::fwrite(text.data(), 1, text.size(), f) != text.size());
  note(std::fflush(f) != 0);
#ifndef _WIN32
  if (err == 0) note(::fsync(::fileno(f)) != 0);
#endif
  note(std::fclose(f) != 0);
  if (err != 0) return fail(std::strerror(err));

  if (g_beforeRename != nullptr) g_beforeRename(temp);

  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) return fail(ec.message());
  return std::nullopt;
}
