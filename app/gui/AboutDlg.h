#pragma once

#include <QDialog>

namespace korvane {

// "About Korvane": the icon, the version line and one more line.
class AboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDlg(QWidget* parent = nullptr);
};

}  // namespace korvane
