#include "cli/observation_json.h"

#include "cli/json.h"

namespace cli {

void AppendObservationJson(std::string& out, const ObservationRecord& r) {
  using namespace cli::json;
  out += '{';
  AppendKey(out, "RawOb", true);
  AppendString(out, r.RawOb);
  AppendKey(out, "WxFlags");
  AppendInteger(out, r.WxFlags);
  AppendKey(out, "Temp");
  AppendFloat(out, r.Temp);
  AppendKey(out, "DewPt");
  AppendFloat(out, r.DewPt);
  AppendKey(out, "WindSpd");
  AppendInteger(out, r.WindSpd);
  AppendKey(out, "WindGust");
  AppendInteger(out, r.WindGust);
  AppendKey(out, "WindDir");
  AppendInteger(out, r.WindDir);
  AppendKey(out, "PkWndSpd");
  AppendInteger(out, r.PkWndSpd);
  AppendKey(out, "PkWndDir");
  AppendInteger(out, r.PkWndDir);
  AppendKey(out, "SkyCon");
  AppendInteger(out, r.SkyCon);
  AppendKey(out, "Cig");
  AppendInteger(out, r.Cig);
  AppendKey(out, "Slp");
  AppendFloat(out, r.Slp);
  AppendKey(out, "Altimeter");
  AppendFloat(out, r.Altimeter);
  AppendKey(out, "Vis");
  AppendFloat(out, r.Vis);
  AppendKey(out, "DTG");
  AppendInteger(out, r.DTG);
  out += '}';
}

}  // namespace cli
