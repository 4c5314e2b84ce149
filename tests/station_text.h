// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Station files and summary rows for tests, written in code so that each test shows its data.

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

/// A data line of a given day, eight fields each followed by one space.
inline std::string DatedLine(int year, int month, int day, const std::string& q,
                             const std::string& c, const std::string& l) {
  return "7 " + std::to_string(year) + " " + std::to_string(month) + " " + std::to_string(day) +
         " " + q + " " + c + " 0 " + l + " \r\n";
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

}  // namespace zark::testing
