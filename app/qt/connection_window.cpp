#include "app/qt/connection_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

// The Connection window, modal on the main window: the status in words, then a table
// of every source read so far (kind, source, last good read and its age, last failure
// and why) that fits the window; long failure texts wrap in their cell.
void ShowConnectionWindow(QWidget* parent, const QString& status, const std::vector<ConnectionRow>& rows) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("frmConnection"));
  dialog.setWindowTitle(QStringLiteral("Connection"));
  auto* summary = new QLabel(status, &dialog);
  summary->setObjectName(QStringLiteral("lblConnectionStatus"));
  summary->setWordWrap(true);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* table = new QTableWidget(static_cast<int>(rows.size()), 5, &dialog);
  table->setObjectName(QStringLiteral("tblConnection"));
  table->setHorizontalHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Source"),
                                    QStringLiteral("Last good read"), QStringLiteral("Age"),
                                    QStringLiteral("Last failure")});
  table->verticalHeader()->setVisible(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setWordWrap(true);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const ConnectionRow& row = rows[static_cast<size_t>(r)];
    const std::string cells[] = {row.kind, row.source, row.lastGood, row.age, row.lastFailure};
    for (int c = 0; c < 5; ++c) table->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
  }
  QHeaderView* header = table->horizontalHeader();
  for (int c = 0; c < 4; ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(4, QHeaderView::Stretch);
  table->resizeRowsToContents();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(summary);
  layout->addWidget(table);
  layout->addWidget(buttons);
  dialog.resize(720, 360);
  dialog.exec();
}

