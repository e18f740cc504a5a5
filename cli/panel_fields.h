#pragma once
// The display texts of one update as the command line shows them: the same
// fields, in the same order, for `show` (JSON) and readable listings.
#include <optional>
#include <string>
#include <vector>

#include "display/panel.h"

namespace cli {

struct PanelField {
  const char* key;
  std::optional<std::string> value;  // nullopt: nothing shown (JSON null)
};

// lblTemp, lblDP, lblVis, lblPress, lblCig, lblTempOut, lblDPOut, lblVisOut,
// lblPressOut, lblCigOut, lblFcstHighOut, lblFcstLowOut, mnuValid, mnuValidOb,
// windText, gustText, skyKey, skyTip, wxKey, wxTip, trayTip, caption.
// gustText is empty without a second wind line, skyKey when the sky step shows
// "Missing" or keeps the previous picture; trayTip is the tip up to its NUL.
std::vector<PanelField> PanelFields(const PanelModel& panel);

// Appends the fields as one JSON object (no line end).
void AppendPanelJson(std::string& out, const PanelModel& panel);

}  // namespace cli
