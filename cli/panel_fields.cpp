#include "cli/panel_fields.h"

#include "cli/json.h"

namespace cli {

std::vector<PanelField> PanelFields(const PanelModel& p) {
  return {
      {"lblTemp", p.units.lblTemp},
      {"lblDP", p.units.lblDP},
      {"lblVis", p.units.lblVis},
      {"lblPress", p.units.lblPress},
      {"lblCig", p.units.lblCig},
      {"lblTempOut", p.lblTempOut},
      {"lblDPOut", p.lblDPOut},
      {"lblVisOut", p.lblVisOut},
      {"lblPressOut", p.lblPressOut},
      {"lblCigOut", p.lblCigOut},
      {"lblFcstHighOut", p.lblFcstHighOut},
      {"lblFcstLowOut", p.lblFcstLowOut},
      {"mnuValid", p.mnuValid},
      {"mnuValidOb", p.mnuValidOb},
      {"windText", p.wind.text},
      {"gustText", p.wind.gustText},
      {"skyKey", p.skyStep == SkyStep::Picture ? std::optional<std::string>(p.skyKey) : std::nullopt},
      {"skyTip", p.skyTip},
      {"wxKey", p.wxKey},
      {"wxTip", p.wxTip},
      {"trayTip", TrayTipText(p.trayTip)},
      {"caption", p.caption},
  };
}

void AppendPanelJson(std::string& out, const PanelModel& panel) {
  out += '{';
  bool first = true;
  for (const PanelField& f : PanelFields(panel)) {
    json::AppendKey(out, f.key, first);
    first = false;
    if (f.value) {
      json::AppendString(out, *f.value);
    } else {
      out += "null";
    }
  }
  out += '}';
}

}  // namespace cli
