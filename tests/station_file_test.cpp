// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_file.h"

#include "engine_failure.h"
#include "number_text.h"
#include "test_support.h"
#include "vector_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace zark {
namespace {

using testing::DataLine;
using testing::DatedLine;
using testing::ExampleStation;
using testing::StationHeader;

// Every test parses under the fixed path "s.txt", so each failure can be checked against that
// path. The separator defaults to '.', the character put in the header texts in place of a decimal
// point.
StationFile Parse(const std::string& bytes, char separator = '.') {
  return ParseStationFile(bytes, "s.txt", separator);
}

/// The failure that parsing `bytes` gives, as "line: reason".
std::string FailureOf(const std::string& bytes, char separator = '.') {
  // Only EngineFailure is caught, so any other exception still ends the test. A parse that
  // succeeds gives the text "no failure", which then fails whichever EXPECT_EQ compares it.
  try {
    Parse(bytes, separator);
  } catch (const EngineFailure& failure) {
    EXPECT_EQ(failure.path(), "s.txt");
    return std::to_string(failure.line()) + ": " + failure.reason();
  }
  return "no failure";
}

// The series have one slot per file line plus one more slot holding 0. Here that is 19 lines and
// 20 slots. Slots 0 to 8 belong to the nine header lines and hold -99. Slots 9 to 18 hold the ten
// data lines in file order.
TEST(ReadStationFile, ReadsTheWorkedExample) {
  const StationFile s = Parse(ExampleStation());
  EXPECT_EQ(s.nameText, "TEST RIVER");
  EXPECT_EQ(s.idText, "GAUGE7");
  EXPECT_EQ(s.areaText, "258.98");
  EXPECT_EQ(s.latitudeText, "45.000000");
  EXPECT_EQ(s.longitudeText, "-100.000000");
  EXPECT_EQ(s.lineCount, 19);
  EXPECT_EQ(s.dataLineCount, 10);
  EXPECT_EQ(s.firstYear, 2000);
  EXPECT_EQ(s.lastYear, 2001);
  const ValueSeries q = {-99, -99, -99, -99, -99, -99, -99, -99, -99, 1,
                         2,   3,   4,   5,   6,   7,   8,   9,   10,  0};
  EXPECT_EQ(s.q, q);
  EXPECT_EQ(s.c[11], MissingValue);
  EXPECT_EQ(s.l[13], MissingValue);
  EXPECT_EQ(s.l[18], 10.0f);
}

// With no data line, the period keeps its starting values: firstYear 10000 and lastYear 0. A later
// minimum and maximum over the data years replace them.
TEST(ReadStationFile, AFileOfNineLinesHasNoDataSlot) {
  const StationFile s = Parse(StationHeader());
  EXPECT_EQ(s.lineCount, 9);
  EXPECT_EQ(s.dataLineCount, 0);
  EXPECT_EQ(s.firstYear, 10000);
  EXPECT_EQ(s.lastYear, 0);
  const ValueSeries expected = {-99, -99, -99, -99, -99, -99, -99, -99, -99, 0};
  EXPECT_EQ(s.q, expected);
  EXPECT_EQ(s.c, expected);
  EXPECT_EQ(s.l, expected);
}

// Latitude and longitude are written as degrees, minutes and seconds. For example, 403512 is 40 +
// 35/60 + 12/3600 = 40.586667. A longitude is negated, so 1052000 becomes -105.333333 and -1052000
// becomes 105.333333. Seconds of 13.5 give 40.587222, so a fraction is rounded rather than
// refused. An empty, unreadable, zero or negative area gives "-99". An area of 0.001 also gives
// -99, while 0.002 gives 0.01.
TEST(ReadStationFile, HeaderTexts) {
  struct Case {
    const char* area;
    const char* latitude;
    const char* longitude;
    char separator;
    const char* areaText;
    const char* latitudeText;
    const char* longitudeText;
  };
  const Case cases[] = {
      {"1 234.5 sq mi", "403512", "1052000", '.', "3197.17", "40.586667", "-105.333333"},
      {"0.001", "", "", '.', "-99", "-99", "-99"},
      {"", " 403512,5 ", "1052000", ',', "-99", "40,586667", "-105,333333"},
      {"100", "-403512", "-1052000", ',', "258,98", "-40,586667", "105,333333"},
      {"-100", "403513.5", "0", '.', "-99", "40.587222", "0.000000"},
      {"-99", "0", "0", '.', "-99", "0.000000", "0.000000"},
      {"-0.001", "0", "0", ',', "-99", "0,000000", "0,000000"},
      {"0.002", "0", "0", '.', "0.01", "0.000000", "0.000000"},
      {"abc", "+5", "1", '.', "-99", "0.001389", "-0.000278"},
  };
  // Each case replaces only the area, latitude and longitude. This keeps a failure tied to the one
  // field under test.
  for (const auto& c : cases) {
    const StationFile s =
        Parse(StationHeader("N", "I", c.area, c.latitude, c.longitude), c.separator);
    EXPECT_EQ(s.areaText, c.areaText) << c.area;
    EXPECT_EQ(s.latitudeText, c.latitudeText) << c.latitude;
    EXPECT_EQ(s.longitudeText, c.longitudeText) << c.longitude;
  }
}

TEST(ReadStationFile, NameIdAndFileNameAreKeptByteForByte) {
  // The texts hold bytes that are not UTF-8, quotes, semicolons and edge spaces. All of these must
  // come back with no trimming or re-encoding.
  const StationFile s = Parse(StationHeader("  R\xE4o; \"x\"  ", "\xFF\x01;"));
  EXPECT_EQ(s.nameText, "  R\xE4o; \"x\"  ");
  EXPECT_EQ(s.idText, "\xFF\x01;");
}

TEST(ReadStationFile, BrokenHeadersFailWithLineAndReason) {
  const std::string good = StationHeader();
  // The lambda rebuilds the good header with line `index` (zero-based) replaced by `text`. It
  // walks the CR LF ends of the good header, so it assumes every header line ends in CR LF.
  const auto withLine = [&](int index, const std::string& text) {
    std::string bytes;
    std::size_t at = 0;
    for (int i = 0; i < 9; ++i) {
      const std::size_t end = good.find("\r\n", at) + 2;
      bytes += i == index ? text + "\r\n" : good.substr(at, end - at);
      at = end;
    }
    return bytes;
  };
  struct Case {
    std::string bytes;
    const char* failure;
  };
  const Case cases[] = {
      {"", "1: file ends before its nine header lines"},
      {good.substr(0, good.size() - 21), "9: file ends before its nine header lines"},
      {withLine(0, std::string(24, 'x')), "1: name line is shorter than 25 characters"},
      {withLine(1, std::string(27, 'x')), "2: identifier line is shorter than 28 characters"},
      {withLine(3, std::string(28, 'x')), "4: latitude line is shorter than 29 characters"},
      {withLine(4, std::string(27, 'x')), "5: longitude line is shorter than 28 characters"},
      {withLine(3, std::string(29, 'x') + "40x"), "4: latitude is not a whole number"},
      {withLine(3, std::string(29, 'x') + "   "), "4: latitude is not a whole number"},
      {withLine(4, std::string(28, 'x') + "9999999999"), "5: longitude is not a whole number"},
      {withLine(2, std::string(22, 'x') + "1e309"), "3: drainage area is out of range"},
      {withLine(2, std::string(22, 'x') + "1e308"), "3: drainage area is out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c.bytes), c.failure) << c.bytes;
  // A line exactly as long as its minimum carries an empty field. An empty field reads as -99, not
  // as a failure.
  EXPECT_EQ(Parse(withLine(2, std::string(22, 'x'))).areaText, "-99");
  EXPECT_EQ(Parse(withLine(3, std::string(29, 'x'))).latitudeText, "-99");
}

TEST(ReadStationFile, DataLines) {
  struct Case {
    std::string line;
    const char* failure;  // nullptr when the line reads
    float q = 0, c = 0, l = 0;
    double year = 0;
  };
  // Fields are cut at single spaces, so a leading space makes an empty first field. A line of
  // 10000 spaces is many empty fields. The year is field 2, Q field 5, C field 6 and L field 8,
  // while fields 1 and 7 are not stored. An unreadable "x" reads as 0 and 1e-50 underflows a float
  // to 0. A Fortran "D" exponent is read like "E". The line number 10 is the first line after the
  // nine header lines.
  const Case cases[] = {
      {"7 1990 10 1 12.5 45 0 1.52 ", nullptr, 12.5f, 45, 1.52f, 1990},
      {"7 1990 10 1 12.5 45 0 1.52 9 ", nullptr, 12.5f, 45, 1.52f, 1990},
      {"7 1990 10 1 -99 x 0 1e-50 ", nullptr, -99, 0, 0, 1990},
      {" 1990 1 1 0.1 2E1 0 3D0 ", nullptr, 0.1f, 20, 3, 1990},
      {"7 1990 10 1 12.5 45 0 1.52", "10: data line does not end with a space"},
      {"7 1990 10 1 12.5 45 0 1.52 \r", "10: data line does not end with a space"},
      {"1 2 3 4 5 6 7 8 9 10 ", "10: data line has more than nine fields"},
      {std::string(10000, ' '), "10: data line has more than nine fields"},
      {"1 2 3 4 5 6 7 ", "10: data line has fewer than eight fields"},
      {" ", "10: data line has fewer than eight fields"},
      {"7 1990 10 1 1e39 45 0 1 ", "10: discharge is out of range"},
      {"7 1990 10 1 1 -1e39 0 1 ", "10: concentration is out of range"},
      {"7 1990 10 1 1 1 0 1e999 ", "10: load is out of range"},
      {"7 1e400 10 1 1 1 0 1 ", "10: year is out of range"},
      {"7 32768 10 1 1 1 0 1 ", "10: year is above 32767"},
      {"7 32767.5 10 1 1 1 0 1 ", "10: year is above 32767"},
  };
  for (const auto& c : cases) {
    const std::string bytes = StationHeader() + c.line + "\r\n";
    if (c.failure) {
      EXPECT_EQ(FailureOf(bytes), c.failure) << c.line;
      continue;
    }
    const StationFile s = Parse(bytes);
    EXPECT_EQ(s.q[9], c.q) << c.line;
    EXPECT_EQ(s.c[9], c.c) << c.line;
    EXPECT_EQ(s.l[9], c.l) << c.line;
    EXPECT_EQ(s.firstYear, c.year) << c.line;
  }
}

// Years are rounded to whole years before taking the period. 1999.5 and 2000.5 both give 2000, so
// a half rounds to the even year. 32767.4 rounds down into range.
TEST(ReadStationFile, YearsGiveThePeriod) {
  const StationFile s =
      Parse(StationHeader() + DataLine("1999.5", "1", "1", "1") + DataLine("1998", "1", "1", "1") +
            DataLine("2000.5", "1", "1", "1") + DataLine("32767.4", "1", "1", "1"));
  EXPECT_EQ(s.firstYear, 1998);
  EXPECT_EQ(s.lastYear, 32767);
  EXPECT_EQ(Parse(StationHeader() + DataLine("1999.5", "1", "1", "1")).lastYear, 2000);
  EXPECT_EQ(Parse(StationHeader() + DataLine("2000.5", "1", "1", "1")).lastYear, 2000);
}

TEST(ReadStationFile, AnEmptyLineEndsTheDataAndLeavesMissingDays) {
  const std::string line = DataLine("2000", "5", "6", "7");
  const StationFile s = Parse(StationHeader() + line + "\r\n" + line);
  EXPECT_EQ(s.lineCount, 12);
  EXPECT_EQ(s.dataLineCount, 1);
  const ValueSeries q = {-99, -99, -99, -99, -99, -99, -99, -99, -99, 5, -99, -99, 0};
  EXPECT_EQ(s.q, q);
  EXPECT_EQ(s.l[10], MissingValue);
  EXPECT_EQ(s.l[11], MissingValue);

  // A file that ends in a blank line gains a missing day, not a zero discharge.
  const StationFile trailing = Parse(StationHeader() + line + "\r\n");
  EXPECT_EQ(trailing.lineCount, 11);
  EXPECT_EQ(trailing.q[10], MissingValue);
}

TEST(ReadStationFile, LineEnds) {
  const std::string crlf = ExampleStation();
  std::string lf = crlf;
  std::erase(lf, '\r');
  const StationFile a = Parse(crlf);
  const StationFile b = Parse(lf);
  // Cases c and d drop the final LF, or the final CR LF. Both must give the same lines as the full
  // file.
  const StationFile c = Parse(crlf.substr(0, crlf.size() - 2));  // no line end after the last
  const StationFile d = Parse(crlf.substr(0, crlf.size() - 1));  // a CR at the very end
  for (const StationFile* s : {&b, &c, &d}) {
    EXPECT_EQ(s->lineCount, a.lineCount);
    EXPECT_EQ(s->q, a.q);
    EXPECT_EQ(s->l, a.l);
    EXPECT_EQ(s->nameText, a.nameText);
  }
  // A CR inside a line belongs to the line.
  EXPECT_EQ(Parse(StationHeader("A\rB")).nameText, "A\rB");
  // CR alone ends no line: the whole file is one line.
  std::string crOnly = crlf;
  // With every LF removed, the file has no line end at all. It reads as one line, so the second
  // header line is the first one missing.
  std::erase(crOnly, '\n');
  EXPECT_EQ(FailureOf(crOnly), "2: file ends before its nine header lines");
}

/// The dates of `bytes` as "YYYY-MM-DD" texts, or the failure as "line: reason".
std::vector<std::string> DatesOf(const std::string& bytes) {
  // A failure is pushed in place of every date. ParseStationDates throws before the loop, so no
  // date from that call is ever added.
  std::vector<std::string> texts;
  try {
    for (const auto& date : ParseStationDates(bytes, "s.txt")) {
      if (!date.ok()) {
        texts.push_back("no date");
        continue;
      }
      // Sixteen bytes hold a four-digit year, two two-digit fields, two dashes and the terminator,
      // with room left over.
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
      texts.push_back(text);
    }
  } catch (const EngineFailure& failure) {
    EXPECT_EQ(failure.path(), "s.txt");
    texts.push_back(std::to_string(failure.line()) + ": " + failure.reason());
  }
  return texts;
}

TEST(ReadStationDates, GivesTheDateOfEachDataLineUpToTheFirstEmptyLine) {
  const std::string day1 = DatedLine(2000, 2, 28, "1", "2", "3");
  const std::string day2 = DatedLine(2000, 2, 29, "-99", "-99", "-99");
  const std::string late = DatedLine(1999, 12, 31, "1", "2", "3");
  std::string lf = StationHeader() + day1 + day2;
  std::erase(lf, '\r');
  struct Case {
    std::string bytes;
    std::vector<std::string> dates;
  };
  // The date comes from fields 2, 3 and 4 (year, month, day). Those fields are read with the same
  // number rule as the values, so 1.99E3 reads as 1990, +12 as 12 and 3.0 as 3.
  const Case cases[] = {
      {StationHeader(), {}},
      {StationHeader() + day1 + day2, {"2000-02-28", "2000-02-29"}},
      {lf, {"2000-02-28", "2000-02-29"}},
      // In file order, as the series slots are; sorting is the pictures' business.
      {StationHeader() + day2 + late, {"2000-02-29", "1999-12-31"}},
      {StationHeader() + day1 + "\r\n" + day2, {"2000-02-28"}},
      // Nine fields, numbers as the field rule reads them.
      {StationHeader() + "7 1990 1 5 1 2 0 3 x \r\n", {"1990-01-05"}},
      {StationHeader() + "7 1.99E3 +12 3.0 1 2 0 3 \r\n", {"1990-12-03"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatesOf(c.bytes), c.dates) << c.bytes;
    // Each date belongs to one data line. So when there are dates, their count must equal the
    // parser's dataLineCount.
    if (!c.dates.empty()) {
      EXPECT_EQ(static_cast<long>(c.dates.size()), Parse(c.bytes).dataLineCount);
    }
  }
}

TEST(ReadStationDates, ALineThatNamesNoCalendarDayHasNoDateAndABrokenLineFails) {
  const std::string good = DatedLine(2001, 1, 1, "1", "2", "3");
  const std::vector<std::string> noDate = {"2001-01-01", "no date"};
  struct Case {
    std::string line;
    std::vector<std::string> dates;
  };
  // A date is missing when a field is not a whole number (1.5, 1990.5), cannot be read (x), is out
  // of any calendar range (1e30, year 0, month 0 or 13, day 0), or names a day the month lacks.
  // Examples are 29 February 2001 and 31 April. A missing date still keeps its line's place. Month
  // 1.0 is whole, so it gives a date.
  const Case cases[] = {
      {DatedLine(2001, 2, 29, "1", "2", "3"), noDate},
      {DatedLine(2001, 4, 31, "1", "2", "3"), noDate},
      {DatedLine(2001, 1, 0, "1", "2", "3"), noDate},
      {DatedLine(2001, 13, 1, "1", "2", "3"), noDate},
      {DatedLine(2001, 0, 1, "1", "2", "3"), noDate},
      {"7 2001 1.5 1 1 2 0 3 \r\n", noDate},
      {"7 2001 1 1e30 1 2 0 3 \r\n", noDate},
      {"7 0 1 1 1 2 0 3 \r\n", noDate},
      {"7 1990.5 1 1 1 2 0 3 \r\n", noDate},
      {"7 x 1 1 1 2 0 3 \r\n", noDate},
      {"7 2001 1.0 2 1 2 0 3 \r\n", {"2001-01-01", "2001-01-02"}},
      // Broken lines fail as the reader fails on them.
      {"7 2001 1 1 1 2 0 3\r\n", {"11: data line does not end with a space"}},
      {"7 2001 1 1 1 2 0 \r\n", {"11: data line has fewer than eight fields"}},
      {"7 2001 1 1 1 2 0 3 4 5 \r\n", {"11: data line has more than nine fields"}},
  };
  for (const Case& c : cases) {
    const std::string bytes = StationHeader() + good + c.line;
    EXPECT_EQ(DatesOf(bytes), c.dates) << c.line;
  }
  EXPECT_EQ(DatesOf("a\r\nb\r\n"),
            std::vector<std::string>{"3: file ends before its nine header lines"});
}

// This fixture supplies the `dir` directory and `Write`, which the test below uses to put bytes on
// disk.
class ReadStationFileOnDisk : public testing::TempDirTest {};

TEST_F(ReadStationFileOnDisk, ReadsAFileAndFailsOnWhatIsNoStationFile) {
  EXPECT_EQ(ReadStationFile(Write("test.txt", ExampleStation()), '.').lineCount, 19);
  const auto failure = [](const std::filesystem::path& path) {
    try {
      ReadStationFile(path, '.');
    } catch (const EngineFailure& f) {
      EXPECT_EQ(f.path(), path.string());
      EXPECT_EQ(f.line(), 0);
      return f.reason();
    }
    return std::string("no failure");
  };
  EXPECT_EQ(failure(dir / "missing.txt"), "cannot open: No such file or directory");
  EXPECT_EQ(failure(dir), "is a directory");
}

}  // namespace
}  // namespace zark

namespace zark {
namespace {

/// A data line of random shape: eight or nine fields of 1 to 16 characters, numbers in many
/// forms (short and long, missing, with an exponent, empty), CR LF or LF; lines from 30 to
/// over 100 bytes.
std::string RandomDataLine(std::mt19937& random) {
  // The picks are taken modulo `below` from the generator's output. The fixed seed below makes
  // every run build the same lines.
  const auto pick = [&](int below) {
    return static_cast<int>(random() % static_cast<unsigned>(below));
  };
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + pick(10));
    return text;
  };
  const auto number = [&]() {
    // Built by appending: GCC 12 warns falsely about literal + string here.
    std::string text;
    switch (pick(8)) {
      case 0:
        text = "-99";
        break;
      case 1:
        text = digits(1 + pick(5));
        break;
      case 2:
        text.append(digits(1 + pick(4))).append(".").append(digits(1 + pick(3)));
        break;
      case 3:
        text.append("-").append(digits(1 + pick(3))).append(".").append(digits(pick(4)));
        break;
      case 4:  // beyond eight bytes
        text.append(digits(1 + pick(8))).append(".").append(digits(1 + pick(8)));
        break;
      case 5:
        text.append(digits(1)).append("e").append(digits(1));
        break;
      case 6:  // an empty field reads as 0
        break;
      default:
        text.append("0.").append(digits(3));
        break;
    }
    return text;
  };
  std::string line;
  // The fields are: 1 to 16 digits, a year from 1900 to 2029, a month from 1 to 12, a day from 1
  // to 31 that may not exist in that month, Q, C, zero to two digits, and L. Each field is
  // followed by a space, so every line ends with the space the reader requires.
  for (const std::string& field :
       {digits(1 + pick(16)), std::to_string(1900 + pick(130)), std::to_string(1 + pick(12)),
        std::to_string(1 + pick(31)), number(), number(), digits(pick(3)), number()}) {
    line.append(field).append(" ");
  }
  // One line in three gets a ninth field, which the reader allows.
  if (pick(3) == 0) line += "flag ";
  return line + (pick(2) == 0 ? "\r\n" : "\n");
}

// This is declared here so the TEST below can pass it to ForEachVectorLevel before the function
// body appears.
void EachLineOfALongFileReadsAsItDoesAlone();

// With every form of the vector code this processor runs, the plain one included.
TEST(ReadStationFile, EachLineOfALongFileReadsAsItDoesAlone) {
  // ForEachVectorLevel runs the lambda once per vector level. Each level then parses the same 3000
  // lines, and they must read alike.
  testing::ForEachVectorLevel([] { EachLineOfALongFileReadsAsItDoesAlone(); });
}

void EachLineOfALongFileReadsAsItDoesAlone() {
  // Long files are split by masks of 64-byte blocks, short ones a byte at a time: each line of
  // a long file must read exactly as in a file of its own, and fail there the same way.
  std::mt19937 random(23);
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(RandomDataLine(random));
  std::string text = StationHeader();
  for (const auto& line : lines) text += line;

  const StationFile whole = Parse(text);
  ASSERT_EQ(whole.dataLineCount, 3000);
  const StationValues values = ParseStationValues(text, "s.txt", '.');
  std::vector<float> validQ;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StationFile alone = Parse(StationHeader() + lines[i]);
    const auto slot = static_cast<long>(9 + i);
    // Bit patterns are compared, not float values. This way -0.0 against 0.0, or any NaN, counts
    // as a difference between the two ways of splitting.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(whole.q[slot]), std::bit_cast<std::uint32_t>(alone.q[9]))
        << lines[i];
    ASSERT_EQ(std::bit_cast<std::uint32_t>(whole.c[slot]), std::bit_cast<std::uint32_t>(alone.c[9]))
        << lines[i];
    ASSERT_EQ(std::bit_cast<std::uint32_t>(whole.l[slot]), std::bit_cast<std::uint32_t>(alone.l[9]))
        << lines[i];
    if (alone.q[9] != MissingValue) validQ.push_back(alone.q[9]);
  }
  // ParseStationValues keeps only the Q values that are not missing, in file order. So it must
  // match the slots of the lines read one by one, with -99 dropped.
  EXPECT_TRUE(std::equal(values.q.begin(), values.q.end(), validQ.begin(), validQ.end()));

  const std::string broken[] = {
      "1 2000 1 1 5 5 0 5\r\n",    "1 2000 1 1 5 5 0 5 \t\r\n",
      "1 2000 1 1 5 5 0 \r\n",     "1 2000 1 1 5 5 0 5 x y \r\n",
      "1 2000 1 1\t5 5 0 5 \r\n",  "1 2000 1 1 5 5 0 1e999 \r\n",
      "1 99999 1 1 5 5 0 5 \r\n",  std::string(70, '7') + " 2000 1 1 5 5 0 5\r\n",
      "1 2000 1 1 5 5 0 5 \r\r\n", "1 2000 1 1 5 5 0 5 6 7 \r\n"};
  for (const auto& bad : broken) {
    const std::string alone = FailureOf(StationHeader() + bad);
    ASSERT_NE(alone, "no failure") << bad;
    // Only ": reason" is kept, because the line number changes with where the broken line is
    // placed.
    const std::string reason = alone.substr(alone.find(':'));
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{777}, std::size_t{2998}}) {
      std::string withBad = StationHeader();
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == at) withBad += bad;
        withBad += lines[i];
      }
      EXPECT_EQ(FailureOf(withBad), std::to_string(10 + at) + reason) << bad;
      try {
        ParseStationValues(withBad, "s.txt", '.');
        ADD_FAILURE() << "no failure: " << bad;
      } catch (const EngineFailure& failure) {
        EXPECT_EQ(std::to_string(failure.line()) + ": " + failure.reason(),
                  std::to_string(10 + at) + reason);
      }
    }
  }

  // Numbers are read a batch of lines at a time after the lines are split, yet a bad number
  // still fails before a break in a later line, and before the year of its own line.
  const std::string badNumber = "1 2000 1 1 5 1e999 0 5 \r\n";
  const std::string badNumberAndYear = "1 99999 1 1 1e999 5 0 5 \r\n";
  for (const auto& later : {std::string("1 2000 1 1 5 5 0 5\r\n"), std::string("1 2000 \r\n")}) {
    std::string text2 = StationHeader();
    for (std::size_t i = 0; i < 500; ++i) {
      if (i == 300) text2 += badNumber + later;
      text2 += lines[i];
    }
    EXPECT_EQ(FailureOf(text2), "310: concentration is out of range");
  }
  std::string text3 = StationHeader();
  for (std::size_t i = 0; i < 500; ++i) text3 += (i == 200 ? badNumberAndYear : "") + lines[i];
  EXPECT_EQ(FailureOf(text3), "210: discharge is out of range");
}

}  // namespace
}  // namespace zark

namespace zark {
namespace {

TEST(ReadStationFile, LinesShorterThanTheBuffersExpectGrowThem) {
  // The value buffers start at a size for lines of 32 bytes: lines of 9 and 17 bytes make them
  // grow, and every value is kept in order.
  for (const std::string& form : {std::string("        \n"), std::string("1 2 3 4 5 6 7 8 \n")}) {
    std::string text = StationHeader();
    for (int i = 0; i < 20000; ++i) {
      // For i from 0 to 19999, i % 7 == 3 holds for i = 3, 10, and so on up to 19995. That is 2857
      // lines whose Q and L are -99.
      text += i % 7 == 3 ? "1 2 3 4 -99 6 7 -99 \n" : form;
    }
    const StationFile slots = Parse(text);
    const StationValues values = ParseStationValues(text, "s.txt", '.');
    for (const auto& [series, valid] :
         {std::pair{&slots.q, &values.q}, std::pair{&slots.c, &values.c},
          std::pair{&slots.l, &values.l}}) {
      std::vector<float> expected;
      // Slots 9 up to lineCount - 1 are the data lines. The final slot of 0 at index lineCount is
      // left out.
      for (long k = 9; k < slots.lineCount; ++k) {
        if ((*series)[k] != MissingValue) expected.push_back((*series)[k]);
      }
      EXPECT_TRUE(std::equal(valid->begin(), valid->end(), expected.begin(), expected.end()));
    }
    EXPECT_EQ(values.q.size(), 20000u - 2857u);  // every seventh line misses Q and L
    // C is never -99 in either form, so every line gives a concentration.
    EXPECT_EQ(values.c.size(), 20000u);
  }
}

}  // namespace
}  // namespace zark
