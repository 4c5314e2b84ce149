// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_failure.h"
#include "station_text.h"
#include "system/path_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace zark::testing {

/// The reason of the EngineFailure that `call` throws; empty when it throws none.
template <typename Call>
std::string ReasonOf(Call&& call) {
  // Only an EngineFailure is caught here; any other exception leaves ReasonOf, and a failure whose
  // reason is empty reads the same as no failure.
  try {
    call();
  } catch (const EngineFailure& failure) {
    return failure.reason();
  }
  return {};
}

/// A fresh directory for one test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers in the name keep tests that run at the same time from sharing one
    // directory.
    dir = std::filesystem::temp_directory_path() /
          ("zark-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner permissions come back first, since a test may take them away and remove_all could then
    // not clear the directory; the error_code overloads keep TearDown from throwing.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    const auto path = dir / PathFromText(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path dir;
};

}  // namespace zark::testing
