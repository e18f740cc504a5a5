#pragma once
// The links the program opens in a browser and the rules applied to them before
// they are opened.  Pure text; the Qt side (app/qt/open_link.h) does the opening.
#include <string>
#include <string_view>

// Web links of our own carry a "?sktk" tag so the maker's server can tell where a
// visit came from: a link whose first four characters are "http" in any case and
// that has no "?" anywhere gets it appended; every other link is returned as is.
std::string TagLink(std::string_view link);

// Only web pages and local files are handed to the desktop: a link from a settings
// or endpoints file must not start an arbitrary URL handler.  Compares the scheme
// ("http", "https" or "file", any case) in front of "://".
bool IsOpenableLink(std::string_view link);

// The text of the "ERROR" box shown when a link cannot be opened; link is the link
// as it was tried (with its tag).
std::string OpenLinkErrorText(std::string_view link);

// "file://" + folder + "/help-skytickerlt.html".  folder is the program's own
// folder as the platform reports it; a folder that already ends in "/" (the root)
// gets no second separator, since "//name" would read as a network share.
std::string HelpLink(std::string_view programFolder);

inline constexpr const char* kHelpFileName = "help-skytickerlt.html";

// Pages on the maker's web server.  maker is the server root without a trailing
// slash (Endpoints::maker).
std::string SupportLink(std::string_view maker);  // "/support.php"
std::string ProductLink(std::string_view maker);  // "/software_skytickerlt.php"
std::string HomeLink(std::string_view maker);     // "/index.php"
std::string RootLink(std::string_view maker);     // "/"
