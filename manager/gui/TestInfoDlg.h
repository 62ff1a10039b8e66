#pragma once

#include <QDialog>

#include "base/Ui.h"
#include "manager/ImportWizard.h"

class QLabel;
class QLineEdit;

namespace korvane {

// "Test info": one test's files, points and comment; one page serves a whole pass.
class TestInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TestInfoDlg(Ui& ui);
  void SetValues(const TestPageValues& values);
  void TakeValues(TestPageValues& values) const;

 private:
  QLabel* label_;
  QLineEdit *input_, *answer_, *points_, *comment_;
};

}  // namespace korvane
