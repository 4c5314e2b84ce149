// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculation_run.h"

#include "system/path_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zark {
namespace {

using testing::DataLine;
using testing::ExampleStation;
using testing::kExampleRow;
using testing::StationHeader;

/// A sink that keeps every call, in order.
struct RecordingSink : StatusSink {
  // Each call is stored as text, so a test can compare the whole sequence, order included, with
  // one vector equality.
  void SetBusy(bool busy) override { calls.push_back(busy ? "busy on" : "busy off"); }
  void SetStatus(const std::string& text) override { calls.push_back("status " + text); }
  void ShowFailure(const std::string& text, const std::string& title) override {
    calls.push_back("failure " + title + ": " + text);
  }
  std::vector<std::string> calls;
};

// The exact text every failing run shows, with "\n\r" between its two sentences as written.
const std::string kFailureCall =
    "failure User Error: Wrong input files.\n\rCheck them again, please.";

// Parses, summarises and formats one station text with the same separator at each step, giving the
// row without touching disk.
std::string Row(const std::string& station, const std::string& fileName, char separator = '.') {
  StationFile file = ParseStationFile(station, fileName, separator);
  const SeriesSummary summary = ComputeSeriesSummary(file, fileName, separator);
  return FormatSummaryRow(file, summary, fileName, separator);
}

// Splits on every ';' without quoting. The list starts with one empty field, so "" gives 1 field,
// "a;b" gives 2, and a 59-field row holds 58 semicolons.
std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields(1);
  for (char ch : row) {
    if (ch == ';') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  return fields;
}

#ifndef _WIN32
// Counts entries in /proc/self/fd. The iterator's own descriptor is counted both times, so equal
// counts still mean nothing leaked.
long OpenDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator());
}
#endif

// The same station with ',' as separator changes every decimal point in the row to a comma.
TEST(SummaryFile, TheWorkedExampleRow) {
  EXPECT_EQ(Row(ExampleStation(), "test.txt"), kExampleRow);
  EXPECT_EQ(Row(ExampleStation(), "test.txt", ','),
            "TEST RIVER;GAUGE7;258,98;45,000000;-100,000000;0,0;2000;2001;test.txt;5,50;2,87;"
            "5,56;3,02;7,83;4,26;10;1;2;3;4;5;6;7;8;9;10;10;10;10;9;10;10;20;40;50;60;70;80;90;"
            "100;100;100;100;9;1;1;2;3;4;6;7;8;9;10;10;10;10;72;77");
}

TEST(SummaryFile, EveryRowHasTheFieldsOfTheHeader) {
  // Every case below must give as many fields as the header has.
  ASSERT_EQ(Fields(SummaryHeaderLine).size(), 59u);
  // A single day whose last value is -99; the expected fields show it as missing load figures.
  const std::string noLoad = StationHeader() + DataLine("1990", "1", "2", "-99");
  // The drainage area 38.6123 supplies the yields in fields 3, 14 and 15.
  const std::string yieldHalf = StationHeader("N", "I", "38.6123") +
                                DataLine("1990", "1", "2", "2") + DataLine("1990", "1", "2", "3");
  // 3650 identical data lines; the case expects field 6 to read 10.0 and field 16 to read 3650.
  std::string tenYears = StationHeader();
  for (int day = 0; day < 3650; ++day) tenYears += DataLine("1990", "1", "1", "1");
  struct Case {
    std::string station;
    char separator;
    // Field numbers count from 1, hence number - 1 when indexing.
    std::vector<std::pair<int, std::string>> fields;  // field number from 1, expected text
  };
  const Case cases[] = {
      {StationHeader(),
       '.',
       {{6, "0.0"},
        {7, "-99"},
        {8, "-99"},
        {10, "-99.00"},
        {16, "0"},
        {17, "-99"},
        {27, "-99"},
        {29, "-99"},
        {58, "-99"},
        {59, "-99"}}},
      {noLoad, '.', {{12, "-99.00"}, {13, "-99.00"}, {14, "-99.00"}, {15, "-99.00"}, {44, "0"}}},
      {noLoad, ',', {{12, "-99,00"}, {15, "-99,00"}, {10, "1,00"}, {11, "0,00"}}},
      {yieldHalf, '.', {{3, "100.00"}, {12, "2.50"}, {14, "9.13"}, {15, "1.83"}}},
      {tenYears, '.', {{6, "10.0"}, {16, "3650"}}},
      // A text never breaks the row: ";" is written as ",", CR and LF as a space.
      {StationHeader("a;b\rc", ";GAUGE;") + DataLine("1990", "1", "2", "3"),
       '.',
       {{1, "a,b c"}, {2, ",GAUGE,"}, {9, "s,x y.txt"}}},
      // A drainage area of -99 or below zero is missing, and so are the yields.
      {StationHeader("N", "I", "-99") + DataLine("1990", "1", "2", "3"),
       '.',
       {{3, "-99"}, {12, "3.00"}, {14, "-99.00"}, {15, "-99.00"}}},
      {StationHeader("N", "I", "-5") + DataLine("1990", "1", "2", "3"),
       ',',
       {{3, "-99"}, {14, "-99,00"}, {15, "-99,00"}}},
  };
  for (const auto& c : cases) {
    // The file name holds ';' and a line feed, so field 9 shows names cleaned like station texts:
    // "s,x y.txt".
    const auto fields = Fields(Row(c.station, "s;x\ny.txt", c.separator));
    EXPECT_EQ(fields.size(), 59u);
    for (const auto& [number, text] : c.fields) {
      EXPECT_EQ(fields[number - 1], text) << "field " << number;
    }
  }
}

// A separator is added only when the directory does not already end with one. On Windows "/data"
// still gets a backslash.
TEST(InputPath, JoinsWithOneSeparator) {
#ifdef _WIN32
  EXPECT_EQ(InputPath("C:\\", "a.txt"), "C:\\a.txt");
  EXPECT_EQ(InputPath("C:\\data", "a.txt"), "C:\\data\\a.txt");
  EXPECT_EQ(InputPath("C:/data/", "a.txt"), "C:/data/a.txt");
  EXPECT_EQ(InputPath("/data", "a.txt"), "/data\\a.txt");
#else
  EXPECT_EQ(InputPath("/", "a.txt"), "/a.txt");
  EXPECT_EQ(InputPath("/data", "a.txt"), "/data/a.txt");
  EXPECT_EQ(InputPath("/data/", "a.txt"), "/data/a.txt");
#endif
}

// The fixture supplies dir, Write and Read. Entries marks every named file as selected, and tests
// unselect entries by index.
class CalculationRun : public testing::TempDirTest {
protected:
  std::vector<FileEntry> Entries(std::initializer_list<const char*> names) const {
    std::vector<FileEntry> entries;
    for (const char* name : names) entries.push_back({name, true});
    return entries;
  }
  // SummaryHeaderLine followed by CRLF, the line ending every .sed line carries.
  std::string Header() const { return SummaryHeaderLine + "\r\n"; }

  RecordingSink sink;
};

// Rows follow list order, not name order, so b.txt comes first. The unselected invalid file is
// never read and gets no status line.
TEST_F(CalculationRun, WritesEverySelectedFileInListOrder) {
  Write("b.txt", ExampleStation());
  Write("a.txt", ExampleStation());
  Write("skipped.txt", "not a station file");
  auto entries = Entries({"b.txt", "skipped.txt", "a.txt"});
  entries[1].selected = false;
  const auto result = dir / "zark.sed";
  RunCalculation(result.string(), dir.string(), entries, sink, '.');

  std::string expectedB = kExampleRow;
  // Swaps the 8 characters of "test.txt" in the example row for this file's name.
  expectedB.replace(expectedB.find("test.txt"), 8, "b.txt");
  std::string expectedA = kExampleRow;
  expectedA.replace(expectedA.find("test.txt"), 8, "a.txt");
  EXPECT_EQ(Read(result), Header() + expectedB + "\r\n" + expectedA + "\r\n");
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"busy on", "status Actual file: b.txt",
                                                  "status Actual file: a.txt",
                                                  "status Calculation finished", "busy off"}));
}

TEST_F(CalculationRun, NoSelectedFileGivesTheHeaderAlone) {
  const auto result = dir / "zark.sed";
  // The old contents are replaced, not appended to, even when no file is selected.
  Write("zark.sed", "old contents that the run replaces");
  RunCalculation(result.string(), dir.string(), {{"a.txt", false}}, sink, '.');
  EXPECT_EQ(Read(result), Header());
  EXPECT_EQ(sink.calls.back(), "busy off");
  EXPECT_EQ(sink.calls[sink.calls.size() - 2], "status Calculation finished");
}

// b.txt does not exist, so the run stops there and c.txt is never read. "busy off" precedes the
// failure and the status that names the path.
TEST_F(CalculationRun, AFailingFileEndsTheRunAndKeepsTheRowsBefore) {
  Write("a.txt", ExampleStation());
  Write("c.txt", ExampleStation());
  const auto result = dir / "zark.sed";
  RunCalculation(result.string(), dir.string(), Entries({"a.txt", "b.txt", "c.txt"}), sink, '.');

  std::string expectedA = kExampleRow;
  expectedA.replace(expectedA.find("test.txt"), 8, "a.txt");
  EXPECT_EQ(Read(result), Header() + expectedA + "\r\n");
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"busy on", "status Actual file: a.txt",
                                      "status Actual file: b.txt", "busy off", kFailureCall,
                                      "status " + InputPath(dir.string(), "b.txt") +
                                          ": cannot open: No such file or directory"}));
}

// The format follows the result's extension regardless of case. "csv" without a dot is sed, and
// each output must start with exactly one of the three prefixes.
TEST_F(CalculationRun, AResultNameEndingInCsvOrGeoJsonWritesThatFormat) {
  Write("a.txt", ExampleStation());
  for (const char* name : {"r.csv", "R.CSV", "r.geojson", "r.sed", "r.txt", "csv"}) {
    const auto result = dir / name;
    RunCalculation(result.string(), dir.string(), Entries({"a.txt"}), sink, '.');
    const std::string text = Read(result);
    const SummaryFormat format = SummaryFormatOfPath(result.string());
    EXPECT_EQ(text.starts_with("name,station_id,"), format == SummaryFormat::kCsv) << name;
    EXPECT_EQ(text.starts_with("{\"type\":\"FeatureCollection\""),
              format == SummaryFormat::kGeoJson)
        << name;
    EXPECT_EQ(text.starts_with(SummaryHeaderLine + "\r\n"), format == SummaryFormat::kSed) << name;
  }
  EXPECT_EQ(SummaryFormatOfPath("a/R.CSV"), SummaryFormat::kCsv);
  EXPECT_EQ(SummaryFormatOfPath("a.GeoJSON"), SummaryFormat::kGeoJson);
  // Only the last extension decides, so "a.csv.sed" is sed.
  EXPECT_EQ(SummaryFormatOfPath("a.csv.sed"), SummaryFormat::kSed);
}

#ifndef _WIN32
// A missing directory, a full device and a directory as the result each give exactly one failure
// call, and the missing directory is not created.
TEST_F(CalculationRun, ResultFilesThatCannotBeWrittenFail) {
  Write("a.txt", ExampleStation());
  for (const std::string& result : std::vector<std::string>{
           (dir / "missing" / "zark.sed").string(), std::string("/dev/full"), dir.string()}) {
    sink.calls.clear();
    RunCalculation(result, dir.string(), Entries({"a.txt"}), sink, '.');
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), kFailureCall), 1) << result;
    // The status line names the result file and why it failed.
    EXPECT_TRUE(sink.calls.back().starts_with("status " + result + ": cannot "))
        << sink.calls.back();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

  // WriteSummaryFile returns failures instead of telling a sink, so the reasons themselves can be
  // checked.
  const auto failures = WriteSummaryFile("/dev/full", {{dir / "a.txt", "a.txt"}}, {});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].reason(), "cannot write result file: No space left on device");
  const auto missing = WriteSummaryFile(dir / "missing" / "zark.sed", {}, {});
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].reason(), "cannot create result file: No such file or directory");
}
#endif

#ifndef _WIN32
// A result path that reaches the station file directly, through "sub/..", or through a symlink
// fails, and the station's bytes stay unchanged.
TEST_F(CalculationRun, NeverWritesOverASelectedStationFile) {
  const std::string station = ExampleStation();
  Write("a.txt", station);
  std::filesystem::create_directory(dir / "sub");
  for (const auto& result : {dir / "a.txt", dir / "sub" / ".." / "a.txt"}) {
    sink.calls.clear();
    RunCalculation(result.string(), dir.string(), Entries({"a.txt"}), sink, '.');
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), kFailureCall), 1);
    EXPECT_EQ(Read(dir / "a.txt"), station);
  }
  std::filesystem::create_symlink(dir / "a.txt", dir / "link.sed");
  const auto failures = WriteSummaryFile(dir / "link.sed", {{dir / "a.txt", "a.txt"}}, {});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].reason(), "result file is one of the station files");
  EXPECT_EQ(Read(dir / "a.txt"), station);
}
#endif

// With keepGoing, onFileStarted still fires for each input, failing ones included. Only a.txt and
// d.txt get rows, so header plus two rows make 3 line feeds.
TEST_F(CalculationRun, KeepGoingSkipsFailingFilesAndReportsEach) {
  Write("a.txt", ExampleStation());
  Write("b.txt", StationHeader() + "1 2 3\r\n");
  Write("d.txt", ExampleStation());
  SummaryOptions options;
  options.keepGoing = true;
  std::vector<std::string> started;
  options.onFileStarted = [&](const SummaryInput& input) { started.push_back(input.fileName); };
  const auto result = dir / "out.sed";
  const auto failures = WriteSummaryFile(result,
                                         {{dir / "a.txt", "a.txt"},
                                          {dir / "b.txt", "b.txt"},
                                          {dir / "c.txt", "c.txt"},
                                          {dir / "d.txt", "d.txt"}},
                                         options);
  ASSERT_EQ(failures.size(), 2u);
  // what() joins path, line and reason; the c.txt message, which has no line, shows no line part.
  EXPECT_EQ(failures[0].what(),
            (dir / "b.txt").string() + ":10: data line does not end with a space");
  EXPECT_EQ(failures[1].what(),
            (dir / "c.txt").string() + ": cannot open: No such file or directory");
  EXPECT_EQ(started, (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
  const std::string rows = Read(result);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3);
  EXPECT_NE(rows.find(";d.txt;"), std::string::npos);
}

#ifndef _WIN32
// Two runs that fail on a station, and two that fail on the result, must leave the descriptor
// count unchanged. Three of them end in the failure call.
TEST_F(CalculationRun, LeavesNoFileOpen) {
  Write("a.txt", ExampleStation());
  Write("bad.txt", StationHeader() + "x\r\n");
  const long before = OpenDescriptors();
  RunCalculation((dir / "ok.sed").string(), dir.string(), Entries({"a.txt", "a.txt"}), sink, '.');
  RunCalculation((dir / "bad.sed").string(), dir.string(), Entries({"a.txt", "bad.txt"}), sink,
                 '.');
  RunCalculation("/dev/full", dir.string(), Entries({"a.txt"}), sink, '.');
  RunCalculation((dir / "no" / "x.sed").string(), dir.string(), Entries({"a.txt"}), sink, '.');
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), kFailureCall), 3);
}
#endif

#ifndef _WIN32
// Files only, in byte order: '.' before digits, digits before capitals, capitals before lowercase.
// "10" precedes "9", and the subdirectory is left out.
TEST_F(CalculationRun, ListsTheFilesOfADirectoryInNameOrder) {
  for (const char* name : {"b", "B", ".hidden", "a.txt", "10", "9"}) Write(name, "");
  std::filesystem::create_directory(dir / "subdir");
  EXPECT_EQ(ListDirectoryFiles(dir),
            (std::vector<std::string>{".hidden", "10", "9", "B", "a.txt", "b"}));
  EXPECT_EQ(testing::ReasonOf([&] { ListDirectoryFiles(dir / "missing"); }),
            "cannot list directory: No such file or directory");
}
#endif

#ifdef _WIN32
// The read-only file must keep "earlier". Write permission is given back after the checks.
TEST_F(CalculationRun, ResultFilesThatCannotBeWrittenFail) {
  Write("a.txt", ExampleStation());
  const auto readOnly = Write("read-only.sed", "earlier");
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  struct Case {
    std::filesystem::path result;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "missing" / "zark.sed", "cannot create result file: No such file or directory"},
      {dir, "cannot create result file: Is a directory"},
      {readOnly, "cannot create result file: Permission denied"},
  };
  for (const auto& c : cases) {
    sink.calls.clear();
    RunCalculation(PathText(c.result), PathText(dir), Entries({"a.txt"}), sink, '.');
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), kFailureCall), 1);
    const auto failures = WriteSummaryFile(c.result, {{dir / "a.txt", "a.txt"}}, {});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason(), c.reason);
  }
  EXPECT_EQ(Read(readOnly), "earlier");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

// On a case-insensitive file system, writing "B" reuses the file "b". The listing shows "b", but
// its contents are "B".
TEST_F(CalculationRun, ListsTheFilesOfADirectoryInNameOrder) {
  // Names that differ only in case name one file here: the listing shows it as created.
  for (const char* name : {"b", "B", ".hidden", "a.txt", "10", "9", "estaci\xC3\xB3n.txt"}) {
    Write(name, name);
  }
  std::filesystem::create_directory(dir / "subdir");
  EXPECT_EQ(ListDirectoryFiles(dir),
            (std::vector<std::string>{".hidden", "10", "9", "a.txt", "b", "estaci\xC3\xB3n.txt"}));
  EXPECT_EQ(Read(dir / "b"), "B");
  EXPECT_TRUE(testing::ReasonOf([&] {
                ListDirectoryFiles(dir / "missing");
              }).starts_with("cannot list directory: "));
}
#endif

}  // namespace
}  // namespace zark
