#include "testing/TestByTest.h"

#include <gtest/gtest.h>

#include "tests/Installation.h"

namespace korvane {
namespace {

using test::Installation;

std::vector<int> Selected(const TestByTest& run) {
  std::vector<int> tests;
  for (int k = 0; k <= kMaxTests; ++k)
    if (run.Results[k].Selected) tests.push_back(k);
  return tests;
}

TEST(TestByTest, ConstructionEmptiesTheReportDirectory) {
  Installation inst;
  test::WriteFile(inst.paths.ReportDir / "old.html", "x");
  std::filesystem::create_directory(inst.paths.ReportDir / "keep");
  TestByTest run(inst.paths, inst.ui);
  EXPECT_FALSE(std::filesystem::exists(inst.paths.ReportDir / "old.html"));
  EXPECT_TRUE(std::filesystem::exists(inst.paths.ReportDir / "keep"));
  EXPECT_EQ(run.Results[1].Verdict, "Not tested");
  EXPECT_EQ(run.RunProblem, nullptr);
}

TEST(TestByTest, SelectListReadsEveryKindOfList) {
  Installation inst;
  Problem p;
  p.TestCount = 10;
  struct Case {
    const char* list;
    std::vector<int> tests;
  } cases[] = {
      {"1,3-5", {1, 3, 4, 5}},
      {"7-", {7, 8, 9, 10}},
      {"-3", {1, 2, 3}},
      {"-", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {" 2 , 4 ", {2, 4}},
      {"0", {}},
      {"", {}},
      {"abc", {}},
      {"12", {}},
      {"8-12", {8, 9, 10}},
      {"5-3", {}},
      {"0-2", {1, 2}},
      {"3-0", {3, 4, 5, 6, 7, 8, 9, 10}},
      {"2-4-6", {4, 5, 6}},
      {"1;2", {}},
      {"1.2", {}},
      {"99999999999999999999", {}},
      {"99999999999999999999-", {}},
  };
  TestByTest run(inst.paths, inst.ui);
  run.SetRunProblem(p);
  for (const Case& c : cases) {
    run.ClearSelection();
    run.SelectList(c.list);
    EXPECT_EQ(Selected(run), c.tests) << "|" << c.list << "|";
  }
}

TEST(TestByTest, SelectAllAndSelectTest) {
  Installation inst;
  Problem p;
  p.TestCount = 3;
  TestByTest run(inst.paths, inst.ui);
  run.SetRunProblem(p);
  run.SelectAll();
  EXPECT_EQ(Selected(run), (std::vector<int>{1, 2, 3}));
  run.ClearSelection();
  run.SelectTest(0);
  EXPECT_EQ(Selected(run), (std::vector<int>{0}));
}

TEST(TestByTest, TheRunKeepsItsOwnCopyOfTheProblem) {
  Installation inst;
  Problem current;
  current.Name = "first";
  TestByTest run(inst.paths, inst.ui);
  run.SetRunProblem(current);
  current.Name = "loaded later";
  EXPECT_EQ(run.RunProblem->Name, "first");
}

}  // namespace
}  // namespace korvane
