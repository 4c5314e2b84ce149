// SPDX-License-Identifier: GPL-3.0-or-later
// zark-stats as a user runs it: the real binary, its table, stderr and exit status.

#include "check_text.h"
#include "tool_paths.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zark {
namespace {

using testing::Day;
using testing::File;
using testing::kJan1;
using testing::Outcome;

// Runs zark-stats by default; zark-export and zark-check can be passed as `program`.
class ZarkStats : public testing::ToolTest {
protected:
  Outcome Run(const std::string& arguments, const std::string& program = ZARK_STATS) {
    return RunTool(program, arguments);
  }

  /// 2001 and 2002, Q varying through the year, C rising with Q, the load of every fifth day
  /// missing.
  static std::string TwoYears() {
    std::vector<std::string> lines;
    // The indexes 0 to 729 cover 730 days from 2001-01-01, and 2001 and 2002 together have 730
    // days. Q stays between 1 and about 9.06.
    for (long k = 0; k < 730; ++k) {
      const double q = 5 + 4 * std::sin(0.05 * static_cast<double>(k)) + 0.01 * (k % 7);
      const double c = 30 * std::pow(q, 0.8) * (1 + 0.1 * std::cos(1.3 * static_cast<double>(k)));
      // Load in t/d is 0.0864 × Q (m³/s) × C (mg/l), since 1 g/s is 86.4 kg a day. Every fifth
      // day, k = 0, 5, 10 and so on, it is written as -99.
      lines.push_back(Day(kJan1 + k, std::to_string(q), std::to_string(c),
                          k % 5 == 0 ? "-99" : std::to_string(0.0864 * q * c)));
    }
    return File(lines);
  }

  /// The cells of column `name` of a CSV table, one per row.
  static std::vector<std::string> Column(const std::string& csv, const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::size_t from = 0;
    // Splits the text at CRLF and each line at every comma, with no quoting. Row 0 is the header.
    while (from < csv.size()) {
      const std::size_t end = csv.find("\r\n", from);
      const std::string line = csv.substr(from, end - from);
      std::vector<std::string> cells;
      std::size_t at = 0;
      for (;;) {
        const std::size_t comma = line.find(',', at);
        // When no comma is left, substr takes the rest of the line, so the last cell is pushed
        // before the loop ends.
        cells.push_back(line.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      rows.push_back(cells);
      from = end + 2;
    }
    std::vector<std::string> column;
    const auto& header = rows.at(0);
    // A name not in the header gives header.size(), and at() then throws, failing the test instead
    // of reading out of range.
    const auto index = std::find(header.begin(), header.end(), name) - header.begin();
    for (std::size_t r = 1; r < rows.size(); ++r) column.push_back(rows[r].at(index));
    return column;
  }
};

TEST_F(ZarkStats, OneRowPerStationOrPerYear) {
  Write("a.txt", TwoYears());
  const Outcome station = Run("--format csv a.txt");
  EXPECT_EQ(station.status, 0);
  EXPECT_EQ(station.err, "");
  EXPECT_EQ(station.out.substr(0, station.out.find("\r\n")),
            "file,station_id,name,area_km2,first_date,last_date,days_q,years_complete,q_mean_m3s,"
            "q5_m3s,q10_m3s,q50_m3s,q90_m3s,q95_m3s,mam1_m3s,mam7_m3s,mam30_m3s,"
            "q_max_annual_mean_m3s,bfi_ih,bfi_lh,rating_n,rating_a,rating_b,rating_r2,rating_s2,"
            "rating_se_b,smearing_duan,load_mvue_t_d,load_mvue_se_t_d,load_amle_t_d,"
            "load_amle_se_t_d,load_duan_t_d,load_observed_t_d,load_filled_t_d,load_estimated_pct,"
            "annual_load_t,ssy_t_km2_a,load_top1pct_pct,load_top10pct_pct,days_half_load_pct,"
            "effective_q_m3s");
  EXPECT_EQ(Column(station.out, "file"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Column(station.out, "station_id"), std::vector<std::string>{"GAUGE7"});
  EXPECT_EQ(Column(station.out, "first_date"), std::vector<std::string>{"2001-01-01"});
  // Both calendar years have every day, so both are complete.
  EXPECT_EQ(Column(station.out, "years_complete"), std::vector<std::string>{"2"});
  // Every day has both Q and C, so the rating fit uses all 730 days.
  EXPECT_EQ(Column(station.out, "rating_n"), std::vector<std::string>{"730"});
  // The area of 100 square miles in km², unrounded.
  EXPECT_EQ(Column(station.out, "area_km2"), std::vector<std::string>{"258.984649"});

  // Years start on the first of October and take the number of the calendar year they end in. That
  // gives 2001-01-01 to 2001-09-30 = 273 days as 2001, a full 365-day year as 2002, and October to
  // December 2002 = 92 days as 2003. Only 2002 is complete.
  const Outcome years = Run("--format csv --per-year --year-start 10 a.txt");
  EXPECT_EQ(years.status, 0);
  EXPECT_EQ(Column(years.out, "year"), (std::vector<std::string>{"2001", "2002", "2003"}));
  EXPECT_EQ(Column(years.out, "days"), (std::vector<std::string>{"273", "365", "92"}));
  EXPECT_EQ(Column(years.out, "complete"), (std::vector<std::string>{"0", "1", "0"}));

  // A period inside one year gives one row, which starts at --from and has the 31 March days.
  const Outcome period = Run("--format csv --per-year --from 2002-03-01 --to 2002-03-31 a.txt");
  EXPECT_EQ(Column(period.out, "first_date"), std::vector<std::string>{"2002-03-01"});
  EXPECT_EQ(Column(period.out, "days"), std::vector<std::string>{"31"});

  // The same table for any number of jobs, and as text with the same cells.
  Write("b.txt", File({Day(kJan1, "3"), Day(kJan1 + 1, "4")}));
  // Listing a.txt twice and changing the job count must not change the table or its row order.
  EXPECT_EQ(Run("--format csv --jobs 1 a.txt b.txt a.txt").out,
            Run("--format csv --jobs 2 a.txt b.txt a.txt").out);
  const Outcome text = Run("b.txt");
  EXPECT_NE(text.out.find("b.txt  GAUGE7"), std::string::npos) << text.out;
}

TEST_F(ZarkStats, FailingFilesAndExitStatuses) {
  Write("a.txt", TwoYears());
  Write("bad.txt", File({"GAUGE7 2001 1 1 5 5 0 5"}));  // no space at the end
  const Outcome stopped = Run("--format csv -o t.csv a.txt bad.txt");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.err, "bad.txt:10: data line does not end with a space\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "t.csv"));  // nothing half written

  const Outcome kept = Run("--format csv --keep-going -o t.csv bad.txt a.txt");
  EXPECT_EQ(kept.status, 1);
  // With --keep-going the failure is still reported and gives status 1, but the good file's row is
  // written.
  EXPECT_EQ(kept.err, "bad.txt:10: data line does not end with a space\n");
  EXPECT_EQ(Column(Read(dir / "t.csv"), "file"), std::vector<std::string>{"a.txt"});

  // Each case is one run and the status it must exit with: 0 for --help, 2 for a usage error such
  // as no file, an impossible or unpadded date, a reversed period, or a value out of its range.
  const std::pair<const char*, int> cases[] = {
      {"--help", 0},
      {"", 2},
      {"--from 2001-02-30 a.txt", 2},
      {"--from 2001-1-1 a.txt", 2},
      {"--from 2002-01-01 --to 2001-12-31 a.txt", 2},
      {"--year-start 13 a.txt", 2},
      {"--min-complete 101 a.txt", 2},
      {"--bfi-alpha 1.5 a.txt", 2},
      {"--format xml a.txt", 2},
  };
  for (const auto& [arguments, status] : cases) {
    EXPECT_EQ(Run(arguments).status, status) << arguments;
  }
  const Outcome version = Run("--version");
  EXPECT_EQ(version.out, std::string("zark-stats ") + ZARK_VERSION + "\n");
}

TEST_F(ZarkStats, NeverWritesOverAStationFileAndLeavesItsTablesOutOfADirectory) {
  std::filesystem::create_directory(dir / "d");
  Write("d/a.txt", TwoYears());
  const std::string before = Read(dir / "d/a.txt");
  // The same station file spelled three ways, one of them through a directory d/x that does not
  // exist. Each run must end with status 1 and leave the file unchanged.
  for (const char* result : {"d/a.txt", "d/x/../a.txt", "d/./a.txt"}) {
    const Outcome outcome = Run(std::string("-o ") + result + " d");
    EXPECT_EQ(outcome.status, 1) << result;
    EXPECT_EQ(Read(dir / "d/a.txt"), before) << result;
  }
  for (const char* format : {"csv", "text"}) {
    for (const char* perYear : {"", "--per-year"}) {
      // Each pairing of format and --per-year writes d/stats. The next verbose run over d must
      // recognise it as a statistics table, leave it out and still succeed.
      ASSERT_EQ(Run(std::string("--format ") + format + " " + perYear + " -o d/stats d").status, 0);
      const Outcome again = Run(std::string("-v --format csv -o - d"));
      EXPECT_EQ(again.status, 0) << format << perYear;
      EXPECT_EQ(again.err, "d/stats: left out: a statistics table\n");
    }
  }
}

}  // namespace
}  // namespace zark
