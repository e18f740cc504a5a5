#pragma once
// The station chooser: a click on the world map lists the nearby reporting stations;
// Select applies the chosen one to the settings (in memory only).
#include <QDialog>
#include <string>

struct Settings;

class frmLocate : public QDialog {
  Q_OBJECT
 public:
  // folder holds repstn.dat, mos-out.stn, radar-out.stn and basemap.dat; settingsFile
  // is the settings file (empty: skyticker2.ini in folder), whose absence means a first
  // choice that cannot be cancelled.
  explicit frmLocate(Settings& settings, QWidget* parent = nullptr, std::string folder = ".",
                     std::string settingsFile = {});
  ~frmLocate() override;

 private:
  struct Impl;
  Impl* impl_;
};
