#pragma once
// The alerts strip of the main window and the Alerts window it opens.  Both show
// outside text as plain text only: nothing in an alert is ever read as markup.
#include <QDialog>
#include <QLabel>

#include "alerts/alerts.h"

class QPlainTextEdit;

// The strip: the most severe alert's event, its end and how many more, on the colour
// of its severity; hidden while nothing is in force.  A click asks for the window.
class AlertBanner : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kHeight = 26;  // pixels: the window grows by exactly this much
  QColor background() const { return background_; }
  // Whether it has an alert to show (its holder shows it then).
  bool showing() const { return background_.isValid(); }
  explicit AlertBanner(QWidget* parent = nullptr);
  void Show(const AlertBannerModel& model);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QColor background_;
};

// Every alert in force with its headline, area, times, description and instructions.
class frmAlerts : public QDialog {
  Q_OBJECT
 public:
  explicit frmAlerts(QWidget* parent = nullptr);
  void SetText(const std::string& text);
  QString text() const;

 private:
  QPlainTextEdit* txtAlerts_ = nullptr;
};
