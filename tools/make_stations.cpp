// SPDX-License-Identifier: GPL-3.0-or-later
// zark-make-stations: writes synthetic station daily-values files, for examples, tests and
// benchmarks. The stations are made up: names, positions and values come from a seeded
// random generator, so the same arguments always give the same files.
//
//   zark-make-stations --output DIR [--stations N] [--min-years A] [--max-years B]
//                      [--missing PERCENT] [--short-numbers] [--seed S] [--broken-every K]
//                      [--worst-order LINES]
//
// Daily discharge follows a seasonal cycle with log-normal day-to-day noise, concentration a
// rating curve of discharge with noise of its own, and load is discharge times concentration
// (0.0864 turns m3/s times mg/l into tonnes a day). With --broken-every K, every K-th file
// has a data line without its final space, which a reader must reject. With --worst-order,
// each station has LINES days whose discharge and load are 1 to LINES in the order that makes
// a partition sort with the middle slot as pivot take one slot off per level: at each level
// the middle slot holds the largest value, which the partition swaps to the end.
//
// Each file is written whole or not at all; a file that cannot be written ends the run with
// PATH: reason on stderr and exit status 1.

#include "command_line.h"
#include "engine_failure.h"
#include "result_file.h"
#include "system/path_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

/// Standard normal numbers from a portable engine (Box-Muller), so files do not depend on
/// the standard library's distributions.
class Normal {
public:
  explicit Normal(std::uint64_t seed) : m_engine(seed) {}
  double operator()() {
    const double u1 = (static_cast<double>(m_engine() >> 11) + 1.0) * 0x1.0p-53;
    const double u2 = static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
  }
  double Uniform() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

private:
  std::mt19937_64 m_engine;
};

std::string Fixed(double value, int decimals) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

/// A value as real records write it: about three significant digits, at most three decimals,
/// no trailing zeros ("459", "42.2", "1524", "0.05").
std::string Short(double value) {
  const double magnitude = value == 0 ? 0 : std::floor(std::log10(std::fabs(value)));
  const int decimals = static_cast<int>(std::clamp(2.0 - magnitude, 0.0, 3.0));
  std::string text = Fixed(value, decimals);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

/// A header line: `label` padded with dots to `width` characters, then the value.
std::string HeaderLine(const std::string& label, std::size_t width, const std::string& value) {
  std::string line = label;
  line.resize(width - 2, '.');
  return line + ": " + value + "\r\n";
}

std::vector<long> MiddlePivotKiller(long n) {
  std::vector<long> value(static_cast<std::size_t>(n));
  std::vector<long> at(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) at[i] = i;
  for (long size = n; size >= 2; --size) {
    const long hi = size - 1;
    // The middle of 0..hi, halves rounded to the even neighbour.
    const long middle = hi % 2 == 0 ? hi / 2 : (hi / 2) % 2 == 0 ? hi / 2 : hi / 2 + 1;
    value[at[middle]] = size;
    std::swap(at[middle], at[hi]);
  }
  if (n > 0) value[at[0]] = 1;
  return value;
}

/// Throws EngineFailure when the file cannot be written.
void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  zark::ResultFile file(path);
  file.Write(text);
  file.Commit();
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void WriteStation(const std::filesystem::path& path, int index, int years, double missing,
                  bool shortNumbers, bool broken, long worstOrderLines, Normal& random) {
  static const char* kRivers[] = {"ALDER",  "BIRCH",  "CEDAR", "DUNE",    "ELM",     "FERN",
                                  "GRAVEL", "HOLLOW", "IRON",  "JUNIPER", "KESTREL", "LARCH"};
  const std::string name = std::string(kRivers[index % 12]) + " CREEK NEAR SITE " +
                           std::to_string(index + 1) + " (SYNTHETIC)";
  const int id = 9000000 + index * 37;
  const double areaSquareMiles = std::exp(3.0 + 4.0 * random.Uniform());
  const int latitude = 300000 + static_cast<int>(random.Uniform() * 18) * 10000 +
                       static_cast<int>(random.Uniform() * 60) * 100 +
                       static_cast<int>(random.Uniform() * 60);
  const int longitude = 850000 + static_cast<int>(random.Uniform() * 35) * 10000 +
                        static_cast<int>(random.Uniform() * 60) * 100 +
                        static_cast<int>(random.Uniform() * 60);
  const int firstYear = 1950 + static_cast<int>(random.Uniform() * 40);

  std::string text;
  text += HeaderLine("Station name", 25, name);
  text += HeaderLine("Station identifier", 28, std::to_string(id));
  text += HeaderLine("Drainage area", 22, Fixed(areaSquareMiles, 1) + " sq mi");
  text += HeaderLine("Latitude (DDMMSS)", 29, std::to_string(latitude));
  text += HeaderLine("Longitude (DDDMMSS)", 28, std::to_string(longitude));
  text += "Synthetic daily values, made up for trying the program\r\n";
  text += "Columns: station year month day discharge concentration code load\r\n";
  text += "Units: m3/s, mg/l, -, t/d; -99 marks a missing value\r\n";
  text += "----------------------------------------------------------------\r\n";

  if (worstOrderLines > 0) {
    const std::vector<long> order = MiddlePivotKiller(worstOrderLines);
    text.reserve(text.size() + order.size() * 32);
    // Millions of lines: each is appended in place, with no string of its own.
    const std::string idText = std::to_string(id);
    char year[24];
    char value[24];
    for (std::size_t day = 0; day < order.size(); ++day) {
      char* yearEnd =
          std::to_chars(year, year + sizeof year, firstYear + static_cast<long>(day) / 365).ptr;
      char* valueEnd = std::to_chars(value, value + sizeof value, order[day]).ptr;
      text.append(idText).append(" ").append(year, yearEnd).append(" 1 1 ");
      text.append(value, valueEnd).append(" 1 0 ").append(value, valueEnd).append(" \r\n");
    }
    WriteWhole(path, text);
    return;
  }

  const double meanFlow = areaSquareMiles * 0.02;
  const double rating = 20.0 + 80.0 * random.Uniform();
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int line = 9;
  for (int year = firstYear; year < firstYear + years; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int days = kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
      for (int day = 1; day <= days; ++day, ++line) {
        const double season = 1.0 + 0.6 * std::sin(2.0 * kPi * (month - 3) / 12.0);
        const double q = meanFlow * season * std::exp(0.8 * random() - 0.32);
        const double c = rating * std::pow(q / meanFlow, 0.7) * std::exp(0.3 * random());
        const bool qMissing = random.Uniform() < missing / 4;
        const bool cMissing = qMissing || random.Uniform() < missing;
        const double l = q * c * 0.0864;
        const std::string qText = qMissing ? "-99" : shortNumbers ? Short(q) : Fixed(q, 3);
        const std::string cText = cMissing ? "-99" : shortNumbers ? Short(c) : Fixed(c, 1);
        const std::string lText = cMissing ? "-99" : shortNumbers ? Short(l) : Fixed(l, 3);
        text += std::to_string(id) + " " + std::to_string(year) + " " + std::to_string(month) +
                " " + std::to_string(day) + " " + qText + " " + cText + " 0 " + lText;
        text += broken && line == 100 ? "\r\n" : " \r\n";
      }
    }
  }
  WriteWhole(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  zark::PrepareProcess();
  zark::CommandLine line{"Writes synthetic ZARK station files (made-up data).",
                         "zark-make-stations"};
  std::string output;
  int stations = 3;
  int minYears = 10;
  int maxYears = 60;
  double missingPercent = 3.0;
  bool shortNumbers = false;
  std::uint64_t seed = 1;
  int brokenEvery = 0;
  long worstOrderLines = 0;
  // Bounds that keep every year of a file below the largest year a station file may hold.
  constexpr int kMostYears = 1000;
  constexpr long kMostWorstOrderLines = 10'000'000;
  zark::AddOutputOption(line, output, "Directory for the files").Required();
  line.Option("-n,--stations", stations, "Number of stations").ShowDefault().Within(0, 1'000'000);
  line.Option("--min-years", minYears, "Fewest years of a station")
      .ShowDefault()
      .Within(0, kMostYears);
  line.Option("--max-years", maxYears, "Most years of a station")
      .ShowDefault()
      .Within(0, kMostYears);
  line.Option("--missing", missingPercent, "Percent of days without concentration and load")
      .ShowDefault()
      .Within(0.0, 100.0);
  line.Flag("--short-numbers", shortNumbers,
            "Write values as real records do: about three significant digits, 0 to 3 "
            "decimals, no trailing zeros (default: fixed decimals)");
  line.Option("--seed", seed, "Seed of the random generator").ShowDefault();
  line.Option("--broken-every", brokenEvery, "Make every K-th file unreadable (0: none)")
      .NotNegative();
  line.Option("--worst-order", worstOrderLines,
              "Give each station this many days, valued 1 to LINES in a partition sort's "
              "worst order")
      .Within(0L, kMostWorstOrderLines);
  if (const auto status = line.Parse(argc, argv)) return *status;
  if (minYears > maxYears) {
    std::cerr << "--min-years is above --max-years\nRun with --help for more information.\n";
    return zark::kExitUsage;
  }

  std::error_code error;
  const std::filesystem::path directory = zark::PathFromText(output);
  std::filesystem::create_directories(directory, error);
  if (error || !std::filesystem::is_directory(directory)) {
    std::cerr << output << ": cannot create directory: "
              << (error ? error : std::make_error_code(std::errc::not_a_directory)).message()
              << '\n';
    return zark::kExitFailure;
  }
  Normal random(seed);
  try {
    for (int i = 0; i < stations; ++i) {
      const int years =
          minYears + static_cast<int>(random.Uniform() * (std::max(maxYears - minYears, 0) + 1));
      const bool broken = brokenEvery > 0 && (i + 1) % brokenEvery == 0;
      char name[32];
      std::snprintf(name, sizeof name, "station_%05d.txt", i + 1);
      WriteStation(directory / name, i, years, missingPercent / 100.0, shortNumbers, broken,
                   worstOrderLines, random);
    }
  } catch (const zark::EngineFailure& failure) {
    std::cerr << failure.what() << '\n';
    return zark::kExitFailure;
  } catch (const std::exception& other) {
    std::cerr << "zark-make-stations: " << other.what() << '\n';
    return zark::kExitFailure;
  }
  return zark::kExitSuccess;
}
