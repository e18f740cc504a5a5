#pragma once
// The radar window: six products of the station's radar site, refreshed on request,
// on a product change and quietly every third minute; shows the UTC clock.
#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <string>

struct Settings;
struct Endpoints;
class UrlRead;
class ucGetNistTime;
class ucRadar;

class frmRadar : public QWidget {
  Q_OBJECT
 public:
  // All references must outlive the window.  Shown non-modally by the main window.
  // Constructing the window loads it: product 0 is chosen and requested at once.
  // folder is the data folder (the radar sites' file and the base map).
  frmRadar(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
           ucGetNistTime& clock, QWidget* parent = nullptr, const std::string& folder = ".");
  ~frmRadar() override;

  // The handlers behind the timers and the time label, callable directly so that
  // tests need not wait for the timers.
  void tmrMinute_Timer();
  void tmr5Sec_Timer();
  void lblTime_DblClick();
  // Fresh data now (the machine woke, the network came back): the shown product is
  // asked for again and the three-minute count starts over.
  void RefreshNow();

  // One step of the loop: the next frame, or the pause on the newest.
  void tmrLoop_Timer();

  // How long each frame of the loop shows, and how many steps the newest stays.
  static constexpr int kLoopStepMs = 500;
  static constexpr int kLoopHoldTicks = 3;
  static constexpr int kLoopFrames = 10;
  bool loopPlaying() const;
  int loopFrame() const;
  void SetLoopPlaying(bool play);

  int16_t currentProduct() const;
  ucRadar& ucRadar1();

 protected:
  // Closing stops the timers; showing the window again loads it afresh.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The first product, shown at once, the clock text reset and the timers started.
  void Load();
  void OnLoopChanged();

  struct Impl;
  Impl* impl_;
};
