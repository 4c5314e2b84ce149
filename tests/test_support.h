#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace zark::testing {

/// The nine header lines of a station file, each ended by CR LF.
inline std::string StationHeader(const std::string& name = "TEST RIVER",
                                 const std::string& id = "GAUGE7", const std::string& area = "100",
                                 const std::string& latitude = "450000",
                                 const std::string& longitude = "1000000") {
  std::string text;
  text += std::string(25, 'n') + name + "\r\n";
  text += std::string(28, 'i') + id + "\r\n";
  text += std::string(22, 'a') + area + "\r\n";
  text += std::string(29, 't') + latitude + "\r\n";
  text += std::string(28, 'o') + longitude + "\r\n";
  for (int i = 5; i < 9; ++i) text += "ignored header line\r\n";
  return text;
}

/// A data line of eight fields, each followed by one space.
inline std::string DataLine(const std::string& year, const std::string& q, const std::string& c,
                            const std::string& l) {
  return "0 " + year + " 0 0 " + q + " " + c + " 0 " + l + " \r\n";
}

/// The station file of the worked example: Q 1 to 10, C and L with one missing day each.
inline std::string ExampleStation() {
  const char* c[] = {"10", "20", "-99", "40", "50", "60", "70", "80", "90", "100"};
  const char* l[] = {"1", "2", "3", "4", "-99", "6", "7", "8", "9", "10"};
  std::string text = StationHeader();
  for (int i = 0; i < 10; ++i) {
    text += DataLine(i < 5 ? "2000" : "2001", std::to_string(i + 1), c[i], l[i]);
  }
  return text;
}

inline const char* kExampleRow =
    "TEST RIVER;GAUGE7;258.98;45.000000;-100.000000;0.0;2000;2001;test.txt;5.50;2.87;5.56;3.02;"
    "7.83;4.26;10;1;2;3;4;5;6;7;8;9;10;10;10;10;9;10;10;20;40;50;60;70;80;90;100;100;100;100;"
    "9;1;1;2;3;4;6;7;8;9;10;10;10;10;72;77";

/// A fresh directory for one test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() /
          ("zark-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    const auto path = dir / name;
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
