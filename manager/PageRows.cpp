#include "manager/PageRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/QtText.h"

namespace korvane {

QLineEdit* AddRow(QGridLayout* grid, int row, const char* label, RowKind kind, Ui& ui, QWidget* page) {
  auto* field = new QLineEdit(page);
  field->setObjectName(label);
  grid->addWidget(new QLabel(label, page), row, 0);
  grid->addWidget(field, row, 1);
  if (kind == RowKind::Digits)
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
  if (kind == RowKind::Browse) {
    auto* browse = new QPushButton("Browse", page);
    browse->setObjectName(QString(label) + " Browse");
    browse->setAutoDefault(false);
    grid->addWidget(browse, row, 2);
    QObject::connect(browse, &QPushButton::clicked, field, [field, &ui] {
      if (auto path = ui.Browse()) field->setText(PathToQString(*path));
    });
  }
  return field;
}

void PutText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

}  // namespace korvane
