// SPDX-License-Identifier: GPL-3.0-or-later
// zark-check as a user runs it: the real binary, its table, stderr and exit status.

#include "calculation_run.h"
#include "check_text.h"
#include "tool_paths.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

namespace zark {
namespace {

using testing::Day;
using testing::Days;
using testing::File;
using testing::kJan1;

using testing::Outcome;

// Header row of the whole-file table in CSV form, ending in CRLF; expected outputs are this plus
// one CRLF-ended row per accepted file, while the per-year table has its own header with a year
// column and no warnings column.
const std::string kCsvHeader =
    "file,station_id,first_date,last_date,days_in_period,days_q,days_c,days_l,complete_q_pct,"
    "complete_c_pct,complete_l_pct,longest_gap_days,gaps,warnings\r\n";

class ZarkCheck : public testing::ToolTest {
protected:
  /// Runs `program` (the tool by default) in the test directory with `arguments` (shell words).
  Outcome Run(const std::string& arguments, const std::string& program = ZARK_CHECK) {
    // Each call starts a new process, so options such as --strict never carry over from one run to
    // the next.
    return RunTool(program, arguments);
  }

  /// A year of 2001 with Q missing (-99) on 36 days, one in ten; with `hole`, the lines of
  /// 30 days in a row are left out, three of those days among them.
  static std::string YearWithMissingDischarge(bool hole) {
    // Index i is the day kJan1 + i; i % 10 == 5 holds for 5, 15, …, 355, which is 36 days, so Q is
    // valid on 329 of 365 days.
    std::vector<std::string> lines;
    for (long i = 0; i < 365; ++i) {
      // Indices 100 to 129 (2001-04-11 to 2001-05-10) get no line; the missing-Q days 105, 115 and
      // 125 go with them, so 33 of those lines remain.
      if (hole && i >= 100 && i < 130) continue;
      // The second argument of Day is the Q text; "-99" is the missing marker, not a negative
      // discharge.
      lines.push_back(Day(kJan1 + i, i % 10 == 5 ? "-99" : "10"));
    }
    return File(lines);
  }
};

TEST_F(ZarkCheck, EachPlantedFaultIsAWarningAtItsLine) {
  Write("planted.txt", testing::PlantedFaults());
  const Outcome outcome = Run("--format csv planted.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, testing::PlantedFaultWarnings("planted.txt"));
  // Read up to the empty line: 2001-01-01 to 2001-11-26, without the 30 days of the hole, the
  // day of the repeated date, and the day of the line with month 13; Q of the day of "12abc",
  // C of the day of -5 and L of the same day (-99) are no valid values.
  EXPECT_EQ(outcome.out, kCsvHeader +
                             "planted.txt,GAUGE7,2001-01-01,2001-11-26,330,297,297,297,90.0,90.0,"
                             "90.0,30,4,8\r\n");
  // With --strict, the same warnings alone turn exit status 0 into 1.
  EXPECT_EQ(Run("--strict planted.txt").status, 1);
}

TEST_F(ZarkCheck, ACleanYearGivesNoWarning) {
  Write("clean.txt", File(Days(kJan1, 365)));
  const Outcome outcome = Run("--strict clean.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  // Without --format the table is space-aligned text with LF line ends, unlike the CRLF of CSV.
  EXPECT_EQ(outcome.out,
            "file       station_id  first_date  last_date   days_in_period  days_q  days_c  "
            "days_l  complete_q_pct  complete_c_pct  complete_l_pct  longest_gap_days  gaps  "
            "warnings\n"
            "clean.txt  GAUGE7      2001-01-01  2001-12-31             365     365     365     "
            "365           100.0           100.0           100.0                 0     0         "
            "0\n");
}

TEST_F(ZarkCheck, CompletenessOfAYearWithMissingDischarge) {
  Write("a.txt", YearWithMissingDischarge(false));
  Write("b.txt", YearWithMissingDischarge(true));
  const Outcome outcome = Run("--format csv a.txt b.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            "b.txt:110: warning: 30 days missing between 2001-04-10 and 2001-05-11 [date-gap]\n");
  // Worked numbers: a has 329/365 = 90.1% and 36 one-day gaps; b has 365 − 30 − 33 = 302 days of Q
  // (82.7%), 335 of C and L (91.8%), and 33 one-day gaps plus the hole, 34 in all, the longest
  // being 30.
  EXPECT_EQ(outcome.out, kCsvHeader +
                             "a.txt,GAUGE7,2001-01-01,2001-12-31,365,329,365,365,90.1,100.0,"
                             "100.0,1,36,0\r\n"
                             "b.txt,GAUGE7,2001-01-01,2001-12-31,365,302,335,335,82.7,91.8,"
                             "91.8,30,34,1\r\n");
}

TEST_F(ZarkCheck, ByYear) {
  std::vector<std::string> lines = Days(DayNumber(2000, 12, 31), 3);
  // Replaces the second of the three days, 2001-01-01, with a missing Q, so only 2001 has a
  // one-day gap and 50.0% for Q.
  lines[1] = Day(kJan1, "-99");
  Write("a.txt", File(lines));
  const Outcome outcome = Run("--per-year --format csv a.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "file,station_id,year,first_date,last_date,days_in_period,days_q,days_c,days_l,"
            "complete_q_pct,complete_c_pct,complete_l_pct,longest_gap_days,gaps\r\n"
            "a.txt,GAUGE7,2000,2000-12-31,2000-12-31,1,1,1,1,100.0,100.0,100.0,0,0\r\n"
            "a.txt,GAUGE7,2001,2001-01-01,2001-01-02,2,1,2,2,50.0,100.0,100.0,1,1\r\n");
}

TEST_F(ZarkCheck, AFileTheSummaryRefusesIsAnErrorAndTheOthersAreChecked) {
  Write("a.txt", File(Days(kJan1, 2)));
  Write("bad.txt", testing::StationHeader() + "GAUGE7 2001 1 1 10 100 0 86.4\r\n");
  Write("short.txt", "too short\r\n");
  Write("c.txt", File({Day(kJan1, "x")}));
  // One job and three jobs must give byte-identical stderr and tables, in the order the files are
  // named, so parallel checking must not reorder output.
  for (const char* jobs : {"1", "3"}) {
    const Outcome outcome =
        Run(std::string("--format csv --jobs ") + jobs + " a.txt bad.txt none.txt short.txt c.txt");
    // Any file that cannot be opened or parsed makes the status 1 and gives it no row, yet the
    // files after it are still checked.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "bad.txt:10: error: data line does not end with a space\n"
              "none.txt: error: cannot open: No such file or directory\n"
              "short.txt: error: no station file, CSV, RDB or GRDC header\n"
              "c.txt:10: warning: Q text \"x\" has no digit, read as 0 [number-text]\n");
    // The "x" that is read as 0 still counts as no valid Q: c.txt has 0 days of Q and a one-day
    // gap.
    EXPECT_EQ(outcome.out, kCsvHeader +
                               "a.txt,GAUGE7,2001-01-01,2001-01-02,2,2,2,2,100.0,100.0,100.0,0,0,"
                               "0\r\n"
                               "c.txt,GAUGE7,2001-01-01,2001-01-01,1,0,1,1,0.0,100.0,100.0,1,1,"
                               "1\r\n");
  }
}

TEST_F(ZarkCheck, ExitStatuses) {
  Write("clean.txt", File(Days(kJan1, 3)));
  Write("warned.txt", File({Day(kJan1, "-1")}));
  Write("bad.txt", "bad\r\n");
  // 0 means success, 1 means a file error or a warning under --strict, and 2 means a usage error,
  // including no file given at all.
  const std::pair<const char*, int> cases[] = {
      {"clean.txt", 0},
      {"--strict clean.txt", 0},
      {"warned.txt", 0},
      {"--strict warned.txt", 1},
      {"clean.txt bad.txt", 1},
      {"--help", 0},
      {"", 2},
      {"--format xml clean.txt", 2},
      {"--jobs 0 clean.txt", 2},
      {"--decimal-separator ';' clean.txt", 2},
      {"--no-such-option clean.txt", 2},
  };
  for (const auto& [arguments, status] : cases)
    EXPECT_EQ(Run(arguments).status, status) << arguments;
}

TEST_F(ZarkCheck, TheTableGoesToStandardOutputOrToAFile) {
  Write("a.txt", File(Days(kJan1, 3)));
  const Outcome toOutput = Run("--format csv -o - a.txt");
  EXPECT_EQ(toOutput.status, 0);
  // "-o -" means standard output and gives the same bytes as giving no -o.
  EXPECT_EQ(Run("--format csv a.txt").out, toOutput.out);

  const Outcome toFile = Run("--format csv -o table.csv a.txt");
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(Read(dir / "table.csv"), toOutput.out);

  // Never over a station file.
  const Outcome over = Run("-o ./a.txt a.txt");
  // The check compares the file the path resolves to, not its spelling, so "./a.txt" is caught as
  // a.txt.
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err, "./a.txt: error: result file is one of the station files\n");
  EXPECT_EQ(Read(dir / "a.txt"), File(Days(kJan1, 3)));
  // Nor through a spelling that the system resolves to no file: a missing directory before
  // `..`, a file taken for a directory, a link whose target leads nowhere.
  std::filesystem::create_directory(dir / "d");
  // The link's relative target resolves from d, where no "nox" exists, so the link leads to no
  // file.
  std::filesystem::create_symlink("nox/../a.txt", dir / "d" / "res.csv");
  for (const char* result : {"x/../a.txt", "a.txt/../a.txt", "nox/../d/../a.txt", "d/res.csv"}) {
    const Outcome nowhere = Run(std::string("--format csv -o ") + result + " a.txt");
    EXPECT_EQ(nowhere.status, 1) << result;
    EXPECT_TRUE(
        nowhere.err.starts_with(std::string(result) + ": error: cannot create result file: "))
        << nowhere.err;
    // Each failed spelling must leave the station file unchanged.
    EXPECT_EQ(Read(dir / "a.txt"), File(Days(kJan1, 3))) << result;
  }
  // The dangling link must not be followed or replaced.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "d" / "res.csv"));
}

TEST_F(ZarkCheck, CsvQuotesAFieldWithACommaOrAQuote) {
  Write("a,\"b\".txt", File(Days(kJan1, 1), testing::StationHeader("R", "GAUGE7, \"upper\"")));
  const Outcome outcome = Run("--format csv 'a,\"b\".txt'");
  // Fields with a comma or a quote are enclosed in quotes, with each inner quote doubled.
  EXPECT_EQ(outcome.out,
            kCsvHeader +
                "\"a,\"\"b\"\".txt\",\"GAUGE7, \"\"upper\"\"\",2001-01-01,2001-01-01,1,1,1,1,"
                "100.0,100.0,100.0,0,0,1\r\n");
  // On stderr the identifier is quoted with backslash escapes instead.
  EXPECT_EQ(outcome.err,
            "a,\"b\".txt:10: warning: station number GAUGE7 differs from the header's identifier "
            "\"GAUGE7, \\\"upper\\\"\" [station-number]\n");
}

TEST_F(ZarkCheck, ADirectoryStandsForItsStationFiles) {
  std::filesystem::create_directories(dir / "in" / "nested");
  Write("in/b.txt", File(Days(kJan1, 2)));
  Write("in/A.txt", File(Days(kJan1, 1)));
  Write("in/nested/c.txt", File(Days(kJan1, 1)));
  Write("in/zark.sed", SummaryHeaderLine + "\r\n");
  const std::string rows =
      "in/A.txt,GAUGE7,2001-01-01,2001-01-01,1,1,1,1,100.0,100.0,100.0,0,0,0\r\n"
      "in/b.txt,GAUGE7,2001-01-01,2001-01-02,2,2,2,2,100.0,100.0,100.0,0,0,0\r\n";
  // Only files directly in the directory are read; nested/c.txt gives no row.
  Outcome outcome = Run("--format csv -o in/table.csv in");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Read(dir / "in" / "table.csv"), kCsvHeader + rows);

  // A table written there before is left out and replaced, in either format.
  outcome = Run("--verbose --format csv -o in/table.csv in");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            "in/table.csv: left out: a completeness table\n"
            "in/zark.sed: left out: a summary file\n");
  EXPECT_EQ(Read(dir / "in" / "table.csv"), kCsvHeader + rows);
  // This writes the text-format table over table.csv; the next run must leave that form out too.
  EXPECT_EQ(Run("-o in/table.csv in").status, 0);
  EXPECT_EQ(Run("--format csv in").out, kCsvHeader + rows);
}

TEST_F(ZarkCheck, GeneratedStationsGiveNoWarning) {
  // Three stations with 2 to 4 years each and 10 missing, all generated by the other tool, must
  // pass a strict check.
  ASSERT_EQ(Run("-o gen -n 3 --min-years 2 --max-years 4 --missing 10 --seed 9", ZARK_MAKE_STATIONS)
                .status,
            0);
  const Outcome outcome = Run("--strict gen");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
}

TEST_F(ZarkCheck, EveryToolTellsItsVersion) {
  for (const char* program : {ZARK_CHECK, ZARK_SUMMARY, ZARK_MAKE_STATIONS}) {
    const Outcome outcome = Run("--version", program);
    EXPECT_EQ(outcome.status, 0);
    const std::string name = std::filesystem::path(program).filename().string();
    // Each tool prints its file name, a space and the build version, and exits with 0.
    EXPECT_EQ(outcome.out, name + " " + ZARK_VERSION + "\n");
  }
}

}  // namespace
}  // namespace zark
