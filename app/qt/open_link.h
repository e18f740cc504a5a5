#pragma once
// Opening help pages and web pages in the user's browser.
#include <QUrl>
#include <string>

class QWidget;

// Tags the link (TagLink), hands it to the desktop and, when that fails or the
// link is not a web page or local file, shows the "ERROR" box naming the link so
// that the user can open it by hand.  Returns whether the desktop took the link.
bool OpenLink(const std::string& link, QWidget* parent = nullptr);

// The URL handed to the desktop for an already tagged link.  A "file://" link is
// a local path and is converted as one, so that blanks, "#" or "?" in a folder
// name stay part of the path.
QUrl LinkUrl(const std::string& link);
