/*
 * Builds and reads the fixed 64-character tip field: TrayTipField writes the text, one NUL and
 * blank padding, TrayTipText and TrayTipToolTip read back up to that NUL, and TrayTipWithAlert
 * rebuilds a field with the alert event as its first line.
 */
#include "display/tray_tip.h"

std::string TrayTipField(std::string_view text) {
  std::string field(text.substr(0, kTrayTipSize - 1));
  field += '\0';
  field.resize(kTrayTipSize, ' ');
  return field;
}

std::string TrayTipText(std::string_view field) {
  return std::string(field.substr(0, field.find('\0')));
}

std::string TrayTipToolTip(std::string_view field) {
  const std::string text = TrayTipText(field);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // A lone CR also becomes a line break, and a CR LF pair gives only one.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string TrayTipWithAlert(std::string_view field, std::string_view event) {
  if (event.empty()) return std::string(field);
  std::string text(event);
  const std::string below = TrayTipText(field);
  if (!below.empty()) text += "\r\n" + below;
  return TrayTipField(text);
}
