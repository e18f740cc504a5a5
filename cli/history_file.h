#pragma once
// The observation history file of the command line: the user's (as the desktop program
// keeps it) unless --db names another.
#include <QGuiApplication>
#include <QString>
#include <memory>
#include <string>

namespace cli {

QString HistoryPath(const std::string& dbOption);

// Stores one received report in the user's history; a problem is told on stderr under
// the command's name and is otherwise harmless.
void KeepInHistory(const std::string& command, const std::string& report);

// An application that can draw pictures (fonts), offscreen unless told otherwise; it
// must outlive everything drawn with it.  Empty when an application already exists.
std::unique_ptr<QGuiApplication> PictureApplication();

// guidance --meteogram: the Forecast window's picture of the bulletin text.
int WriteMeteogram(const std::string& bulletin, const std::string& pngFile, bool metric);

}  // namespace cli
