// Load and FillList of a base of 10,000 problems, against a bare expat parse of the file.
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/QuietUi.h"
#include "base/Codec.h"
#include "problem/ProblemBase.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class CountingList : public korvane::ListControl {
 public:
  void Clear() override { count = 0; }
  void AddLine(const korvane::Text& line) override { count += int(!line.empty()); }
  void Select(int) override {}
  int Count() const override { return count; }
  int count = 0;
};

template <typename F>
double BestMs(int rounds, F&& f) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  fs::path root = fs::temp_directory_path() / "korvane-base-bench";
  fs::create_directories(root / "Problems");
  korvane::SetupPaths paths(root.native());
  {
    std::ofstream out(paths.ProblemBaseFile, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<!-- Problem exchange format 0.1 -->\r\n"
        << "<ProblemBase maxProblNumber=\"10000\">\r\n";
    for (int i = 1; i <= 10000; ++i)
      out << "<Problem Id=\"" << (i < 1000 ? "0" : "") << (i < 100 ? "0" : "") << (i < 10 ? "0" : "") << i
          << "\" GId=\"gid-" << i << "\" Name=\"\xCF\xF0\xEE\xE1\xEB\xE5\xEC\xE0 " << i << "\" TestCount=\"20\"/>\r\n";
    out << "</ProblemBase>\r\n";
  }
  std::stringstream whole;
  whole << std::ifstream(paths.ProblemBaseFile, std::ios::binary).rdbuf();
  const std::string text = whole.str();
  korvane::QuietUi ui;
  const int rounds = 20;
  int elements = 0;
  double bare = BestMs(rounds, [&] {
    elements = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUnknownEncodingHandler(parser, korvane::UnknownEncodingHandler, nullptr);
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, [](void* d, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(d); });
    XML_Parse(parser, text.data(), int(text.size()), 1);
    XML_ParserFree(parser);
  });
  CountingList list;
  double load = BestMs(rounds, [&] {
    korvane::ProblemBase base(paths, ui);
    base.Load();
    base.FillList(list);
  });
  std::printf("10,000 entries (%zu bytes), best of %d\n", text.size(), rounds);
  std::printf("bare expat parse : %7.2f ms, %d elements\n", bare, elements);
  std::printf("Load + FillList  : %7.2f ms (%.2fx), %d lines\n", load, load / bare, list.Count());
  fs::remove_all(root);
}
