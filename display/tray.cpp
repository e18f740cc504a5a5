// The tray tooltip: observation time, sky, temperature and dew point on four lines,
// in the notification record's fixed 64-character field.
#include "display/tray_tip.h"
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
  // The notification area reads the field up to its NUL, so a longer text is cut to
  // keep the NUL inside the 64 characters rather than let the reader run past them.
  return TrayTipField(tip);
}
