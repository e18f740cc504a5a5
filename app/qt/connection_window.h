#pragma once
// Help, "Connection...": the status of the program's reads in words, and a table of
// every source read so far that fits the window.
#include <QString>
#include <vector>

#include "display/read_status.h"

class QWidget;

// Modal on parent; returns when the user closes it.
void ShowConnectionWindow(QWidget* parent, const QString& status, const std::vector<ConnectionRow>& rows);
