#include "manager/gui/ImportDlg1.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "base/gui/QtText.h"
#include "manager/gui/PageRows.h"

namespace korvane {

ImportDlg1::ImportDlg1(Ui& ui) {
  setWindowTitle("Import problem - step 1");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  name_ = AddRow(grid, row++, "Name", RowKind::Text, ui, this);
  globalId_ = AddRow(grid, row++, "Global ID", RowKind::Text, ui, this);
  description_ = AddRow(grid, row++, "Description", RowKind::Browse, ui, this);
  comment_ = AddRow(grid, row++, "Comment", RowKind::Text, ui, this);
  comment2_ = AddRow(grid, row++, "Comment-2", RowKind::Browse, ui, this);
  timeLimit_ = AddRow(grid, row++, "Time limit", RowKind::Text, ui, this);
  memoryLimit_ = AddRow(grid, row++, "Memory limit", RowKind::Text, ui, this);
  inputFile_ = AddRow(grid, row++, "Input file", RowKind::Text, ui, this);
  outputFile_ = AddRow(grid, row++, "Output file", RowKind::Text, ui, this);
  layout->addLayout(grid);
  AddPageButtons(layout, "Next step", "Cancel", false, this);
  setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

void ImportDlg1::SetValues(const ImportPage1& v) {
  name_->setText(ToQString(v.Name));
  globalId_->setText(ToQString(v.GlobalId));
  description_->setText(ToQString(v.Description));
  comment_->setText(ToQString(v.Comment));
  comment2_->setText(ToQString(v.Comment2));
  timeLimit_->setText(ToQString(v.TimeLimit));
  memoryLimit_->setText(ToQString(v.MemoryLimit));
  inputFile_->setText(ToQString(v.InputFile));
  outputFile_->setText(ToQString(v.OutputFile));
}

void ImportDlg1::TakeValues(ImportPage1& v) const {
  v.Name = FromQString(name_->text());
  v.GlobalId = FromQString(globalId_->text());
  v.Description = FromQString(description_->text());
  v.Comment = FromQString(comment_->text());
  v.Comment2 = FromQString(comment2_->text());
  v.TimeLimit = FromQString(timeLimit_->text());
  v.MemoryLimit = FromQString(memoryLimit_->text());
  v.InputFile = FromQString(inputFile_->text());
  v.OutputFile = FromQString(outputFile_->text());
}

}  // namespace korvane
