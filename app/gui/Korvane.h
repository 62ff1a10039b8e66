#pragma once

#include <QApplication>

namespace korvane {

// The application object: the desktop program lives inside it.
class Korvane : public QApplication {
  Q_OBJECT
 public:
  Korvane(int& argc, char** argv);
};

// Starts the desktop: the application object first (a message box needs it), then the
// process-wide objects in their order, then the main window, shown modally.
int RunDesktop(int argc, char** argv);

}  // namespace korvane
