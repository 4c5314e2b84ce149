// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of the engine's steps, on synthetic station files made in memory.

#include "calculation_run.h"
#include "calendar.h"
#include "number_text.h"
#include "rating_loads.h"
#include "record_formats.h"
#include "series_statistics.h"
#include "station_checks.h"
#include "station_file.h"
#include "station_pictures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

/// The nine header lines of the benchmarks' station files.
std::string BenchHeader() {
  // Each value sits after a run of filler characters, so the name starts at offset 25, the number
  // after it at 28, the area at 22 and the next two at 29 and 28; the last four lines are plain
  // filler that completes the nine header lines.
  std::string text;
  text += std::string(25, 'n') + "BENCH RIVER\r\n";
  text += std::string(28, 'i') + "1234567\r\n";
  text += std::string(22, 'a') + "1250.5 sq mi\r\n";
  text += std::string(29, 't') + "403512\r\n";
  text += std::string(28, 'o') + "1052000\r\n";
  for (int i = 5; i < 9; ++i) text += "header\r\n";
  return text;
}

/// A station file of `days` data lines with skewed values and a few missing days.
std::string SyntheticStation(long days) {
  std::string text = BenchHeader();
  // A fixed seed gives every run and every benchmark byte-for-byte the same text, so timings
  // compare like with like.
  std::mt19937_64 random(42);
  std::lognormal_distribution<double> flow(1.0, 1.2);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  char line[128];
  for (long day = 0; day < days; ++day) {
    const double q = flow(random);
    // Concentration grows with flow, scaled by a factor drawn from 0.5 up to 1.5; for q = 2 it
    // lies between 30 and 90.
    const double c = 30.0 * q * (0.5 + unit(random));
    // About three days in a hundred get -99 for concentration and load instead of values.
    const bool missing = unit(random) < 0.03;
    if (missing) {
      // The date fields only count: year 1950 + day / 365, month 1 + day % 12, day of month 1 +
      // day % 28, so day 400 gives 1951, 5, 9, and they need not form a real calendar.
      std::snprintf(line, sizeof line, "1234567 %ld %ld %ld %.3f -99 0 -99 \r\n", 1950 + day / 365,
                    1 + day % 12, 1 + day % 28, q);
    } else {
      std::snprintf(line, sizeof line, "1234567 %ld %ld %ld %.3f %.1f 0 %.3f \r\n",
                    1950 + day / 365, 1 + day % 12, 1 + day % 28, q, c, q * c * 0.0864);
    }
    text += line;
  }
  return text;
}

/// About one megabyte of synthetic station file.
std::string OneMegabyteStation() {
  // The divisor counts the header along with one data line, and missing lines are shorter, so the
  // result lands near but not exactly at 2^20 bytes.
  const std::size_t dayBytes = SyntheticStation(1).size();
  return SyntheticStation(static_cast<long>((1 << 20) / dayBytes));
}

void BM_NumberFromText(benchmark::State& state) {
  // Decimals, whole numbers, the -99 mark and an exponent, each after a leading space as in a data
  // line.
  const std::string_view texts[] = {" 0.046", " 11.1", " 1972", " -99", " 1234.567", " 2.5E3"};
  for (auto _ : state) {
    for (auto text : texts) benchmark::DoNotOptimize(zark::NumberFromText(text));
  }
  // Six conversions an iteration, so the report shows the rate per number.
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_NumberFromText);

void BM_ParseStationFile(benchmark::State& state) {
  const std::string bytes = OneMegabyteStation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(zark::ParseStationFile(bytes, "bench.txt", '.'));
  }
  // Bytes per iteration let the report show throughput, comparable across the parse benchmarks of
  // the same input.
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ParseStationFile)->Unit(benchmark::kMicrosecond);

void BM_ParseStationValues(benchmark::State& state) {
  const std::string bytes = OneMegabyteStation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(zark::ParseStationValues(bytes, "bench.txt", '.'));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ParseStationValues)->Unit(benchmark::kMicrosecond);

void BM_ParseStationDates(benchmark::State& state) {
  const std::string bytes = OneMegabyteStation();
  for (auto _ : state) benchmark::DoNotOptimize(zark::ParseStationDates(bytes, "bench.txt"));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ParseStationDates)->Unit(benchmark::kMicrosecond);

/// Everything a station's pictures need: the reader, the dates, the duration curve, the
/// rating fit and completeness by year.
void BM_ParseStationPictures(benchmark::State& state) {
  const std::string bytes = OneMegabyteStation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(zark::ParseStationPictures(bytes, "bench.txt", '.'));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ParseStationPictures)->Unit(benchmark::kMicrosecond);
/// A station file of about one megabyte with a day after day from 1950 on, values as in
/// SyntheticStation and loads that agree with them: nothing to warn about.
std::string DatedStation() {
  std::string text = BenchHeader();
  std::mt19937_64 random(42);
  std::lognormal_distribution<double> flow(1.0, 1.2);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  char line[128];
  // The loop stops once the text reaches 2^20 bytes, so it passes that by at most one line;
  // DateOfDay turns the running day number into real consecutive dates.
  for (long day = zark::DayNumber(1950, 1, 1); text.size() < (1 << 20); ++day) {
    const zark::CivilDate date = zark::DateOfDay(day);
    // The draws come in the same order as in SyntheticStation (flow, then two uniforms), so with
    // the same seed both give the same values day for day.
    const double q = flow(random);
    const double c = 30.0 * q * (0.5 + unit(random));
    if (unit(random) < 0.03) {
      std::snprintf(line, sizeof line, "1234567 %ld %d %d %.3f -99 0 -99 \r\n", date.year,
                    date.month, date.day, q);
    } else {
      std::snprintf(line, sizeof line, "1234567 %ld %d %d %.3f %.1f 0 %.3f \r\n", date.year,
                    date.month, date.day, q, c, q * c * 0.0864);
    }
    text += line;
  }
  return text;
}

/// The same `days` days from 1950 on in each input format (0 station file, 1 CSV, 2 USGS RDB,
/// 3 GRDC with Original, Calculated and Flag columns): discharge, and in all but GRDC
/// concentration and load, with a few days missing.
std::string DatedRecordText(int format, long days) {
  std::string text;
  // Each format gets the header its reader expects; the CSV and RDB headers name the discharge,
  // concentration and load columns.
  if (format == 0) text = BenchHeader();
  if (format == 1) text = "date,q,c,l\n";
  if (format == 2) {
    text =
        "#    USGS 01234567 BENCH RIVER\nagency_cd\tsite_no\tdatetime\t1_00060_00003\t"
        "1_00060_00003_cd\t2_80154_00003\t2_80154_00003_cd\t3_80155_00003\t"
        "3_80155_00003_cd\n5s\t15s\t20d\t14n\t10s\t14n\t10s\t14n\t10s\n";
  }
  if (format == 3) {
    text =
        "# GRDC-No.: 1234567\n# Station: BENCH\n# DATA\n"
        "YYYY-MM-DD;hh:mm; Original; Calculated; Flag\n";
  }
  std::mt19937_64 random(42);
  std::lognormal_distribution<double> flow(1.0, 1.2);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  char line[160];
  const long first = zark::DayNumber(1950, 1, 1);
  // The random draws happen on every day whatever the format, so all four formats carry the same
  // values on the same days.
  for (long day = first; day < first + days; ++day) {
    const zark::CivilDate date = zark::DateOfDay(day);
    const double q = flow(random);
    const double c = 30.0 * q * (0.5 + unit(random));
    const bool missing = unit(random) < 0.03;
    const std::string iso = zark::IsoDate(day);
    switch (format) {
      case 0:
        // The missing-day format uses fewer conversions than arguments are passed; snprintf
        // ignores the extra ones.
        std::snprintf(line, sizeof line,
                      missing ? "1234567 %ld %d %d %.3f -99 0 -99 \r\n"
                              : "1234567 %ld %d %d %.3f %.1f 0 %.3f \r\n",
                      date.year, date.month, date.day, q, c, q * c * 0.0864);
        break;
      case 1:
        std::snprintf(line, sizeof line, missing ? "%s,%.3f,,\n" : "%s,%.3f,%.1f,%.3f\n",
                      iso.c_str(), q, c, q * c * 0.0864);
        break;
      case 2:
        std::snprintf(line, sizeof line,
                      missing ? "USGS\t01234567\t%s\t%.3f\tA\t\t\t\t\n"
                              : "USGS\t01234567\t%s\t%.3f\tA\t%.1f\tA:e\t%.3f\tA\n",
                      iso.c_str(), q, c, q * c * 0.0027);
        break;
      default:
        // GRDC lines carry discharge only: Calculated is always -999, and a missing day writes
        // -999 in Original with flag 99 instead of 0.
        std::snprintf(line, sizeof line, "%s;--:--; %10.3f; %10.3f;%d\n", iso.c_str(),
                      missing ? -999.0 : q, -999.0, missing ? 99 : 0);
        break;
    }
    text += line;
  }
  return text;
}

/// Reading a record per line in each format (the argument, as in DatedRecordText): the
/// readers of other formats are to stay within twice the station files' time a line.
void BM_ParseRecords(benchmark::State& state) {
  // A hundred years of days; items are counted as lines, so the formats compare by time per line.
  constexpr long kDays = 36500;
  const std::string bytes = DatedRecordText(static_cast<int>(state.range(0)), kDays);
  const zark::RecordOptions options;
  for (auto _ : state) benchmark::DoNotOptimize(zark::ParseRecords(bytes, "bench", options));
  state.SetItemsProcessed(state.iterations() * kDays);
  // DenseRange(0, 3) keeps range(0) within the four labels.
  state.SetLabel(std::vector<const char*>{"station", "csv", "rdb", "grdc"}[state.range(0)]);
}
BENCHMARK(BM_ParseRecords)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_CheckStationFile(benchmark::State& state) {
  const std::string bytes = DatedStation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(zark::CheckStationFile(bytes, "bench.txt", '.'));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_CheckStationFile)->Unit(benchmark::kMicrosecond);

void BM_ComputeSeriesSummary(benchmark::State& state) {
  const std::string text = SyntheticStation(100000);
  for (auto _ : state) {
    // Parsing is kept out of the measured time; a fresh parse each iteration hands every call the
    // same unchanged values.
    state.PauseTiming();
    zark::StationValues station = zark::ParseStationValues(text, "b", '.');
    state.ResumeTiming();
    benchmark::DoNotOptimize(zark::ComputeSeriesSummary(station, "bench.txt", '.'));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ComputeSeriesSummary)->Unit(benchmark::kMicrosecond);

void BM_SortValues(benchmark::State& state) {
  const long days = state.range(0);
  const zark::StationValues station = zark::ParseStationValues(SyntheticStation(days), "b", '.');
  std::vector<float> values;
  for (auto _ : state) {
    state.PauseTiming();
    // SortValues sorts in place, so the unsorted values are copied back before each timed sort;
    // sorting already sorted data would measure another case.
    values.assign(station.q.begin(), station.q.end());
    state.ResumeTiming();
    zark::SortValues(values.data(), values.size());
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * days);
}
// Two record lengths, about thirty years and about 270 years of days, show how the sort scales.
BENCHMARK(BM_SortValues)->Arg(11000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The standard error of the mean of 20,000 days' bias-corrected loads, both estimators, from
// sums over the days (the pairs of days would be 4 × 10^8).
void BM_MeanLoadErrors(benchmark::State& state) {
  const auto days = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 0.4);
  std::vector<double> q(days);
  std::vector<double> c(days);
  std::vector<double> lnQ(days);
  for (std::size_t k = 0; k < days; ++k) {
    // Log flow follows a slow sine wave, period about 628 days, plus normal noise with standard
    // deviation 0.4.
    q[k] = std::exp(2 + 1.5 * std::sin(0.01 * static_cast<double>(k)) + noise(random));
    // Concentration follows 30 · q^0.7 with log-normal noise, so log c is linear in log q, which
    // the rating fit below is given to fit.
    c[k] = 30 * std::pow(q[k], 0.7) * std::exp(noise(random));
    lnQ[k] = std::log(q[k]);
  }
  // The result is dereferenced without a check, so this setup relies on the fit succeeding on
  // these data.
  const auto model = zark::FitRatingModel(q, c);
  // One alpha for each of the two estimators, passed together so one call covers both.
  const double alphas[] = {zark::MvueAlpha(*model), zark::AmleAlpha(*model)};
  for (auto _ : state) benchmark::DoNotOptimize(zark::MeanLoadErrors(*model, alphas, lnQ));
}
BENCHMARK(BM_MeanLoadErrors)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FormatSummaryRow(benchmark::State& state) {
  // Ten years of days; the summary is computed once outside the loop so only formatting the row is
  // timed.
  zark::StationFile station = zark::ParseStationFile(SyntheticStation(3650), "b", '.');
  const zark::SeriesSummary summary = zark::ComputeSeriesSummary(station, "b", '.');
  for (auto _ : state) {
    benchmark::DoNotOptimize(zark::FormatSummaryRow(station, summary, "bench.txt", '.'));
  }
}
BENCHMARK(BM_FormatSummaryRow);

}  // namespace

// Defines main, which runs the benchmarks registered above and reads the library's command-line
// flags.
BENCHMARK_MAIN();
