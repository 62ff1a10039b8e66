#include <iostream>

#include "app/cli/CommandWords.h"
#include "app/gui/Korvane.h"

int main(int argc, char** argv) {
  if (argc > 1) return korvane::RunCommandWord(argc, argv, std::cout, std::cerr);
  return korvane::RunDesktop(argc, argv);
}
