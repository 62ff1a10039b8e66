#include "manager/gui/WizardDialogs.h"

#include "manager/gui/ImportDialog2.h"
#include "manager/gui/ImportDlg1.h"
#include "manager/gui/TestInfoDlg.h"

namespace korvane {

namespace {

// Shows a page with the values; they take its fields only when it is accepted.
template <typename Page, typename Values>
bool ShowPage(Page& page, Values& values) {
  page.SetValues(values);
  if (page.exec() != QDialog::Accepted) return false;
  page.TakeValues(values);
  return true;
}

}  // namespace

WizardDialogs::WizardDialogs(Ui& ui) : ui_(ui) {}
WizardDialogs::~WizardDialogs() = default;

bool WizardDialogs::ShowPage1(ImportPage1& values) {
  ImportDlg1 page(ui_);
  return ShowPage(page, values);
}

bool WizardDialogs::ShowPage2(ImportPage2& values) {
  ImportDialog2 page(ui_);
  return ShowPage(page, values);
}

void WizardDialogs::BeginTestPages() { testPage_ = std::make_unique<TestInfoDlg>(ui_); }
void WizardDialogs::EndTestPages() { testPage_.reset(); }

bool WizardDialogs::ShowTestPage(TestPageValues& values) {
  if (!testPage_) BeginTestPages();
  return ShowPage(*testPage_, values);
}

}  // namespace korvane
