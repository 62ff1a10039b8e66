#include "manager/gui/TestInfoDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/gui/QtText.h"
#include "manager/gui/PageRows.h"

namespace korvane {

TestInfoDlg::TestInfoDlg(Ui& ui) {
  setWindowTitle("Test info");
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(this);
  label_->setObjectName("TestLabel");
  label_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(label_);
  auto* grid = new QGridLayout;
  input_ = AddRow(grid, 0, "Input", RowKind::Browse, ui, this);
  answer_ = AddRow(grid, 1, "Answer", RowKind::Browse, ui, this);
  points_ = AddRow(grid, 2, "Points", RowKind::Digits, ui, this);
  points_->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
  comment_ = AddRow(grid, 3, "Comments", RowKind::Text, ui, this);
  layout->addLayout(grid);
  AddPageButtons(layout, "Next >", "Finish", true, this);
  setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

void TestInfoDlg::SetValues(const TestPageValues& v) {
  label_->setText(ToQString(v.Label));
  input_->setText(ToQString(v.Input));
  answer_->setText(ToQString(v.Answer));
  points_->setText(ToQString(v.Points));
  comment_->setText(ToQString(v.Comment));
}

void TestInfoDlg::TakeValues(TestPageValues& v) const {
  v.Label = FromQString(label_->text());
  v.Input = FromQString(input_->text());
  v.Answer = FromQString(answer_->text());
  v.Points = FromQString(points_->text());
  v.Comment = FromQString(comment_->text());
}

}  // namespace korvane
