// The tray tooltip (observation time, sky, temperature and dew point on four lines,
// in the notification record's fixed 64-character field) and the tile layout per size.
#include "display/tray_tip.h"
#include "display/ages.h"
#include "decode/text_rules.h"
#include "display/panel.h"
#include "display/steps.h"
#include "display/tray_layout.h"

std::string MakeTrayTip(std::string_view rawOb, std::string_view skyTip,
                         std::string_view tempCaption, std::string_view dewPointCaption,
                         std::optional<int> ageMinutes) {
  std::string tip = ValidLine(Mid(rawOb, 8, 4), ageMinutes);
  tip += "\r\n";
  tip += skyTip;
  tip += "\r\nTemp: ";
  tip += tempCaption;
  tip += "\r\nDP: ";
  tip += dewPointCaption;
  // The notification area reads the field up to its NUL, so a longer text is cut to
  // keep the NUL inside the 64 characters rather than let the reader run past them.
  return TrayTipField(tip);
}

TrayTileLayout TrayTileLayoutFor(int size) {
  TrayTileLayout layout;
  if (size <= 0) return layout;
  const float scale = static_cast<float>(size) / 16.0f;
  layout.size = size;
  layout.edge = size / 16 > 1 ? size / 16 : 1;
  layout.centreX = 7.0f * scale;
  layout.centreY = 8.0f * scale;
  layout.firstPointSize = 8.25 * size / 16.0;
  layout.drawPointSize = 8.0 * size / 16.0;
  // Drawn under the text, so the number stays whole at every size.
  layout.alertFrame = size / 8 > 2 ? size / 8 : 2;
  return layout;
}

TrayTextPoint TrayTextPosition(const TrayTileLayout& layout, float width, float height) {
  return {layout.centreX - width / 2.0f, layout.centreY - height / 2.0f};
}

TrayRgb TrayTextColour(bool stale) {
  // Grey: still legible, plainly not the live colour.
  return stale ? TrayRgb{128, 128, 128} : TrayRgb{128, 0, 64};
}
