#pragma once
// The station chooser: a click on the world map lists the nearby reporting stations,
// typing in the search field lists those whose identifier, name, city or country
// match; Select applies the chosen one to the settings (in memory only).  The map
// zooms (wheel, + and -) and pans (drag); a click searches where it lands.
#include <QDialog>
#include <QPixmap>
#include <QPointF>
#include <string>
#include <vector>

class QListWidgetItem;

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

  double Zoom() const;  // 1 (the whole world) to 32

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SearchMapAt(QPointF pixel);
  void SearchText(const QString& text);
  void ShowEntries(const std::vector<std::string>& entries);
  void ShowNote(const QString& note, bool isError);
  void Choose(QListWidgetItem* item);
  void ZoomAt(QPointF pixel, double factor);
  QPixmap DrawMap(double ratio);

  struct Impl;
  Impl* impl_;
};
