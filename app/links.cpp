#include "app/links.h"

#include "decode/text_rules.h"

namespace {

std::string Join(std::string_view maker, std::string_view path) {
  std::string link(maker);
  link += path;
  return link;
}

}  // namespace

std::string TagLink(std::string_view link) {
  std::string out(link);
  if (StartsWithNoCase(link, "http") && link.find('?') == std::string_view::npos) out += "?sktk";
  return out;
}

bool IsOpenableLink(std::string_view link) {
  size_t colon = link.find("://");
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = link.substr(0, colon);
  for (std::string_view allowed : {"http", "https", "file"}) {
    if (scheme.size() == allowed.size() && StartsWithNoCase(scheme, allowed)) return true;
  }
  return false;
}

std::string OpenLinkErrorText(std::string_view link) {
  std::string text = "Your operating system will not allow this function.\r\n";
  text += "You will have to go to:\r\n";
  text += "   ";
  text += link;
  text += "\r\n";
  text += "To access your request.";
  return text;
}

std::string HelpLink(std::string_view programFolder) {
  std::string link = "file://";
  link += programFolder;
  if (link.back() != '/') link += '/';
  link += kHelpFileName;
  return link;
}

std::string SupportLink(std::string_view maker) { return Join(maker, "/support.php"); }
std::string ProductLink(std::string_view maker) { return Join(maker, "/software_skytickerlt.php"); }
std::string HomeLink(std::string_view maker) { return Join(maker, "/index.php"); }
std::string RootLink(std::string_view maker) { return Join(maker, "/"); }
