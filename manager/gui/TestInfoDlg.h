#pragma once

#include <QDialog>

#include "base/Ui.h"
#include "manager/ImportWizard.h"
#include "manager/gui/FieldBindings.h"

class QLabel;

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
  FieldBindings<TestPageValues> fields_;
};

}  // namespace korvane
