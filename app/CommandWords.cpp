#include "app/CommandWords.h"

#include <string>
#include <vector>

#include "app/Install.h"
#include "app/SetupPaths.h"

namespace korvane {

namespace {

const char* kUsage =
    "Usage: korvane [COMMAND]\n"
    "A tester for programming-contest problems. Without a command it starts the desktop.\n"
    "\n"
    "Commands:\n"
    "  init DIR             make an installation in DIR and point the settings at it\n"
    "  list                 list the problems of the base\n"
    "  add FILE             add the problem that FILE (a Problem.xml) describes\n"
    "  remove ID            remove a problem (ID as shown, 0001, or its number, 1)\n"
    "  test --solution PATH --problem ID [--tests LIST] [--open]\n"
    "                       test a solution; LIST is \"all\" or a list such as 1,3-5\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "The settings file is $KORVANE_SETTINGS, else $XDG_CONFIG_HOME/Brelmont/Tester.1.0.conf.\n";

using Args = std::vector<std::string>;

int Init(const Args& args, std::ostream& err) {
  if (args.size() != 1) {
    err << "Usage: korvane init DIR\n";
    return kExitBadRequest;
  }
  return InitInstallation(args[0], err);
}

}  // namespace

int RunCommandWord(int argc, char** argv, std::ostream& out, std::ostream& err) {
  std::string word = argv[1];
  Args args(argv + 2, argv + argc);
  if (word == "--help" || word == "-h") {
    out << kUsage;
    return kExitOk;
  }
  if (word == "--version") {
    out << "korvane 1.0\n";
    return kExitOk;
  }
  if (word == "init") return Init(args, err);
  err << "korvane: unknown command \"" << word << "\" (see korvane --help)\n";
  return kExitBadRequest;
}

}  // namespace korvane
