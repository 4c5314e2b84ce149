// SPDX-License-Identifier: GPL-3.0-or-later
// zark-summary as a user runs it: the real binary, its result file, stderr and exit status.

#include "calculation_run.h"
#include "tool_paths.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <locale>
#include <thread>

namespace zark {
namespace {

using testing::ExampleStation;
using testing::kExampleRow;
using testing::StationHeader;

using testing::Outcome;

class ZarkSummary : public testing::ToolTest {
protected:
  /// Runs the tool in the test directory with `arguments` (shell words).
  Outcome Run(const std::string& arguments, const std::string& environment = "LC_ALL=C") {
    // `environment` follows "env", so it may hold assignments or also "-u" options, as in the
    // numeric locale case.
    return RunTool(ZARK_SUMMARY, arguments, "env " + environment);
  }

  /// Every path below the test directory, in order: what a run created or removed shows.
  std::vector<std::string> EveryPath() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  static std::string RowFor(const std::string& fileName) {
    std::string row = kExampleRow;
    // 8 is the length of "test.txt". Only its first occurrence is replaced, and the row keeps just
    // the file name without its directory.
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
  // in/nested is not read. "A.txt" sorts before "b.txt" in byte order, and --verbose prints each
  // path as it is read.
  const Outcome outcome = Run("-o out.sed --verbose in z.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "in/A.txt\nin/b.txt\nz.txt\n");
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("A.txt") + RowFor("b.txt") + RowFor("z.txt"));

  // A summary file inside the directory is left out of it; named, it is a station file.
  ASSERT_EQ(Run("-o in/zark.sed in").status, 0);
  // The second run meets the zark.sed of the first inside `in` and leaves it out, so the rows stay
  // the same.
  ASSERT_EQ(Run("-o in/zark.sed in").status, 0);
  EXPECT_EQ(Read(dir / "in" / "zark.sed"), header + RowFor("A.txt") + RowFor("b.txt"));
  // Named as an input, the same file is a station file, and the result may not replace it.
  EXPECT_EQ(Run("-o in/zark.sed in/zark.sed").err,
            "in/zark.sed: result file is one of the station files\n");
}

TEST_F(ZarkSummary, ADirectoryLeavesOutEverySummaryFileInIt) {
  std::filesystem::create_directory(dir / "in");
  Write("in/a.txt", ExampleStation());
  ASSERT_EQ(Run("-o in/zark.sed in").status, 0);  // as the window writes it
  // A header ending in LF only, and a header with no line end at all, are both still recognised as
  // summaries.
  Write("in/lf.sed", SummaryHeaderLine + "\n");
  Write("in/only-header.sed", SummaryHeaderLine);
  Write("in/b.txt", ExampleStation());
  Write("in/not-quite.sed", SummaryHeaderLine + ";\r\n");  // a station file that fails
  // What the other formats and tools write beside the station files.
  ASSERT_EQ(Run("--format csv -o in/z.csv in").status, 1);
  ASSERT_EQ(Run("--format geojson -o in/z.geojson in").status, 1);
  Write("in/p.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  Write("in/p.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");

  // It does not appear in the verbose listing below at all.
  Write("in/.zark-0123456789ab.tmp", "");  // left by a killed run
  // A CSV summary of an earlier version, whose identifier column was "id".
  std::string earlierCsv = MakeSummaryWriter(SummaryFormat::kCsv, '.')->Start();
  // 12 is the length of ",station_id,". The earlier header with ",id," must still be recognised as
  // a summary.
  earlierCsv.replace(earlierCsv.find(",station_id,"), 12, ",id,");
  Write("in/old.csv", earlierCsv + "A,1,,,,0,,,a.txt,,,,,,,0,,,,,,,,,,,,,0\n");

  const Outcome outcome = Run("--verbose --keep-going -o other.sed in");
  EXPECT_EQ(outcome.status, 1);
  // The listing follows name order and gives the kind of each file it leaves out. The one failure,
  // in not-quite.sed, appears after the whole listing.
  EXPECT_EQ(outcome.err,
            "in/a.txt\nin/b.txt\n"
            "in/lf.sed\nin/lf.sed: left out: a summary file\n"
            "in/not-quite.sed\n"
            "in/old.csv\nin/old.csv: left out: a summary file\n"
            "in/only-header.sed\nin/only-header.sed: left out: a summary file\n"
            "in/p.png\nin/p.png: left out: a picture\n"
            "in/p.svg\nin/p.svg: left out: a picture\n"
            "in/z.csv\nin/z.csv: left out: a summary file\n"
            "in/z.geojson\nin/z.geojson: left out: a summary file\n"
            "in/zark.sed\nin/zark.sed: left out: a summary file\n"
            "in/not-quite.sed:2: file ends before its nine header lines\n");
  EXPECT_EQ(Read(dir / "other.sed"), header + RowFor("a.txt") + RowFor("b.txt"));
}

TEST_F(ZarkSummary, NoSpellingOfAStationFileIsTakenForTheResult) {
  std::filesystem::create_directories(dir / "d" / "sub");
  Write("d/b.txt", ExampleStation());
  Write("a.txt", ExampleStation());
  std::filesystem::create_symlink("d/b.txt", dir / "link.sed");
  std::filesystem::create_symlink("new.sed", dir / "dangling.txt");
  // link.sed points to an input, dangling.txt points to new.sed, which does not exist, and
  // hard.sed shares its file with a.txt.
  std::filesystem::create_hard_link(dir / "a.txt", dir / "hard.sed");
  const auto before = EveryPath();
  struct Case {
    const char* arguments;
    const char* result;
  };
  // Each spelling reaches a station file: by name, through "..", through a symbolic link, as a
  // missing file that is also named as an input, through a dangling input link, or through a hard
  // link. --keep-going does not change the refusal.
  const Case cases[] = {
      {"-o d/b.txt d", "d/b.txt"},
      {"-o d/sub/../b.txt d", "d/sub/../b.txt"},
      {"-o link.sed d", "link.sed"},
      {"-o new.sed a.txt new.sed", "new.sed"},
      {"-o new.sed a.txt dangling.txt", "new.sed"},
      {"-o hard.sed a.txt", "hard.sed"},
      {"--keep-going -o ./d/../a.txt d a.txt", "./d/../a.txt"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.arguments;
    EXPECT_EQ(outcome.err, std::string(c.result) + ": result file is one of the station files\n")
        << c.arguments;
    // Besides the message, nothing is created, removed or left behind.
    EXPECT_EQ(EveryPath(), before) << c.arguments;
    EXPECT_EQ(Read(dir / "d" / "b.txt"), ExampleStation());
    EXPECT_EQ(Read(dir / "a.txt"), ExampleStation());
  }
}

// Spellings that the system resolves to no file at all: text rules would drop `x/..` and
// write over the station file, the system fails to create them, and so does the run.
TEST_F(ZarkSummary, AResultPathThatLeadsNowhereWritesNothing) {
  std::filesystem::create_directories(dir / "d");
  Write("d/b.txt", ExampleStation());
  std::filesystem::create_symlink("nox/../d/b.txt", dir / "res.sed");
  // res.sed resolves through the missing `nox`, and loop.sed points at itself.
  std::filesystem::create_symlink("loop.sed", dir / "loop.sed");
  const auto before = EveryPath();
  struct Case {
    const char* result;
    const char* reason;
  };
  // The reasons are the system's own texts in the C locale.
  const Case cases[] = {
      {"d/x/../b.txt", "No such file or directory"},     {"d/b.txt/../b.txt", "Not a directory"},
      {"nox/../d/b.txt", "No such file or directory"},   {"res.sed", "No such file or directory"},
      {"loop.sed", "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    // The station file is given once by name and once through its directory.
    for (const char* inputs : {"d/b.txt", "d"}) {
      const Outcome outcome = Run(std::string("-o ") + c.result + " " + inputs);
      EXPECT_EQ(outcome.status, 1) << c.result;
      EXPECT_EQ(outcome.err,
                std::string(c.result) + ": cannot create result file: " + c.reason + "\n");
      EXPECT_EQ(EveryPath(), before) << c.result;
      EXPECT_EQ(Read(dir / "d" / "b.txt"), ExampleStation()) << c.result;
    }
  }
}

TEST_F(ZarkSummary, ClosedStandardStreamsReceiveNothingOfTheResult) {
  Write("a.txt", ExampleStation());
  // --verbose writes progress to stderr, so the first case already has output with nowhere to go.
  // The run must still exit 0 and write the whole result.
  for (const char* closed : {"2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
    // std::system runs a shell, so these redirections close the descriptors before the tool
    // starts. It returns 0 only when the tool exits with 0.
    const std::string command =
        "cd '" + dir.string() + "' && '" + ZARK_SUMMARY + "' --verbose -o out.sed a.txt " + closed;
    EXPECT_EQ(std::system(command.c_str()), 0) << closed;
    EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("a.txt")) << closed;
  }
}

TEST_F(ZarkSummary, StandardOutputByAnyName) {
  Write("a.txt", ExampleStation());
  const std::string tool = std::string("'") + ZARK_SUMMARY + "'";
  const auto shell = [&](const std::string& command) {
    return std::system(("cd '" + dir.string() + "' && " + command).c_str());
  };
  // A pipe, named - or through the system's links to the descriptor.
  for (const char* name : {"-", "/dev/stdout", "/dev/fd/1"}) {
    // cat copies the pipe into a file. /dev/stdout and /dev/fd/1 name the same pipe as "-".
    EXPECT_EQ(shell(tool + " -o " + name + " a.txt | cat >piped.txt"), 0) << name;
    EXPECT_EQ(Read(dir / "piped.txt"), header + RowFor("a.txt")) << name;
  }
  // A closed standard output receives nothing, and says so.
  EXPECT_NE(shell(tool + " -o - a.txt >&- 2>err.txt"), 0);
  EXPECT_EQ(Read(dir / "err.txt"),
            "standard output: cannot write result file: standard output is closed\n");
}

TEST_F(ZarkSummary, AFailingResultLeavesTheEarlierOneAsItWas) {
  Write("a.txt", ExampleStation());
  Write("out.sed", "earlier\r\n");
  const auto earlier = Read(dir / "out.sed");
  std::string many;
  // Twenty copies of the row make the result larger than the file-size limit set below.
  for (int i = 0; i < 20; ++i) many += " a.txt";

  // A disk that fills up, here a limit of the file size (with the signal it sends ignored).
  const Outcome full =
      Run("-o out.sed" + many,
          "LC_ALL=C sh -c \"trap '' XFSZ; ulimit -f 2; exec \\\"\\$0\\\" \\\"\\$@\\\"\"");
  // The shell ignores SIGXFSZ, lowers the file-size limit and execs the tool, so an oversized
  // write fails with EFBIG ("File too large") instead of killing the process.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "out.sed: cannot write result file: File too large\n");
  EXPECT_EQ(Read(dir / "out.sed"), earlier);

  // A FIFO that nobody reads is refused at once, and a device is written as it is.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const Outcome fifo = Run("-o fifo a.txt");
  EXPECT_EQ(fifo.status, 1);
  // A FIFO with no reader is refused at once instead of blocking the run.
  EXPECT_EQ(fifo.err, "fifo: cannot create result file: no process reads from it\n");
  EXPECT_EQ(Run("-o /dev/null a.txt").status, 0);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Neither failure leaves a temporary file, and the FIFO stays as it was created.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "fifo", "out.sed"}));
}

/// A run that stops in the middle: its progress lines go to a pipe that nobody reads, so it
/// waits there once the pipe is full, with its temporary result file open.
class InterruptedRun : public ZarkSummary {
protected:
  // 600 files with names of over 200 characters give more than 120,000 bytes of progress lines,
  // more than a pipe buffer holds.
  void SetUp() override {
    ZarkSummary::SetUp();
    std::filesystem::create_directory(dir / "in");
    const std::string station = ExampleStation();
    for (int i = 0; i < 600; ++i) {
      Write("in/" + std::string(200, 'x') + std::to_string(i) + ".txt", station);
    }
    Write("out.sed", "earlier result\r\n");
    // Gives the earlier result a mode of its own, so that a later run can be checked to keep it.
    chmod((dir / "out.sed").c_str(), 0640);
  }

  /// Starts the run and waits until its temporary file is there.
  pid_t Start(int& progress) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout goes to /dev/null and stderr to the pipe's write end. Both original
    // pipe descriptors are then closed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const std::string result = (dir / "out.sed").string();
    const std::string input = (dir / "in").string();
    const char* argv[] = {ZARK_SUMMARY, "--jobs",       "1",           "--verbose",
                          "-o",         result.c_str(), input.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, ZARK_SUMMARY, &actions, nullptr, const_cast<char**>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that the child alone holds it. Closing `progress` later
    // leaves the pipe with no reader.
    close(pipeEnds[1]);
    progress = pipeEnds[0];
    // Polls every 5 ms, up to 2000 times, about 10 s, until the run has opened its temporary file.
    for (int wait = 0; wait < 2000 && Temporaries().empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Temporaries().size(), 1u);
    return pid;
  }

  // Temporary files start with ".zark-" and sit in the test directory beside out.sed.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".zark-")) names.push_back(name);
    }
    return names;
  }

  // Returns the raw status for WIFEXITED and WEXITSTATUS.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(InterruptedRun, ASignalLeavesTheEarlierResultAndNoTemporaryFile) {
  // A fresh run is started for each signal.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int progress = -1;
    const pid_t pid = Start(progress);
    kill(pid, signal);
    const int status = Wait(pid);
    close(progress);
    // The tool catches the signal and exits with 128 + the signal number, for example 143 for
    // SIGTERM.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << signal;
    EXPECT_EQ(Read(dir / "out.sed"), "earlier result\r\n") << signal;
    EXPECT_TRUE(Temporaries().empty()) << signal;
  }
}

TEST_F(InterruptedRun, AReaderThatGoesAwayEndsTheRunCleanly) {
  int progress = -1;
  const pid_t pid = Start(progress);
  close(progress);  // the next progress line meets a pipe without reader
  const int status = Wait(pid);
  // 128 + SIGPIPE, 141 on Linux, after the tool has removed its temporary file.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGPIPE);
  EXPECT_EQ(Read(dir / "out.sed"), "earlier result\r\n");
  EXPECT_TRUE(Temporaries().empty());
}

// SIGKILL cannot be caught, so the temporary file may stay. The result still must not change.
TEST_F(InterruptedRun, AKilledRunLeavesAtMostATemporaryFile) {
  int progress = -1;
  const pid_t pid = Start(progress);
  kill(pid, SIGKILL);
  Wait(pid);
  close(progress);
  EXPECT_EQ(Read(dir / "out.sed"), "earlier result\r\n");
  EXPECT_LE(Temporaries().size(), 1u);

  // The next run replaces the result and keeps its mode.
  const Outcome outcome = Run("--jobs 2 -o out.sed in");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  const std::string rows = Read(dir / "out.sed");
  // The header plus one row for each of the 600 files.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 600);
  struct stat status {};
  stat((dir / "out.sed").c_str(), &status);
  // 07777 keeps the permission bits, which must be the 0640 of the result this run replaced.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ZarkSummary, StopsAtTheFirstFailingFile) {
  Write("a.txt", ExampleStation());
  Write("bad.txt", brokenStation);
  Write("c.txt", ExampleStation());
  const Outcome outcome = Run("-o out.sed a.txt bad.txt c.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "bad.txt:10: data line does not end with a space\n");
  // Without --keep-going, the rows read before the failing file are still written, and c.txt's row
  // is not.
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
  // The file that cannot be opened and the broken one are reported in input order, and the other
  // two rows are written.
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("a.txt") + RowFor("c.txt"));
}

TEST_F(ZarkSummary, ADirectoryThatCannotBeListedFailsInItsPlace) {
  Write("a.txt", ExampleStation());
  Write("c.txt", ExampleStation());
  std::filesystem::create_directory(dir / "locked");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
  // The test directory gets full permissions, so that a run under another user can still create
  // out.sed in it.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  // Permissions do not bind the superuser: run as nobody then.
  const std::string user =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const Outcome going = Run("-o out.sed --keep-going a.txt locked c.txt", "LC_ALL=C " + user);
  EXPECT_EQ(going.status, 1);
  EXPECT_EQ(going.err, "locked: cannot list directory: Permission denied\n");
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("a.txt") + RowFor("c.txt"));

  const Outcome stopped = Run("-o out.sed a.txt locked c.txt", "LC_ALL=C " + user);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.err, "locked: cannot list directory: Permission denied\n");
  // Without --keep-going, the listing failure stops the run after a.txt.
  EXPECT_EQ(Read(dir / "out.sed"), header + RowFor("a.txt"));
}

TEST_F(ZarkSummary, ResultFileFailures) {
  Write("a.txt", ExampleStation());
  Outcome outcome = Run("-o a.txt a.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "a.txt: result file is one of the station files\n");
  EXPECT_EQ(Read(dir / "a.txt"), ExampleStation());

  outcome = Run("-o no/such/dir.sed a.txt");
  EXPECT_EQ(outcome.status, 1);
  // A result in a directory that does not exist fails at creation, with the system's reason.
  EXPECT_EQ(outcome.err, "no/such/dir.sed: cannot create result file: No such file or directory\n");

  outcome = Run("--keep-going -o /dev/full a.txt");
  EXPECT_EQ(outcome.status, 1);
  // Every write to /dev/full fails with ENOSPC. --keep-going does not make that a success.
  EXPECT_EQ(outcome.err, "/dev/full: cannot write result file: No space left on device\n");
}

TEST_F(ZarkSummary, FormatsTheirDefaultNamesAndStandardOutput) {
  Write("a.txt", ExampleStation());
  Write("bad.txt", brokenStation);
  Write("c.txt", ExampleStation());
  for (const char* format : {"sed", "csv", "geojson"}) {
    const std::string name = std::string("zark.") + format;
    const Outcome written =
        Run(std::string("--format ") + format + " a.txt bad.txt c.txt", "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(written.status, 1) << format;
    EXPECT_EQ(written.err, "bad.txt:10: data line does not end with a space\n") << format;
    const Outcome printed =
        Run(std::string("--format ") + format + " -o - a.txt bad.txt c.txt", "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(printed.status, 1) << format;
    // With "-o -" the same bytes go to stdout.
    EXPECT_EQ(printed.out, Read(dir / name)) << format;
    EXPECT_EQ(printed.err, written.err) << format;
  }
  // The rows before the failing file, and a whole document around them.
  const std::string csv = Read(dir / "zark.csv");
  // Two LF line ends: the header and a.txt's row. The run stopped at bad.txt.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
  // The row holds decimal points even under the German locale.
  EXPECT_NE(
      csv.find("\nTEST RIVER,GAUGE7,258.984649,45,-100,0.0273972602739726,2000,2001,a.txt,5.5,"),
      std::string::npos);
  const std::string geojson = Read(dir / "zark.geojson");
  EXPECT_TRUE(geojson.starts_with("{\"type\":\"FeatureCollection\",\"features\":[\n{"));
  // One feature per line inside the collection's brackets.
  EXPECT_TRUE(geojson.ends_with("}}\n]}\n"));
  EXPECT_EQ(Run("--keep-going --format geojson a.txt bad.txt c.txt").status, 1);
  const std::string both = Read(dir / "zark.geojson");
  // With a.txt and c.txt both written there are four newlines: after "[", after each feature, and
  // after "]}".
  EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 4);
  EXPECT_NE(both.find("}},\n{\"type\":\"Feature\""), std::string::npos);

  EXPECT_EQ(Run("--format xls a.txt").status, 2);
}

TEST_F(ZarkSummary, DecimalSeparator) {
  Write("a.txt", ExampleStation());
  ASSERT_EQ(Run("-o point.sed a.txt", "LC_ALL=C").status, 0);
  ASSERT_EQ(Run("-o comma.sed --decimal-separator , a.txt").status, 0);
  const std::string point = Read(dir / "point.sed");
  const std::string comma = Read(dir / "comma.sed");
  // Fields are separated by ";", so the numbers with a point and with a comma can be told apart.
  EXPECT_NE(point.find(";258.98;45.000000;"), std::string::npos);
  EXPECT_NE(comma.find(";258,98;45,000000;"), std::string::npos);

  // Without the option, the regional settings decide.
  bool german = true;
  try {
    // The constructor throws std::runtime_error when the locale is not installed.
    std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    german = false;
  }
  if (!german) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  ASSERT_EQ(Run("-o regional.sed a.txt", "LC_ALL=de_DE.UTF-8").status, 0);
  EXPECT_EQ(Read(dir / "regional.sed"), comma);
  // LC_ALL is unset and LANG is C, so only LC_NUMERIC is German. That alone must give the comma.
  ASSERT_EQ(Run("-o numeric.sed a.txt", "-u LC_ALL LANG=C LC_NUMERIC=de_DE.UTF-8").status, 0);
  EXPECT_EQ(Read(dir / "numeric.sed"), comma);
}

TEST_F(ZarkSummary, AnyNumberOfJobsWritesTheSameFile) {
  // Generates 40 station files from a fixed seed, every ninth of them broken, into `set`.
  const std::string make = std::string("'") + ZARK_MAKE_STATIONS + "' -o set -n 40 --min-years 1 " +
                           "--max-years 3 --seed 9 --broken-every 9";
  ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + make).c_str()), 0);
  for (const std::string keepGoing : {"", "--keep-going "}) {
    const Outcome one = Run("--jobs 1 " + keepGoing + "-o one.sed set");
    // The broken files make both runs fail, with or without --keep-going.
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err, "");
    for (const char* jobs : {"2", "3", "8"}) {
      const Outcome many = Run(std::string("--jobs ") + jobs + " " + keepGoing + "-o many.sed set");
      EXPECT_EQ(many.status, one.status) << jobs;
      EXPECT_EQ(many.err, one.err) << jobs;
      // Parallel reading must not change the messages, their order or the rows.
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
       {"", "--decimal-separator x a.txt", "--no-such-option a.txt", "-o", "-o '' a.txt"}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_NE(outcome.err, "") << arguments;
  }
  // None of the refused runs wrote the default result.
  EXPECT_FALSE(std::filesystem::exists(dir / "zark.sed"));
  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
}

}  // namespace
}  // namespace zark
