#pragma once
// The program's modal message boxes: each has its own title, text and icon and a
// single OK button.  Each Show... function returns when the user has answered.
#include <QMessageBox>
#include <QString>

class QWidget;

struct UserMessage {
  QMessageBox::Icon icon;
  const char* title;
  const char* text;
};

// A second start of the program.
inline constexpr UserMessage kPreviousInstanceMessage{
    QMessageBox::Information, "Previous Instance", "Sky Ticker LT is already running."};

// Clock, "Force Update".
inline constexpr UserMessage kTimeserverMessage{
    QMessageBox::Information, "Timeserver",
    "A request has been set to an Internet timeserver.\r\n"
    "Please allow 10-15 seconds to synchronize."};

// Valid, "Observation".
inline constexpr UserMessage kObservationMessage{
    QMessageBox::Information, "METAR Observation",
    "This is the raw METAR observation for the station.\r\n"
    "Typically, the observation is updated once per hour,\r\n"
    "unless significant weather is occurring."};

// Help, "Make a PayPal Donation...", before the support page opens.
inline constexpr UserMessage kDonateMessage{
    QMessageBox::Information, "Donate",
    "Keep SkyTicker free, donate and support further development.\r\n"
    "Follow the Donate link on the following web page..."};

// The desktop has no notification area (or refused the icon): the window stays
// open instead of vanishing with nothing left to bring it back.
inline constexpr UserMessage kNoTrayMessage{
    QMessageBox::Information, "System Tray",
    "Sky Ticker LT cannot place its icon in the system tray on this desktop,\r\n"
    "so its window stays open.\r\n"
    "Use Exit in the File menu to end the program."};

// Shows a box with the given icon, title and text and an OK button, modally.
void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                 QWidget* parent = nullptr);
void ShowMessage(const UserMessage& message, QWidget* parent = nullptr);

void ShowPreviousInstanceMessage(QWidget* parent = nullptr);
void ShowTimeserverMessage(QWidget* parent = nullptr);
void ShowObservationMessage(QWidget* parent = nullptr);
void ShowDonateMessage(QWidget* parent = nullptr);
void ShowNoTrayMessage(QWidget* parent = nullptr);
