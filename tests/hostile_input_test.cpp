// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input: every case either reads or fails cleanly, with the file, the line and a
// reason; no crash, no hang, no descriptor left open, no row lost.

#include "calculation_run.h"
#include "engine_failure.h"
#include "file_access.h"
#include "series_statistics.h"
#include "station_file.h"
#include "test_support.h"
#include "tool_paths.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdlib>
#include <thread>

namespace zark {
namespace {

using testing::DataLine;
using testing::ExampleStation;
using testing::StationHeader;

/// What reading `bytes` gives: "reads" or "LINE: reason".
std::string Outcome(const std::string& bytes) {
  // The three stages run one after another, so a case reads only when parsing, summing and
  // formatting the row all pass; any EngineFailure becomes its line and reason, and any other
  // exception fails the test.
  try {
    StationFile station = ParseStationFile(bytes, "h.txt", '.');
    const SeriesSummary summary = ComputeSeriesSummary(station, "h.txt", '.');
    FormatSummaryRow(station, summary, "h.txt", '.');
    return "reads";
  } catch (const EngineFailure& failure) {
    return std::to_string(failure.line()) + ": " + failure.reason();
  }
}

// One data line for the year 2000 after the header, with `q` in the discharge place and 1 in the
// other value fields, so each discharge case differs in that field alone.
std::string WithQ(const std::string& q) {
  return StationHeader() + DataLine("2000", q, "1", "1");
}

TEST(HostileInput, EachCaseReadsOrFailsWithAReason) {
  const std::string header = StationHeader();
  std::string crOnly = ExampleStation();
  std::erase(crOnly, '\n');
  struct Case {
    const char* name;
    std::string bytes;
    const char* outcome;
  };
  // 50 << 20 is 52,428,800 bytes. The NUL data line passes its length, 22, so the string keeps the
  // NUL and what follows it; without the length the string would end at the NUL. In the last case
  // each discharge of 3e38 fits in single precision but their sum, 6e38, does not, and that
  // failure belongs to no line.
  const Case cases[] = {
      {"empty file", "", "1: file ends before its nine header lines"},
      {"NUL bytes", std::string(4096, '\0'), "2: file ends before its nine header lines"},
      {"50 MB line without a space", std::string(50 << 20, 'x'),
       "2: file ends before its nine header lines"},
      {"50 MB data line", header + std::string(50 << 20, '7') + " \r\n",
       "10: data line has fewer than eight fields"},
      {"10,000 spaces", header + std::string(10000, ' ') + "\r\n",
       "10: data line has more than nine fields"},
      {"CR-only line ends", crOnly, "2: file ends before its nine header lines"},
      {"NUL bytes in a data line", header + std::string("0 2000 0 0 1\0 2 0 3 \r\n", 22), "reads"},
      {"3,000-digit discharge", WithQ(std::string(3000, '9')), "10: discharge is out of range"},
      {"3,000 leading zeros", WithQ(std::string(3000, '0') + "12.5"), "reads"},
      {"3,000-digit fraction", WithQ("0." + std::string(3000, '0') + "5"), "reads"},
      {"exponent 1E999999999", WithQ("1E999999999"), "10: discharge is out of range"},
      {"exponent 1E-999999999", WithQ("1E-999999999"), "reads"},
      {"exponent of 30 digits", WithQ("1E" + std::string(30, '9')),
       "10: discharge is out of range"},
      {"year 1E999999999", header + DataLine("1E999999999", "1", "1", "1"),
       "10: year is out of range"},
      {"load just beyond single precision", StationHeader() + DataLine("2000", "1", "1", "3.5e38"),
       "10: load is out of range"},
      {"sum beyond single precision", WithQ("3e38") + DataLine("2000", "3e38", "1", "1"),
       "0: sum of discharges overflows single precision"},
  };
  // Each mismatch names its case.
  for (const auto& c : cases) EXPECT_EQ(Outcome(c.bytes), c.outcome) << c.name;
}

TEST(HostileInput, EveryHeaderLineOneByteShort) {
  // The lengths each header line needs; the area and the ignored lines may be shorter.
  const std::size_t needed[9] = {25, 28, 0, 29, 28, 0, 0, 0, 0};
  // Index i is header line i + 1; a zero in `needed` means the line has no minimum length, so
  // shortening it still reads.
  const char* failures[9] = {"1: name line is shorter than 25 characters",
                             "2: identifier line is shorter than 28 characters",
                             "reads",
                             "4: latitude line is shorter than 29 characters",
                             "5: longitude line is shorter than 28 characters",
                             "reads",
                             "reads",
                             "reads",
                             "reads"};
  for (int shortLine = 0; shortLine < 9; ++shortLine) {
    std::string bytes;
    const char* values[9] = {"NAME", "ID", "100", "450000", "1000000", "", "", "", ""};
    for (int i = 0; i < 9; ++i) {
      if (i == shortLine) {
        // The chosen line gets one character fewer than it needs, or no characters where nothing
        // is needed.
        bytes += std::string(needed[i] > 0 ? needed[i] - 1 : 0, 'h') + "\r\n";
      } else {
        // Every other line gets its needed number of characters before its value, or 22 where none
        // is needed, so only the chosen line is short.
        bytes += std::string(needed[i] > 0 ? needed[i] : 22, 'h') + values[i] + "\r\n";
      }
    }
    // A valid data line follows, so a header that passes gives "reads".
    EXPECT_EQ(Outcome(bytes + DataLine("2000", "1", "1", "1")), failures[shortLine])
        << "line " << shortLine;
  }
}

TEST(HostileInput, TenMillionShortLines) {
  // Nine header lines, then empty lines: the first ends the data, every slot is a missing day.
  StationFile station = ParseStationFile(StationHeader() + std::string(10'000'000, '\n'), "h", '.');
  // 9 header lines and 10,000,000 empty ones are all counted, though the first empty line ends the
  // data.
  EXPECT_EQ(station.lineCount, 10'000'009);
  EXPECT_EQ(station.dataLineCount, 0);
  const SeriesSummary summary = ComputeSeriesSummary(station, "h", '.');
  EXPECT_EQ(summary.countQ, 0);
  // With no discharge read, the mean is given as the missing marker.
  EXPECT_EQ(summary.meanQ, MissingValue);
}

class HostileFiles : public testing::TempDirTest {};

#ifndef _WIN32
TEST_F(HostileFiles, FiveMillionLinesInTheWorstOrderForAPartitionSort) {
  constexpr long kLines = 5'000'000;
  // Both paths are put in single quotes so that spaces in them survive the shell.
  const std::string make = std::string("'") + ZARK_MAKE_STATIONS + "' -n 1 --worst-order " +
                           std::to_string(kLines) + " -o '" + dir.string() + "'";
  // Reading is pointless unless the tool exited with 0.
  ASSERT_EQ(std::system(make.c_str()), 0);
  const FileBytes bytes = ReadRegularFile(dir / "station_00001.txt");
  StationValues station = ParseStationValues(bytes.view(), "h", '.');
  const SeriesSummary summary = ComputeSeriesSummary(station, "h", '.');
  // The expected ranks imply the discharges 1 to kLines: slot 0 holds the least, slot 10 the
  // greatest, slot 5 2,500,001.
  EXPECT_EQ(summary.countQ, kLines);
  EXPECT_EQ(summary.ranksQ.slots[0], 1);
  EXPECT_EQ(summary.ranksQ.slots[5], 2'500'001);
  // 5,000,000 is below 2^24, so it is exact as a float.
  EXPECT_EQ(summary.ranksQ.slots[10], static_cast<float>(kLines));
  EXPECT_EQ(summary.ranksL.p99, 4'950'001);
  // The summary leaves station.q in ascending order, so it sorts the values in place.
  EXPECT_TRUE(std::is_sorted(station.q.begin(), station.q.end()));
}
#endif

#ifndef _WIN32
TEST_F(HostileFiles, WhatIsNoStationFileFailsCleanly) {
  std::filesystem::create_directory(dir / "a directory");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // /proc/self/mem opens, but a read at its start fails with EIO; a missing file fails at open, so
  // each stage of reading gives its own reason.
  const std::pair<std::filesystem::path, const char*> cases[] = {
      {dir / "a directory", "is a directory"},
      {dir / "fifo", "not a regular file"},
      {"/proc/self/mem", "cannot read: Input/output error"},
      {dir / "missing", "cannot open: No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      ReadStationFile(path, '.');
      // Reached only when the read throws nothing.
      ADD_FAILURE() << path << " read";
    } catch (const EngineFailure& failure) {
      EXPECT_EQ(failure.path(), path.string());
      EXPECT_EQ(failure.reason(), reason);
    }
  }
  // Root is not stopped by file permissions, so this case runs only for other users.
  if (geteuid() != 0) {
    const auto locked = Write("locked.txt", ExampleStation());
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(testing::ReasonOf([&] { ReadStationFile(locked, '.'); }),
              "cannot open: Permission denied");
  }
}
#endif

#ifndef _WIN32
TEST_F(HostileFiles, AFifoSwappedInUnderTheNameIsNeverWaitedOn) {
  // Another process puts a FIFO and a station file in turn under one name while it is read:
  // every read ends, with the station or with a failure.
  Write("station.txt", ExampleStation());
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const auto name = dir / "x.txt";
  std::filesystem::copy_file(dir / "station.txt", name);
  std::atomic<bool> done{false};
  // Each round links the FIFO or the station file as "next" and renames it over x.txt; rename
  // replaces the name in one step, so a reader always finds x.txt, and "next" is gone again for
  // the following link.
  std::thread swapper([&] {
    for (int swap = 0; swap < 4000; ++swap) {
      std::filesystem::create_hard_link(dir / (swap % 2 == 0 ? "fifo" : "station.txt"),
                                        dir / "next");
      std::filesystem::rename(dir / "next", name);
    }
    done = true;
  });
  long reads = 0;
  // Opening a FIFO that has no writer would block, so a read that waited on it would keep this
  // loop from ending.
  while (!done) {
    ++reads;
    try {
      // ExampleStation has 19 lines, so a read that succeeds got the whole station file.
      EXPECT_EQ(ReadStationFile(name, '.').lineCount, 19);
    } catch (const EngineFailure& failure) {
      EXPECT_EQ(failure.reason(), "not a regular file");
    }
  }
  swapper.join();
  // At least one read must have run while the swaps went on.
  EXPECT_GT(reads, 0);
}
#endif

#ifndef _WIN32
TEST_F(HostileFiles, ResultPathsThatCannotBeWritten) {
  Write("a.txt", ExampleStation());
  std::filesystem::path readOnly = "/sys/kernel/notes";  // refused even to root
  // For a user other than root, a file with only owner read permission is used instead.
  if (geteuid() != 0) {
    readOnly = Write("read-only.sed", "");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  }
  // A directory fails at creation; /dev/full opens, but every write to it fails with ENOSPC.
  std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {dir, "cannot create result file: Is a directory"},
      {"/dev/full", "cannot write result file: No space left on device"},
  };
  // The case is dropped where that path does not exist.
  if (std::filesystem::exists(readOnly)) {
    cases.emplace_back(readOnly, "cannot create result file: Permission denied");
  }
  for (const auto& [result, reason] : cases) {
    const auto failures = WriteSummaryFile(result, {{dir / "a.txt", "a.txt"}}, {});
    // Each result path here must give exactly one failure.
    ASSERT_EQ(failures.size(), 1u) << result;
    EXPECT_EQ(failures[0].reason(), reason);
  }
}
#endif

#ifndef _WIN32
TEST_F(HostileFiles, NoDescriptorStaysOpenAndNoRowIsLost) {
  std::filesystem::create_directory(dir / "sub");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  Write("good.txt", ExampleStation());
  Write("empty.txt", "");
  Write("bad.txt", StationHeader() + std::string(100, ' ') + "\r\n");
  // Of the eight inputs only the three good.txt give rows; empty.txt, sub, fifo, bad.txt and the
  // absent none fail, which is 5 failures with keepGoing.
  const std::vector<std::string> names = {"good.txt", "empty.txt", "sub",  "good.txt",
                                          "fifo",     "bad.txt",   "none", "good.txt"};
  std::vector<SummaryInput> inputs;
  for (const auto& name : names) inputs.push_back({dir / name, name});

  // Counts the entries of /proc/self/fd; the iterator's own descriptor is counted in both calls
  // alike.
  const auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const long before = openDescriptors();
  for (unsigned jobs : {1u, 3u}) {
    for (bool keepGoing : {false, true}) {
      SummaryOptions options;
      options.jobs = jobs;
      options.keepGoing = keepGoing;
      const auto failures = WriteSummaryFile(dir / "out.sed", inputs, options);
      // Without keepGoing the run stops at empty.txt, the second input, with 1 failure.
      EXPECT_EQ(failures.size(), keepGoing ? 5u : 1u);
      // The header and every row before the first failing file; with keepGoing every good row.
      const std::string rows = Read(dir / "out.sed");
      // Stopping leaves the header and the first good.txt row, 2 lines; keepGoing gives the header
      // and three rows, 4, with 1 and with 3 jobs alike.
      EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), keepGoing ? 4 : 2);
      // The same inputs written to /dev/full end with the write failure as the last one listed.
      const auto failuresAtFull = WriteSummaryFile("/dev/full", inputs, options);
      EXPECT_EQ(failuresAtFull.back().reason(),
                "cannot write result file: No space left on device");
    }
  }
  // Eight runs, written and failed alike, must leave the count as it was.
  EXPECT_EQ(openDescriptors(), before);
}
#endif

}  // namespace
}  // namespace zark
