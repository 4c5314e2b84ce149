// SPDX-License-Identifier: GPL-3.0-or-later
// zark-make-stations as a user runs it: what it writes, and how it fails.

#include "test_support.h"
#include "tool_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace zark {
namespace {

class MakeStations : public testing::TempDirTest {
protected:
  /// Runs the tool in the test directory; gives its exit status, and its stderr in `err`.
  int Run(const std::string& arguments, const std::string& prefix = "") {
    const std::string command = "cd '" + dir.string() + "' && " + prefix + "'" +
                                ZARK_MAKE_STATIONS + "' " + arguments + " 2>stderr.txt";
    const int status = std::system(command.c_str());
    err = Read(dir / "stderr.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string err;
};

TEST_F(MakeStations, WritesTheSameFilesForTheSameSeed) {
  ASSERT_EQ(Run("-o one -n 2 --min-years 1 --max-years 2 --seed 5"), 0);
  ASSERT_EQ(Run("-o two -n 2 --min-years 1 --max-years 2 --seed 5"), 0);
  for (const char* name : {"station_00001.txt", "station_00002.txt"}) {
    EXPECT_EQ(Read(dir / "one" / name), Read(dir / "two" / name));
    EXPECT_GT(Read(dir / "one" / name).size(), 365u * 20);
  }
}

TEST_F(MakeStations, ShortNumbersHaveNoTrailingZerosAndAtMostThreeDecimals) {
  ASSERT_EQ(Run("-o short -n 1 --min-years 2 --max-years 2 --missing 30 --short-numbers"), 0);
  std::istringstream lines(Read(dir / "short" / "station_00001.txt"));
  std::string line;
  long values = 0;
  long missing = 0;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 9) continue;
    std::istringstream fields(line);
    std::vector<std::string> field(8);
    for (auto& f : field) fields >> f;
    for (int at : {4, 5, 7}) {  // Q, C, L
      const std::string& value = field[static_cast<std::size_t>(at)];
      ++values;
      missing += value == "-99";
      const auto point = value.find('.');
      if (point == std::string::npos) continue;
      EXPECT_LE(value.size() - point - 1, 3u) << value;
      EXPECT_NE(value.back(), '0') << value;
    }
  }
  EXPECT_GE(values, 3 * 730);  // two years, one of them maybe a leap year
  EXPECT_GT(missing, values / 10);  // about 30 % of C and L
}

TEST_F(MakeStations, AWriteErrorIsReportedNeverAShortFile) {
  Write("file", "not a directory");
  EXPECT_EQ(Run("-o file -n 1"), 1);
  EXPECT_EQ(err, "file: cannot create directory: Not a directory\n");
  EXPECT_EQ(Read(dir / "file"), "not a directory");

  // A full disk, here a limit on the size of a file (with the signal it sends ignored).
  EXPECT_EQ(Run("-o full -n 2 --min-years 5 --max-years 5", "trap '' XFSZ; ulimit -f 8; "), 1);
  EXPECT_EQ(err, "full/station_00001.txt: cannot write result file: File too large\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "full"));
}

TEST_F(MakeStations, AbsurdArgumentsAreUsageErrors) {
  for (const char* arguments :
       {"-o x --min-years 5 --max-years 4", "-o x --max-years 100000", "-o x --min-years -1",
        "-o x -n -3", "-o x --missing 101", "-o x --worst-order 99999999999", "-n 1"}) {
    EXPECT_EQ(Run(arguments), 2) << arguments;
    EXPECT_NE(err, "") << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

}  // namespace
}  // namespace zark
