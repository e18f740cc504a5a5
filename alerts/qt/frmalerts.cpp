#include "alerts/qt/frmalerts.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

AlertBanner::AlertBanner(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("lblAlerts"));
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setMargin(4);
  setFixedHeight(kHeight);
  QFont f = font();
  f.setBold(true);
  setFont(f);
}

void AlertBanner::Show(const AlertBannerModel& model) {
  if (!model.shown) {
    // The holder (the main window's tool bar) hides the strip; a widget in a tool bar
    // must not show or hide itself.
    setText(QString());
    setToolTip(QString());
    setStyleSheet(QString());
    background_ = QColor();
    return;
  }
  const AlertRgb c = AlertColour(model.severity);
  // Dark text on the light colours, white on red.  A style sheet, because a tool bar
  // paints its own background under a label's palette.
  const bool dark = model.severity == AlertSeverity::Extreme || model.severity == AlertSeverity::Severe;
  setStyleSheet(QStringLiteral("QLabel#lblAlerts { background-color: rgb(%1, %2, %3); color: %4; }")
                    .arg(c.r)
                    .arg(c.g)
                    .arg(c.b)
                    .arg(dark ? QStringLiteral("white") : QStringLiteral("black")));
  background_ = QColor(c.r, c.g, c.b);
  setText(QString::fromStdString(model.text));
  setToolTip(QString::fromStdString(model.tip) + QStringLiteral("\n(click for every alert)"));
}

void AlertBanner::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

void AlertBanner::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

frmAlerts::frmAlerts(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAlerts"));
  setWindowTitle(QStringLiteral("Weather Alerts"));
  txtAlerts_ = new QPlainTextEdit(this);
  txtAlerts_->setObjectName(QStringLiteral("txtAlerts"));
  txtAlerts_->setReadOnly(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtAlerts_);
  layout->addWidget(buttons);
  resize(620, 440);
}

void frmAlerts::SetText(const std::string& text) {
  // Plain text, never rich text: markup in an alert is shown as written.
  txtAlerts_->setPlainText(QString::fromStdString(text));
}

QString frmAlerts::text() const { return txtAlerts_->toPlainText(); }
