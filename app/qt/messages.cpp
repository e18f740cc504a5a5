#include "app/qt/messages.h"

void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                 QWidget* parent) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowMessage(const UserMessage& message, QWidget* parent) {
  ShowMessage(message.icon, QString::fromUtf8(message.title), QString::fromUtf8(message.text),
              parent);
}

void ShowPreviousInstanceMessage(QWidget* parent) { ShowMessage(kPreviousInstanceMessage, parent); }
void ShowTimeserverMessage(QWidget* parent) { ShowMessage(kTimeserverMessage, parent); }
void ShowObservationMessage(QWidget* parent) { ShowMessage(kObservationMessage, parent); }
void ShowDonateMessage(QWidget* parent) { ShowMessage(kDonateMessage, parent); }
void ShowNoTrayMessage(QWidget* parent) { ShowMessage(kNoTrayMessage, parent); }
