// SPDX-License-Identifier: GPL-3.0-or-later
// zark-export as a user runs it, on one station written in each of the four formats; and
// zark-stats and zark-check on the same files.

#include "tool_paths.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace zark {
namespace {

using testing::Outcome;

const std::string kFormats = ZARK_FORMATS_DIR;
const std::string kCsvOptions =
    "--decimal-separator , --date-format DD.MM.YYYY --columns date=Datum,q=Abfluss "
    "--missing -999 --station-id 01234567";

class ZarkExport : public testing::ToolTest {
protected:
  Outcome Run(const std::string& arguments, const std::string& program = ZARK_EXPORT) {
    return RunTool(program, arguments);
  }

  /// The given columns (from 1) of each row of a CSV text, header left out; a quoted field
  /// stays as written.
  static std::vector<std::string> Cut(const std::string& csv, int first, int last) {
    std::vector<std::string> rows;
    std::size_t from = csv.find("\r\n") + 2;
    while (from < csv.size()) {
      const std::size_t end = csv.find("\r\n", from);
      const std::string line = csv.substr(from, end - from);
      std::string cells;
      int column = 1;
      for (std::size_t at = 0; at <= line.size(); ++column) {
        const std::size_t closing = line[at] == '"' ? line.find('"', at + 1) : at;
        const std::size_t comma = std::min(line.find(',', closing), line.size());
        if (column >= first && column <= last) cells += line.substr(at, comma - at) + ",";
        at = comma + 1;
      }
      rows.push_back(cells);
      from = end + 2;
    }
    return rows;
  }
};

TEST_F(ZarkExport, OneStationInFourFormatsGivesTheSameDays) {
  const Outcome station = Run(kFormats + "/station.txt");
  ASSERT_EQ(station.status, 0) << station.err;
  EXPECT_EQ(station.out.substr(0, station.out.find("\r\n")),
            "file,station_id,date,q_m3s,c_mg_l,l_t_d,q_code,c_code,l_code");
  // A day without a line (2001-10-03) is a row without values.
  const std::vector<std::string> days = Cut(station.out, 2, 6);
  ASSERT_EQ(days.size(), 7u);
  EXPECT_EQ(days[0], "01234567,2001-09-28,1.5,20,2.592,");
  EXPECT_EQ(days[2], "01234567,2001-09-30,,12,,");
  EXPECT_EQ(days[5], "01234567,2001-10-03,,,,");

  const Outcome csv = Run(kCsvOptions + " " + kFormats + "/daily.csv");
  const Outcome rdb = Run(kFormats + "/daily.rdb");
  const Outcome grdc = Run(kFormats + "/grdc.txt");
  for (const Outcome* other : {&csv, &rdb, &grdc}) {
    ASSERT_EQ(other->status, 0) << other->err;
    EXPECT_EQ(Cut(other->out, 2, 4), Cut(station.out, 2, 4));  // identifier, date, Q
  }
  EXPECT_EQ(Cut(csv.out, 2, 6), days);
  EXPECT_EQ(Cut(rdb.out, 2, 6), days);
  // The RDB file's qualifiers and codes.
  EXPECT_EQ(Cut(rdb.out, 7, 9)[0], "A,A:e,P,");
  EXPECT_EQ(Cut(rdb.out, 7, 9)[2], "Ice,A:e,,");

  // And the same statistics of discharge from zark-stats.
  const auto flows = [&](const std::string& arguments) {
    const Outcome stats = Run("--format csv " + arguments, ZARK_STATS);
    EXPECT_EQ(stats.status, 0) << stats.err;
    return Cut(stats.out, 5, 20);
  };
  const auto expected = flows(kFormats + "/station.txt");
  EXPECT_EQ(flows(kCsvOptions + " " + kFormats + "/daily.csv"), expected);
  EXPECT_EQ(flows(kFormats + "/daily.rdb"), expected);
  EXPECT_EQ(flows(kFormats + "/grdc.txt"), expected);

  // And the same completeness of discharge from zark-check, with each format's own marks.
  const auto checked = [&](const std::string& arguments) {
    const Outcome check = Run("--format csv " + arguments, ZARK_CHECK);
    EXPECT_EQ(check.status, 0) << check.err;
    return std::pair(Cut(check.out, 3, 6)[0] + Cut(check.out, 9, 9)[0] + Cut(check.out, 12, 13)[0],
                     check.err);
  };
  const std::string completeness = checked(kFormats + "/station.txt").first;
  EXPECT_EQ(completeness, "2001-09-28,2001-10-04,7,5,71.4,1,2,");
  for (const std::string& other : {kCsvOptions + " " + kFormats + "/daily.csv",
                                   kFormats + "/daily.rdb", kFormats + "/grdc.txt"})
    EXPECT_EQ(checked(other).first, completeness) << other;
  const std::string rdbFile = kFormats + "/daily.rdb";
  EXPECT_EQ(checked(rdbFile).second,
            rdbFile + ":8: warning: C estimated (e) on 5 of 5 days (100.0 %) [qualifier]\n" +
                rdbFile + ":8: warning: L provisional (P) on 4 of 4 days (100.0 %) [qualifier]\n" +
                rdbFile + ":10: warning: Q is Ice in place of a value on 1 day [value-code]\n" +
                rdbFile + ":13: warning: 1 day missing between 2001-10-02 and 2001-10-04 " +
                "[date-gap]\n");
}

TEST_F(ZarkExport, PeriodsFailuresAndItsOwnTables) {
  const Outcome cut = Run("--from 2001-09-29 --to 2001-09-30 " + kFormats + "/station.txt");
  EXPECT_EQ(Cut(cut.out, 3, 3), (std::vector<std::string>{"2001-09-29,", "2001-09-30,"}));

  Write("bad.csv", "date,q\n2001-01-01,1\n2001-01-02,x\n");
  const Outcome bad = Run("-o out.csv bad.csv " + kFormats + "/grdc.txt");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "bad.csv:3: Q \"x\" is not a number\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
  const Outcome kept = Run("--keep-going -o out.csv bad.csv " + kFormats + "/grdc.txt");
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(Cut(Read(dir / "out.csv"), 3, 3).size(), 7u);

  // The table written into a directory is left out of the next run over it; a result path
  // that is one of the inputs is refused.
  std::filesystem::create_directory(dir / "d");
  std::filesystem::copy_file(kFormats + "/station.txt", dir / "d/station.txt");
  ASSERT_EQ(Run("-o d/days.csv d").status, 0);
  const Outcome again = Run("-v -o - d");
  EXPECT_EQ(again.err, "d/days.csv: left out: a daily table\n");
  EXPECT_EQ(Run("-o d/station.txt d").status, 1);
  EXPECT_EQ(Run("--from 2001-02-30 d").status, 2);
  EXPECT_EQ(Run("--columns x=y d").status, 2);
  EXPECT_EQ(Run("--missing abc d").status, 2);

  // A file of no format the tools know says so, and is skipped with --keep-going.
  Write("notes.txt", "name,value\nx,1\n");
  const Outcome unknown = Run("--keep-going notes.txt " + kFormats + "/grdc.txt");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "notes.txt: no station file, CSV, RDB or GRDC header\n");
  EXPECT_EQ(Cut(unknown.out, 3, 3).size(), 7u);
}

}  // namespace
}  // namespace zark
