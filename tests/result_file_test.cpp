// SPDX-License-Identifier: GPL-3.0-or-later
// The result file: put in place whole or not at all, whatever stands at its path.

#include "result_file.h"

#include "engine_failure.h"
#include "file_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace zark {
namespace {

// Each test works in its own directory, so Names shows exactly what a test left behind.
class ResultFileTest : public testing::TempDirTest {
protected:
  /// Every name in the test directory, to show that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    // Sorting keeps comparisons independent of the order in which the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
  }

#ifndef _WIN32
  static unsigned Mode(const std::filesystem::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    // The mask keeps the permission bits together with setuid, setgid and sticky, and drops the
    // file type.
    return status.st_mode & 07777;
  }
#endif
};

#ifndef _WIN32
TEST_F(ResultFileTest, AppearsWholeOnCommitAndKeepsTheModeOfTheFileItReplaces) {
  const auto path = Write("out.sed", "earlier\r\n");
  // The mode is set before the ResultFile is opened, so the 0640 seen afterwards must have been
  // carried over from the file being replaced.
  chmod(path.c_str(), 0640);
  {
    ResultFile file(path);
    file.Write("new ");
    file.Write(std::string(200000, 'x'));  // more than the buffer holds
    EXPECT_EQ(Read(path), "earlier\r\n");
    // Until Commit, the content is held in a second file in the same directory, while the target
    // keeps its earlier bytes.
    EXPECT_EQ(Names().size(), 2u);  // the result and its temporary file
    file.Commit();
  }
  EXPECT_EQ(Read(path), "new " + std::string(200000, 'x'));
  EXPECT_EQ(Mode(path), 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.sed"});

  // A new file gets the usual mode of a new file.
  const mode_t mask = umask(022);
  ResultFile fresh(dir / "fresh.sed");
  fresh.Commit();
  umask(mask);
  EXPECT_EQ(Mode(dir / "fresh.sed"), 0644u);
}
#endif

TEST_F(ResultFileTest, WithoutCommitNothingChanges) {
  const auto path = Write("out.sed", "earlier\r\n");
  {
    ResultFile file(path);
    file.Write(std::string(200000, 'x'));
  }
  {
    // A path that did not exist must not appear either, and no temporary file may remain.
    ResultFile file(dir / "new.sed");
    file.Write("rows");
  }
  EXPECT_EQ(Read(path), "earlier\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.sed"});
}

#ifndef _WIN32
TEST_F(ResultFileTest, ALinkIsFollowedAndStaysALink) {
  Write("target.sed", "earlier");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink("../target.sed", dir / "sub" / "link.sed");
  ResultFile file(dir / "sub" / "link.sed");
  file.Write("new");
  file.Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "sub" / "link.sed"));
  EXPECT_EQ(Read(dir / "target.sed"), "new");
}
#endif

#ifndef _WIN32
TEST_F(ResultFileTest, AFifoIsWrittenDirectlyAndRefusedWithoutAReader) {
  const auto fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  try {
    // With no process reading, opening must fail at once rather than block.
    ResultFile file(fifo);
    ADD_FAILURE() << "opened a FIFO without a reader";
  } catch (const EngineFailure& failure) {
    EXPECT_EQ(failure.reason(), "cannot create result file: no process reads from it");
  }

  auto reader = std::async(std::launch::async, [&] { return Read(fifo); });
  // The reader opens the FIFO at some point; until then there is no reader to write to.
  for (int attempt = 0;; ++attempt) {
    try {
      ResultFile file(fifo);
      file.Write("through the pipe");
      file.Commit();
      break;
    } catch (const EngineFailure&) {
      ASSERT_LT(attempt, 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(reader.get(), "through the pipe");
  // A FIFO is written in place, so no temporary file is made beside it.
  EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}
#endif

#ifndef _WIN32
TEST_F(ResultFileTest, StandardOutputIsWrittenAndStaysOpen) {
  const auto path = Write("stdout.txt", "");
  // Buffered output is flushed first, so that nothing already written lands in the test file.
  std::fflush(stdout);
  const int saved = dup(1);
  const int file = open(path.c_str(), O_WRONLY);
  dup2(file, 1);
  close(file);
  {
    ResultFile out{ResultFile::StandardOutput{}};
    out.Write("to standard output\r\n");
    out.Commit();
  }
  // F_GETFD fails on a closed descriptor; descriptor 1 must still be open after the ResultFile is
  // gone.
  const bool open = fcntl(1, F_GETFD) != -1;
  // Standard output is restored before the expectations, so the test framework's output reaches
  // the real one.
  dup2(saved, 1);
  close(saved);
  EXPECT_TRUE(open);
  EXPECT_EQ(Read(path), "to standard output\r\n");
}
#endif

TEST_F(ResultFileTest, FailuresNameThePathAndLeaveTheEarlierFile) {
  struct Case {
    std::filesystem::path path;
    std::string reason;
  };
  const Case cases[] = {
      {dir, "cannot create result file: Is a directory"},
      {dir / "missing" / "out.sed", "cannot create result file: No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      ResultFile file(c.path);
      ADD_FAILURE() << c.path;
    } catch (const EngineFailure& failure) {
      EXPECT_EQ(failure.path(), c.path.string());
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }

#ifndef _WIN32
  // Opening and Write succeed on /dev/full; the failure must surface at Commit.
  ResultFile full("/dev/full");
  full.Write("x");
  try {
    full.Commit();
    ADD_FAILURE() << "wrote to /dev/full";
  } catch (const EngineFailure& failure) {
    EXPECT_EQ(failure.what(), std::string("/dev/full: cannot write result file: No space left on "
                                          "device"));
  }
#endif
  // None of the failures may leave a file behind in the directory.
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace zark
