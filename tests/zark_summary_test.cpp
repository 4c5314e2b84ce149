// zark-summary as a user runs it: the real binary, its result file, stderr and exit status.

#include "calculation_run.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <locale>

namespace zark {
namespace {

using testing::ExampleStation;
using testing::kExampleRow;
using testing::StationHeader;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ZarkSummary : public testing::TempDirTest {
protected:
  /// Runs the tool in the test directory with `arguments` (shell words).
  Outcome Run(const std::string& arguments, const std::string& environment = "LC_ALL=C") {
    const std::string command = "cd '" + dir.string() + "' && env " + environment + " '" +
                                ZARK_SUMMARY + "' " + arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "stdout.txt"),
                    Read(dir / "stderr.txt")};
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return outcome;
  }

  static std::string RowFor(const std::string& fileName) {
    std::string row = kExampleRow;
    row.replace(row.find("test.txt"), 8, fileName);
    return row + "\r\n";
  }

  const std::string header = SummaryHeaderLine + "\r\n";
  const std::string brokenStation = StationHeader() + "1 2000 0 0 1 2 0 3\r\n";
};

TEST_F(ZarkSummary, WritesTheRowsOfTheGivenFilesInOrder) {
  Write("a.txt", ExampleStation());
  std::filesystem::create_directory(dir / "in");
  Write("in/b.txt", ExampleStation());
  const Outcome outcome = Run("-o out.sed in/b.txt a.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("b.txt") + RowFor("a.txt"));

  // Without -o the result is zark.sed in the current directory.
  EXPECT_EQ(Run("a.txt").status, 0);
  EXPECT_EQ(Read(dir / "zark.sed"), header + RowFor("a.txt"));
}

TEST_F(ZarkSummary, ADirectoryStandsForItsFilesInNameOrder) {
  std::filesystem::create_directories(dir / "in" / "nested");
  Write("in/b.txt", ExampleStation());
  Write("in/A.txt", ExampleStation());
  Write("in/nested/c.txt", ExampleStation());
  Write("z.txt", ExampleStation());
  const Outcome outcome = Run("-o out.sed --verbose in z.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "in/A.txt\nin/b.txt\nz.txt\n");
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("A.txt") + RowFor("b.txt") + RowFor("z.txt"));

  // The result of an earlier run inside the directory is left out of it; named, it is refused.
  ASSERT_EQ(Run("-o in/zark.sed in").status, 0);
  ASSERT_EQ(Run("-o in/zark.sed in").status, 0);
  EXPECT_EQ(Read(dir / "in" / "zark.sed"), header + RowFor("A.txt") + RowFor("b.txt"));
  EXPECT_EQ(Run("-o in/zark.sed in/zark.sed").err,
            "in/zark.sed: result file is one of the station files\n");
}

TEST_F(ZarkSummary, StopsAtTheFirstFailingFile) {
  Write("a.txt", ExampleStation());
  Write("bad.txt", brokenStation);
  Write("c.txt", ExampleStation());
  const Outcome outcome = Run("-o out.sed a.txt bad.txt c.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "bad.txt:10: data line does not end with a space\n");
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("a.txt"));
}

TEST_F(ZarkSummary, KeepGoingReportsEachFailureAndWritesTheOthers) {
  Write("a.txt", ExampleStation());
  Write("bad.txt", brokenStation);
  Write("c.txt", ExampleStation());
  const Outcome outcome = Run("-o out.sed --keep-going a.txt bad.txt missing.txt c.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "bad.txt:10: data line does not end with a space\n"
            "missing.txt: cannot open: No such file or directory\n");
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("a.txt") + RowFor("c.txt"));
}

TEST_F(ZarkSummary, ResultFileFailures) {
  Write("a.txt", ExampleStation());
  Outcome outcome = Run("-o a.txt a.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "a.txt: result file is one of the station files\n");
  EXPECT_EQ(Read(dir / "a.txt"), ExampleStation());

  outcome = Run("-o no/such/dir.sed a.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "no/such/dir.sed: cannot create result file: No such file or directory\n");

  outcome = Run("--keep-going -o /dev/full a.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "/dev/full: cannot write result file: No space left on device\n");
}

TEST_F(ZarkSummary, DecimalSeparator) {
  Write("a.txt", ExampleStation());
  ASSERT_EQ(Run("-o point.sed a.txt", "LC_ALL=C").status, 0);
  ASSERT_EQ(Run("-o comma.sed --decimal-separator , a.txt").status, 0);
  const std::string point = Read(dir / "point.sed");
  const std::string comma = Read(dir / "comma.sed");
  EXPECT_NE(point.find(";258.98;45.000000;"), std::string::npos);
  EXPECT_NE(comma.find(";258,98;45,000000;"), std::string::npos);

  // Without the option, the regional settings decide.
  bool german = true;
  try {
    std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    german = false;
  }
  if (!german) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  ASSERT_EQ(Run("-o regional.sed a.txt", "LC_ALL=de_DE.UTF-8").status, 0);
  EXPECT_EQ(Read(dir / "regional.sed"), comma);
  ASSERT_EQ(Run("-o numeric.sed a.txt", "-u LC_ALL LANG=C LC_NUMERIC=de_DE.UTF-8").status, 0);
  EXPECT_EQ(Read(dir / "numeric.sed"), comma);
}

TEST_F(ZarkSummary, AnyNumberOfJobsWritesTheSameFile) {
  const std::string make = std::string("'") + ZARK_MAKE_STATIONS + "' -o set -n 40 --min-years 1 " +
                           "--max-years 3 --seed 9 --broken-every 9";
  ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + make).c_str()), 0);
  for (const std::string keepGoing : {"", "--keep-going "}) {
    const Outcome one = Run("--jobs 1 " + keepGoing + "-o one.sed set");
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err, "");
    for (const char* jobs : {"2", "3", "8"}) {
      const Outcome many = Run(std::string("--jobs ") + jobs + " " + keepGoing + "-o many.sed set");
      EXPECT_EQ(many.status, one.status) << jobs;
      EXPECT_EQ(many.err, one.err) << jobs;
      EXPECT_EQ(Read(dir / "many.sed"), Read(dir / "one.sed")) << jobs << " " << keepGoing;
    }
  }
  // The first failing file is the ninth: eight rows before it, 36 of 40 with --keep-going.
  const std::string rows = Read(dir / "one.sed");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 36);
  EXPECT_EQ(Run("--jobs 0 set").status, 2);
}

TEST_F(ZarkSummary, UsageErrors) {
  Write("a.txt", ExampleStation());
  for (const char* arguments :
       {"", "--decimal-separator x a.txt", "--no-such-option a.txt", "-o"}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_NE(outcome.err, "") << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "zark.sed"));
  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
}

}  // namespace
}  // namespace zark
