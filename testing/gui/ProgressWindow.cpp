#include "testing/gui/ProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/gui/QtText.h"

namespace korvane {

void PaintNow() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

class ProgressWindow::Bar : public ProgressBar {
 public:
  explicit Bar(QProgressBar* bar) : bar_(bar) {}
  void SetRange(int low, int high) override {
    bar_->setRange(low, std::max(low, high));
    PaintNow();
  }
  void SetPosition(int position) override {
    bar_->setValue(position);
    PaintNow();
  }

 private:
  QProgressBar* bar_;
};

ProgressWindow::ProgressWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  setWindowTitle("Testing progress");
  setObjectName("TestingProgress");
  auto* layout = new QVBoxLayout(this);
  auto label = [&](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    layout->addWidget(l);
    return l;
  };
  auto bar = [&](const char* name) {
    auto* b = new QProgressBar(this);
    b->setObjectName(name);
    b->setTextVisible(false);
    layout->addWidget(b);
    return b;
  };
  testLine_ = label("TestLine");
  testsBar_ = std::make_unique<Bar>(bar("TestsBar"));
  stepLine_ = label("StepLine");
  caption_ = label("RunningTimeCaption");
  timeBar_ = std::make_unique<Bar>(bar("RunningTimeBar"));
  lastResult_ = label("LastResultLine");
  sandbox_ = label("SandboxLine");
  sandbox_->setWordWrap(true);
  sandbox_->hide();
  auto* cancel = new QPushButton("Cancel", this);
  // Cancel only hides the window; nothing looks at it, so a run goes on.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  setMinimumWidth(fontMetrics().averageCharWidth() * 46);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::Create() { ensurePolished(); }

void ProgressWindow::ShowLabels(const Text& testLine, const Text& stepLine, const Text& lastResultLine,
                                const Text& runningTimeCaption) {
  testLine_->setText(ToQString(testLine));
  stepLine_->setText(ToQString(stepLine));
  lastResult_->setText(ToQString(lastResultLine));
  caption_->setText(ToQString(runningTimeCaption));
  PaintNow();
}

void ProgressWindow::ShowSandboxNote(const Text& note) {
  sandbox_->setText(ToQString(note));
  sandbox_->setVisible(!note.empty());
  PaintNow();
}

ProgressBar& ProgressWindow::TestsBar() { return *testsBar_; }
ProgressBar& ProgressWindow::RunningTimeBar() { return *timeBar_; }

void ProgressWindow::SetVisible(bool shown) {
  setVisible(shown);
  if (shown) raise();
  PaintNow();
}

QString ProgressWindow::TestText() const { return testLine_->text(); }
QString ProgressWindow::StepText() const { return stepLine_->text(); }
QString ProgressWindow::LastResultText() const { return lastResult_->text(); }
QString ProgressWindow::CaptionText() const { return caption_->text(); }

}  // namespace korvane
