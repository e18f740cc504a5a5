#pragma once
// Answers the windows a test provokes.  A ModalWatcher looks at the active modal
// widget on a timer and hands every visible one to its answer; AnswerBoxes records
// every modal QMessageBox that opens and dismisses it with OK.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

class ModalWatcher {
 public:
  ModalWatcher(int intervalMs, std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->isVisible()) answer_(modal);
    });
    timer_.start();
  }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
};

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QWidget* parent = nullptr;
};

class AnswerBoxes {
 public:
  std::vector<SeenBox> seen;

 private:
  void Answer(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                    box->parentWidget()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
  }

  ModalWatcher watcher_{5, [this](QWidget* modal) { Answer(modal); }};
};
