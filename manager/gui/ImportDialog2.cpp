#include "manager/gui/ImportDialog2.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/gui/QtText.h"
#include "manager/ImportWizard.h"
#include "manager/gui/PageRows.h"

namespace korvane {

ImportDialog2::ImportDialog2(Ui& ui) {
  setWindowTitle("Import problem - step 2");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  testCount_ = AddRow(grid, row++, "Test count", RowKind::Digits, ui, this);
  inputFiles_ = AddRow(grid, row++, "Input files", RowKind::Browse, ui, this);
  answerFiles_ = AddRow(grid, row++, "Answer files", RowKind::Browse, ui, this);
  checkerSrc_ = AddRow(grid, row++, "Checker src", RowKind::Browse, ui, this);
  checkerExe_ = AddRow(grid, row++, "Checker exe", RowKind::Browse, ui, this);
  checkerExe_->setToolTip("Any checker program: one that writes result.xml for \"-xml\", "
                          "or one built on testlib.h, which works as it is");
  solution_ = AddRow(grid, row++, "Solution", RowKind::Browse, ui, this);
  points_ = AddRow(grid, row++, "Points", RowKind::Text, ui, this);
  bonus_ = new QLineEdit(this);
  bonus_->setObjectName("Bonus points");
  bonus_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), bonus_));
  bonus_->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
  maxPoints_ = new QLineEdit(this);
  maxPoints_->setObjectName("Max points:");
  maxPoints_->setReadOnly(true);
  auto* bonusRow = new QHBoxLayout;
  bonusRow->addWidget(bonus_);
  bonusRow->addWidget(new QLabel("Max points:", this));
  bonusRow->addWidget(maxPoints_, 1);
  grid->addWidget(new QLabel("Bonus points", this), row, 0);
  grid->addLayout(bonusRow, row, 1);
  layout->addLayout(grid);
  AddPageButtons(layout, "Next step", "Cancel", false, this);
  // textEdited fires on the user's edits only, never on the page's own writing.
  connect(testCount_, &QLineEdit::textEdited, this, &ImportDialog2::OnTestCountEdited);
  connect(points_, &QLineEdit::textEdited, this, &ImportDialog2::OnPointsEdited);
  connect(bonus_, &QLineEdit::textEdited, this, &ImportDialog2::OnPointsEdited);
  setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

void ImportDialog2::SetValues(const ImportPage2& values) {
  state_ = values;
  PutFields();
}

void ImportDialog2::TakeValues(ImportPage2& values) {
  TakeFields();
  values = state_;
}

void ImportDialog2::TakeFields() {
  state_.TestCount = FromQString(testCount_->text());
  state_.InputFiles = FromQString(inputFiles_->text());
  state_.AnswerFiles = FromQString(answerFiles_->text());
  state_.CheckerSrc = FromQString(checkerSrc_->text());
  state_.CheckerExe = FromQString(checkerExe_->text());
  state_.Solution = FromQString(solution_->text());
  state_.Points = FromQString(points_->text());
  state_.BonusPoints = FromQString(bonus_->text());
  state_.MaxPoints = FromQString(maxPoints_->text());
}

void ImportDialog2::PutFields() {
  PutText(testCount_, ToQString(state_.TestCount));
  PutText(inputFiles_, ToQString(state_.InputFiles));
  PutText(answerFiles_, ToQString(state_.AnswerFiles));
  PutText(checkerSrc_, ToQString(state_.CheckerSrc));
  PutText(checkerExe_, ToQString(state_.CheckerExe));
  PutText(solution_, ToQString(state_.Solution));
  PutText(points_, ToQString(state_.Points));
  PutText(bonus_, ToQString(state_.BonusPoints));
  PutText(maxPoints_, ToQString(state_.MaxPoints));
}

void ImportDialog2::OnTestCountEdited() {
  TakeFields();
  PadPointsLine(state_);
  PutFields();
}

void ImportDialog2::OnPointsEdited() {
  TakeFields();
  UpdateMaxPoints(state_);
  PutFields();
}

}  // namespace korvane
