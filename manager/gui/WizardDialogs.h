#pragma once

#include <memory>

#include "base/Ui.h"
#include "manager/ImportWizard.h"

namespace korvane {

class TestInfoDlg;

// The wizard's pages as modal dialogs.
class WizardDialogs : public WizardPages {
 public:
  explicit WizardDialogs(Ui& ui);
  ~WizardDialogs() override;
  bool ShowPage1(ImportPage1& values) override;
  bool ShowPage2(ImportPage2& values) override;
  bool ShowTestPage(TestPageValues& values) override;
  void BeginTestPages() override;
  void EndTestPages() override;

 private:
  Ui& ui_;
  std::unique_ptr<TestInfoDlg> testPage_;
};

}  // namespace korvane
