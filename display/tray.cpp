// The tray tooltip: observation time, sky, temperature and dew point on four lines,
// in the notification record's fixed 64-character field.
#include "decode/text_rules.h"
#include "display/panel.h"
#include "display/steps.h"

std::string MakeTrayTip(std::string_view rawOb, std::string_view skyTip,
                         std::string_view tempCaption, std::string_view dewPointCaption) {
  std::string tip = "Valid: ";
  tip += Mid(rawOb, 8, 4);
  tip += "Z\r\n";
  tip += skyTip;
  tip += "\r\nTemp: ";
  tip += tempCaption;
  tip += "\r\nDP: ";
  tip += dewPointCaption;
  tip.push_back('\0');
  // Left-aligned in the field: cut when longer (the NUL may then be lost), blanks after.
  tip.resize(kTrayTipLength, ' ');
  return tip;
}

std::string TrayTipText(const std::string& tipField) {
  return tipField.substr(0, tipField.find('\0'));
}
