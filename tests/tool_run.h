// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running a command-line tool in a test, as a user runs it (POSIX only: through the shell).

#include "test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace zark::testing {

/// What a run of a tool left: its exit status (-1 when a signal ended it), stdout and stderr.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

/// A test directory in which tools run.
class ToolTest : public TempDirTest {
protected:
  /// Runs `program` with `arguments` (shell words) in the test directory, after the shell
  /// words of `before` (such as "env LC_ALL=C" or "ulimit -v 1000 &&").
  Outcome RunTool(const std::string& program, const std::string& arguments,
                  const std::string& before = "env LC_ALL=C") const {
    const std::string command = "cd '" + dir.string() + "' && " + before + " '" + program + "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "stdout.txt"),
                    Read(dir / "stderr.txt")};
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return outcome;
  }
};

}  // namespace zark::testing
