#pragma once
// The rows the wizard's pages are made of: a label, a field, and a "Browse" button
// where the page has one.

#include <QLineEdit>

#include "app/Ui.h"

class QGridLayout;

namespace korvane {

enum class RowKind { Text, Digits, Browse };

QLineEdit* AddRow(QGridLayout* grid, int row, const char* label, RowKind kind, Ui& ui, QWidget* page);

// Writes a value into a field only when it differs, so the user's cursor stays put.
void PutText(QLineEdit* field, const QString& text);

}  // namespace korvane
