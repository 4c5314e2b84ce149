// SPDX-License-Identifier: GPL-3.0-or-later
// Each input format read into the same daily record, by its rules.

#include "record_formats.h"
#include "calendar.h"
#include "engine_failure.h"
#include "station_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace zark {
namespace {

using testing::ReasonOf;

/// The line's date, Q, C and L as text, "-" for a missing value, and its codes.
std::string Shown(const StationRecord& record, std::size_t index) {
  // at() throws when index lies beyond the record's lines.
  const SeriesLine& line = record.lines.at(index);
  std::string text = std::to_string(line.day);
  for (const double value : {line.q, line.c, line.l}) {
    text += ' ';
    if (std::isnan(value)) {
      text += '-';
    } else {
      char number[32];
      // to_chars without a format gives the shortest text that reads back as the same double, so
      // 1e1 shows as "10" and 1.5 as "1.5".
      text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    }
  }
  // line.codes indexes record.codes; each code is shown in brackets, and an empty one as "[]".
  for (const std::string& code : record.codes.at(line.codes)) text += " [" + code + "]";
  return text;
}

// Day numbers of consecutive dates differ by one, so later days are written kSep28 + 1 and so on.
const long kSep28 = DayNumber(2001, 9, 28);

TEST(RecordFormats, EachFormatIsRecognisedFromItsFirstBytes) {
  const RecordOptions options;
  // A daily table needs a date column; "name,value" has none, so it falls to the station format.
  const std::pair<const char*, InputFormat> cases[] = {
      {"# GRDC-No.: 1\n# DATA\n", InputFormat::kGrdc},
      {"# comment\nagency_cd\tsite_no\tdatetime\n", InputFormat::kRdb},
      {"date,q\n2001-01-01,1\n", InputFormat::kCsv},
      {"# note\nDATE;Flow\n", InputFormat::kCsv},
      {"Station name...: X\n", InputFormat::kStation},
      {"name,value\n", InputFormat::kStation},  // no date column: no daily table
  };
  for (const auto& [bytes, format] : cases)
    EXPECT_EQ(RecogniseFormat(bytes, options), format) << bytes;
}

TEST(CsvRecord, ColumnsDatesMissingCodesAndDecimalCommas) {
  RecordOptions options;
  options.format = InputFormat::kCsv;
  // Usual names in any case, quoted fields, NA and empty fields; the identifier from the name.
  const auto plain = ParseRecords(
      "# a comment\nDate,Discharge,\"SSC\",Load\n2001-09-28,1.5,20,\"2.592\"\n"
      "2001-09-29,NA,,-3\n2001-09-30,1e1,NaN,0\n",
      "dir/gauge 7.csv", options);
  // The station identifier is the file name without its directory or extension.
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].header.stationId, "gauge 7");
  ASSERT_EQ(plain[0].lines.size(), 3u);
  EXPECT_EQ(Shown(plain[0], 0), std::to_string(kSep28) + " 1.5 20 2.592 [] [] []");
  // NA and an empty field are missing, and so is the load -3, which lies below zero.
  EXPECT_EQ(Shown(plain[0], 1), std::to_string(kSep28 + 1) + " - - - [] [] []");
  // NaN is missing, but a load of zero is kept.
  EXPECT_EQ(Shown(plain[0], 2), std::to_string(kSep28 + 2) + " 10 - 0 [] [] []");
  // line is the line in the source: a comment, a header and two data lines come before it, so it
  // is 5.
  EXPECT_EQ(plain[0].lines[2].line, 5);

  // Named columns, another date order, missing codes by value, a decimal comma.
  options.csv.dateColumn = "Datum";
  // The column "c" is still found by its usual name, even though only the date and Q columns are
  // named here.
  options.csv.qColumn = "Abfluss";
  // With a decimal comma, "-999,0" reads as -999, which is a missing code; in the second line Q is
  // -1, also missing.
  options.csv.missing = {-999, -1};
  options.csv.dates = DateOrder::kDayDot;
  options.csv.decimalSeparator = ',';
  // A stationId given in the options replaces the one taken from the file name.
  options.csv.stationId = "X1";
  const auto named =
      ParseRecords("Datum;Abfluss;c\n28.09.2001;1,5;-999,0\n29.09.2001;-1;3\n", "a.csv", options);
  EXPECT_EQ(named[0].header.stationId, "X1");
  EXPECT_EQ(Shown(named[0], 0), std::to_string(kSep28) + " 1.5 - - [] [] []");
  EXPECT_EQ(Shown(named[0], 1), std::to_string(kSep28 + 1) + " - 3 - [] [] []");
  for (const auto& [order, date] : {std::pair{DateOrder::kDayDash, "28-09-2001"},
                                    std::pair{DateOrder::kMonthSlash, "09/28/2001"},
                                    std::pair{DateOrder::kIso, "2001-09-28"}}) {
    options.csv.dates = order;
    // The header is split on tabs, and the space before Abfluss must not stop the name from
    // matching.
    EXPECT_EQ(ParseRecords(std::string("Datum\t Abfluss\n") + date + "\t1\n", "t.tsv", options)[0]
                  .lines[0]
                  .day,
              kSep28)
        << date;
  }
}

TEST(CsvRecord, ABadLineIsNamed) {
  RecordOptions options;
  options.format = InputFormat::kCsv;
  const std::pair<const char*, const char*> cases[] = {
      {"date,q\n2001-02-30,1\n", "t.csv:2: date \"2001-02-30\" is not a date YYYY-MM-DD"},
      {"date,q\n2001-01-01,1\n2001-01-02,12abc\n", "t.csv:3: Q \"12abc\" is not a number"},
      {"date,q,c\n2001-01-01,1\n", "t.csv:2: line has 2 fields, the header 3"},
      {"value,q\n1,1\n", "t.csv:1: header has no date column"},
  };
  for (const auto& [bytes, reason] : cases) {
    try {
      ParseRecords(bytes, "t.csv", options);
      ADD_FAILURE() << bytes;
    } catch (const EngineFailure& failure) {
      EXPECT_STREQ(failure.what(), reason);
    }
  }
}

TEST(RdbRecord, UnitsQualifiersTextCodesAndSeveralSites) {
  const std::string rdb =
      "#    USGS 01 FIRST CREEK\n#    USGS 02 SECOND CREEK\n"
      "agency_cd\tsite_no\tdatetime\t68478_00060_00003\t68478_00060_00003_cd\t"
      "80155_00003_cd\t99_80155_00003\t99_80155_00003_cd\n"
      "5s\t15s\t20d\t14n\t10s\t10s\t14n\t10s\n"
      "USGS\t01\t2001-09-28\t100\tA\tX\t10\tP\n"
      "USGS\t01\t2001-09-29\tIce\tP\tX\t\t\n"
      "USGS\t02\t2001-09-28\t***\t\tX\t1.5\te\n";
  // Lines are split into records by site_no, and each site takes its name from its own comment
  // line.
  const auto records = ParseRecords(rdb, "r.rdb", RecordOptions{});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].header.stationId, "01");
  EXPECT_EQ(records[0].header.name, "FIRST CREEK");
  EXPECT_EQ(records[1].header.name, "SECOND CREEK");
  EXPECT_EQ(records[0].lines.size(), 2u);
  // ft³/s to m³/s, short tons a day to t/d; a text in place of a value is missing, its code kept.
  EXPECT_DOUBLE_EQ(records[0].lines[0].q, 100 * 0.028316846592);
  EXPECT_DOUBLE_EQ(records[0].lines[0].l, 10 * 0.90718474);
  // The qualifier column 80155_00003_cd has no value column beside it, so its X appears in no
  // code.
  EXPECT_EQ(records[0].codes[records[0].lines[0].codes], (LineCodes{"A", "", "P"}));
  EXPECT_TRUE(std::isnan(records[0].lines[1].q));
  // A text in place of a value is joined to its qualifier with a colon.
  EXPECT_EQ(records[0].codes[records[0].lines[1].codes], (LineCodes{"Ice:P", "", ""}));
  EXPECT_EQ(records[1].codes[records[1].lines[0].codes], (LineCodes{"***", "", "e"}));
  // This reason carries no path or line prefix.
  EXPECT_EQ(ReasonOf([&] {
              ParseRecords("agency_cd\tsite_no\tdatetime\n5s\t15s\t20d\nUSGS\t01\t2001-13-01\n",
                           "r.rdb", RecordOptions{});
            }),
            "date \"2001-13-01\" is not a date YYYY-MM-DD");
}

TEST(GrdcRecord, HeaderCalculatedOrOriginalAndFlags) {
  const std::string grdc =
      "# GRDC-No.:  6335020\n# River:  RHINE RIVER\n# Station:  REES\n"
      "# Latitude (DD):  51.756\n# Longitude (DD):  6.395\n# Catchment area (km\xb2):  159300.0\n"
      "# DATA\nYYYY-MM-DD;hh:mm; Original; Calculated; Flag\n"
      "2001-09-28;--:--;  10.000;  12.000;  0\n"
      "2001-09-29;--:--;  11.000;  -999.000;  99\n"
      "2001-09-30;--:--;  -999.000;  -999.000;  0\n";
  const auto records = ParseRecords(grdc, "g.txt", RecordOptions{});
  ASSERT_EQ(records.size(), 1u);
  const SeriesHeader& header = records[0].header;
  EXPECT_EQ(header.stationId, "6335020");
  EXPECT_EQ(header.name, "REES, RHINE RIVER");
  EXPECT_EQ(header.areaKm2, 159300.0);
  EXPECT_EQ(header.latitude, 51.756);
  // When the Calculated column is present it is read as Q, and the flag becomes the line's first
  // code.
  EXPECT_EQ(Shown(records[0], 0), std::to_string(kSep28) + " 12 - - [0] [] []");
  // A -999 in Calculated falls back to the Original value, 11.
  EXPECT_EQ(Shown(records[0], 1), std::to_string(kSep28 + 1) + " 11 - - [99] [] []");
  // When both columns hold -999, Q is missing, but the flag is still kept.
  EXPECT_EQ(Shown(records[0], 2), std::to_string(kSep28 + 2) + " - - - [0] [] []");
  // Plain files have one value column.
  const auto plain = ParseRecords(
      "# GRDC-No.: 1\n# DATA\nYYYY-MM-DD;hh:mm; Value\n"
      "2001-09-28;--:--; 5.5\n",
      "g.txt", RecordOptions{});
  EXPECT_EQ(plain[0].lines[0].q, 5.5);
  EXPECT_EQ(ReasonOf([&] {
              ParseRecords("# GRDC-No.: 1\n# DATA\nYYYY-MM-DD;hh:mm; Value\n2001-09-28;--:--; x\n",
                           "g.txt", RecordOptions{});
            }),
            "value \"x\" is not a number");
}

/// The warnings of a file's checks, one "LINE: message [kind]" each, for every record.
std::vector<std::string> RecordWarningsOf(std::string_view bytes,
                                          const RecordOptions& options = {}) {
  std::vector<std::string> shown;
  // Each file is checked under the name "f", and the warnings of all its records are joined in
  // order.
  for (const StationCheck& check : CheckFileRecords(bytes, "f", options)) {
    for (const StationWarning& warning : check.warnings) {
      shown.push_back(std::to_string(warning.line) + ": " + warning.message + " [" +
                      WarningKindName(warning.kind) + "]");
    }
  }
  return shown;
}

const char kRdbColumns[] =
    "agency_cd\tsite_no\tdatetime\t1_00060_00003\t1_00060_00003_cd\t2_80154_00003\t"
    "2_80154_00003_cd\t3_80155_00003\t3_80155_00003_"
    "cd\n5s\t15s\t20d\t14n\t10s\t14n\t10s\t14n\t10s\n";

TEST(RecordChecks, RdbCodesInPlaceOfValuesAndTheSharesOfQualifiers) {
  // Q 100 ft³/s and C 10 mg/L make 2.7 short tons a day; 2.6 and 2.8 are within the rounding of
  // C written to whole mg/L, 3.5 is not. The shares of qualifiers are of the days with a value
  // or a qualifier.
  const std::string rdb = std::string(kRdbColumns) +
                          "USGS\t1\t2001-01-01\t100\tA\t10\tA\t2.7\tA\n"
                          "USGS\t1\t2001-01-02\tIce\tP\t10\tA:e\t2.6\tP\n"
                          "USGS\t1\t2001-01-03\tIce\t\t10\tA:e\t2.8\tP\n"
                          "USGS\t1\t2001-01-05\tEqp\t\t10\tA\t3.5\tA:e\n"
                          "USGS\t1\t2001-01-06\t100\tP\t10\tA\t3.5\tA:e\n"
                          "USGS\t1\t2001-01-06\t-5\tA\t\t\t\t\n";
  EXPECT_EQ(RecordWarningsOf(rdb),
            (std::vector<std::string>{
                "4: Q is Ice in place of a value on 2 days, lines 4 to 5 [value-code]",
                "4: Q provisional (P) on 2 of 4 days (50.0 %) [qualifier]",
                "4: C estimated (e) on 2 of 5 days (40.0 %) [qualifier]",
                "4: L provisional (P) on 2 of 5 days (40.0 %), estimated (e) on 2 of 5 days "
                "(40.0 %) [qualifier]",
                "6: 1 day missing between 2001-01-03 and 2001-01-05 [date-gap]",
                "6: Q is Eqp in place of a value on 1 day [value-code]",
                "7: load 3.17515 t/d differs from Q x C x 0.0864 = 2.44658 by more than 5 % beyond "
                "rounding [load]",
                "8: Q is below zero, taken as missing [negative]",
                "8: 2001-01-06 repeats the previous date [date-order]",
            }));
  // Completeness counts the values the record holds.
  const StationCheck check = CheckFileRecords(rdb, "f", {}).at(0);
  EXPECT_EQ(check.stationId, "1");
  EXPECT_EQ(check.period.daysInPeriod, 6);
  EXPECT_EQ(check.period.daysQ, 2);
  EXPECT_EQ(check.period.daysC, 5);
}

TEST(RecordChecks, GrdcFlagsAndCsvValuesBelowZero) {
  const std::string grdc =
      "# GRDC-No.: 1\n# DATA\nYYYY-MM-DD;hh:mm; Original; Calculated; Flag\n"
      "2001-09-28;--:--;  10.000;  -999.000;  99\n"
      "2001-09-29;--:--;  -2.000;  -999.000;  0\n"
      "2001-09-30;--:--;  11.000;  -999.000;  99\n";
  EXPECT_EQ(RecordWarningsOf(grdc),
            (std::vector<std::string>{
                "4: Q flagged 99 (usage not recommended) on 2 days, lines 4 to 6 [flag]",
                "5: Q is below zero, taken as missing [negative]",
            }));
  // A load within 5 % plus the rounding of the values as written is no warning.
  EXPECT_EQ(RecordWarningsOf("date,q,c,l\n2001-01-01,1.5,20,2.59\n2001-01-02,1.5,20,3.1\n"
                             "2001-01-03,-1,,\n"),
            (std::vector<std::string>{
                "3: load 3.1 t/d differs from Q x C x 0.0864 = 2.592 by more than 5 % beyond "
                "rounding [load]",
                "4: Q is below zero, taken as missing [negative]",
            }));
}

TEST(RecordChecks, AFileOfNoKnownFormatSaysSoAndABrokenStationFileWhy) {
  const RecordOptions options;
  const std::string header(9 * 30, ' ');
  const std::string nineLines = "a\nb\nc\nd\ne\nf\ng\nh\ni\n";
  for (const std::string& bytes :
       {std::string("too short\n"), std::string("name,value\nx,1\n"),
        nineLines + "02.10.2001;0,75;NA;-999\n",
        nineLines + "and so the tenth line of a text has words in it\n"}) {
    EXPECT_EQ(ReasonOf([&] { ParseRecords(bytes, "f", options); }),
              "no station file, CSV, RDB or GRDC header")
        << bytes;
    EXPECT_EQ(ReasonOf([&] { CheckFileRecords(bytes, "f", options); }),
              "no station file, CSV, RDB or GRDC header");
  }
  // Of a station file's shape (a first data line of eight fields), the station reader's reason.
  EXPECT_EQ(ReasonOf([&] { ParseRecords(nineLines + "1 2001 1 1 2 3 0 4\n", "f", options); }),
            "name line is shorter than 25 characters");
  // A format given is read as that format, with its reason.
  RecordOptions station;
  station.format = InputFormat::kStation;
  EXPECT_EQ(ReasonOf([&] { ParseRecords("too short\n", "f", station); }),
            "file ends before its nine header lines");
}

}  // namespace
}  // namespace zark
