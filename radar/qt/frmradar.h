#pragma once
// The radar window: six products of the station's radar site, refreshed on request,
// on a product change and quietly every third minute; shows the UTC clock.
#include <QDialog>
#include <QWidget>

struct Settings;
struct Endpoints;
class UrlRead;
class ucGetNistTime;

class frmRadar : public QWidget {
  Q_OBJECT
 public:
  // All references must outlive the window.  Shown non-modally by the main window.
  frmRadar(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
           ucGetNistTime& clock, QWidget* parent = nullptr);
  ~frmRadar() override;

 private:
  struct Impl;
  Impl* impl_;
};
