// SPDX-License-Identifier: GPL-3.0-or-later
// A statistics run: the flow indices and loads of many station files, as one table written
// through a result file (result_file.h). Files are read and computed on up to `jobs` threads
// (ordered_jobs.h), and the table is the same for any number of jobs.
//
// Numbers are written in the shortest form that reads back to the same double, "." as
// decimal point; a value that cannot be formed is an empty cell.

#include "stats_run.h"

#include "calendar.h"
#include "text_encoding.h"

#include <charconv>

namespace zark {

namespace {

// Gives an empty cell for a missing value, otherwise std::to_chars's shortest text that reads back
// to the same double, with "." whatever the locale. Adding 0.0 turns a negative zero into +0, so
// -0.0 is written "0", not "-0". The 32 bytes hold the longest shortest form of a double.
std::string Number(std::optional<double> value) {
  if (!value) return {};
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, *value + 0.0).ptr);
}

// A missing day gives an empty cell, like a missing number, so a record without a dated line
// leaves both date columns blank.
std::string Date(std::optional<long> day) {
  return day ? IsoDate(*day) : std::string();
}

// The cells must keep the order of ColumnNames(false), one per column, so a new column has to go
// in at the same place in both lists.
std::vector<std::string> StationCells(const std::string& file, const StationStats& s) {
  const std::optional<RatingModel>& r = s.rating;
  // Reads one member of the rating fit, or nothing when the record has no fit. Every rating cell
  // is then empty for a station without a rating, while rating_n still gives its count of
  // calibration days.
  const auto fit = [&](auto member) -> std::optional<double> {
    if (!r) return std::nullopt;
    return member(*r);
  };
  // Counts are always written as whole numbers, zero included. rSquared is already optional in the
  // model, so it is taken as it stands instead of through fit.
  return {file,
          ToUtf8(s.header.stationId),
          ToUtf8(s.header.name),
          Number(s.header.areaKm2),
          Date(s.firstDay),
          Date(s.lastDay),
          std::to_string(s.daysQ),
          std::to_string(s.yearsComplete),
          Number(s.qMean),
          Number(s.q5),
          Number(s.q10),
          Number(s.q50),
          Number(s.q90),
          Number(s.q95),
          Number(s.mam1),
          Number(s.mam7),
          Number(s.mam30),
          Number(s.qMaxAnnualMean),
          Number(s.bfiIh),
          Number(s.bfiLh),
          std::to_string(s.ratingDays),
          Number(fit([](const RatingModel& m) { return m.a; })),
          Number(fit([](const RatingModel& m) { return m.b; })),
          Number(r ? r->rSquared : std::nullopt),
          Number(fit([](const RatingModel& m) { return m.s2; })),
          Number(fit([](const RatingModel& m) { return m.slopeError; })),
          Number(fit([](const RatingModel& m) { return m.smearing; })),
          Number(s.loadMvue),
          Number(s.loadMvueError),
          Number(s.loadAmle),
          Number(s.loadAmleError),
          Number(s.loadDuan),
          Number(s.loadObserved),
          Number(s.loadFilled),
          Number(s.loadEstimatedPct),
          Number(s.annualLoad),
          Number(s.yield),
          Number(s.loadTop1Pct),
          Number(s.loadTop10Pct),
          Number(s.daysHalfLoadPct),
          Number(s.effectiveQ)};
}

// One row per year, in the order of ColumnNames(true). The year's dates are plain days, so they
// skip the empty case of Date, and complete is written as "1" or "0".
std::vector<std::string> YearCells(const std::string& file, const StationStats& s,
                                   const YearStats& y) {
  return {file,
          ToUtf8(s.header.stationId),
          std::to_string(y.year),
          IsoDate(y.firstDay),
          IsoDate(y.lastDay),
          std::to_string(y.days),
          std::to_string(y.daysQ),
          std::to_string(y.daysC),
          std::to_string(y.daysL),
          y.complete ? "1" : "0",
          Number(y.qMean),
          Number(y.qMax),
          Number(y.q95),
          Number(y.min7),
          Number(y.loadObserved),
          Number(y.loadFilled),
          Number(y.loadEstimatedPct),
          Number(y.yield)};
}

}  // namespace

// m_perYear, set here, also decides in Add which cells each row gets, so the header and the rows
// always have the same kind.
StatsTable::StatsTable(TableFormat format, bool perYear)
    : m_perYear(perYear),
      m_table(format, ColumnNames(perYear),
              {"file", "station_id", "name", "first_date", "last_date"}) {}

// Both lists also serve IsStatsTableText, which recognises a table by its header line, so renaming
// a column changes which files are recognised.
std::vector<std::string> StatsTable::ColumnNames(bool perYear) {
  if (perYear) {
    return {"file",
            "station_id",
            "year",
            "first_date",
            "last_date",
            "days",
            "days_q",
            "days_c",
            "days_l",
            "complete",
            "q_mean_m3s",
            "q_max_m3s",
            "q95_m3s",
            "min7_m3s",
            "load_observed_t",
            "load_filled_t",
            "load_estimated_pct",
            "ssy_t_km2"};
  }
  return {"file",
          "station_id",
          "name",
          "area_km2",
          "first_date",
          "last_date",
          "days_q",
          "years_complete",
          "q_mean_m3s",
          "q5_m3s",
          "q10_m3s",
          "q50_m3s",
          "q90_m3s",
          "q95_m3s",
          "mam1_m3s",
          "mam7_m3s",
          "mam30_m3s",
          "q_max_annual_mean_m3s",
          "bfi_ih",
          "bfi_lh",
          "rating_n",
          "rating_a",
          "rating_b",
          "rating_r2",
          "rating_s2",
          "rating_se_b",
          "smearing_duan",
          "load_mvue_t_d",
          "load_mvue_se_t_d",
          "load_amle_t_d",
          "load_amle_se_t_d",
          "load_duan_t_d",
          "load_observed_t_d",
          "load_filled_t_d",
          "load_estimated_pct",
          "annual_load_t",
          "ssy_t_km2_a",
          "load_top1pct_pct",
          "load_top10pct_pct",
          "days_half_load_pct",
          "effective_q_m3s"};
}

// The zark:: qualification is needed because, unqualified, the name would find this member itself
// and call it again without end.
std::vector<std::string> StatsTable::StationCells(const std::string& file,
                                                  const StationStats& stats) {
  return zark::StationCells(file, stats);
}

// The file name is converted to UTF-8 once for all of its rows. A per-year table gets one row per
// entry of stats.years, with their texts joined. A record with no years adds nothing, so its file
// has no row.
std::string StatsTable::Add(const std::string& file, const StationStats& stats) {
  const std::string name = ToUtf8(file);
  if (!m_perYear) return m_table.Add(StationCells(name, stats));
  std::string out;
  for (const YearStats& year : stats.years) out += m_table.Add(YearCells(name, stats, year));
  return out;
}

// Either kind of header counts; the station table's header is tried first.
bool IsStatsTableText(std::string_view bytes) {
  return StartsWithHeader(bytes, StatsTable::ColumnNames(false)) ||
         StartsWithHeader(bytes, StatsTable::ColumnNames(true));
}

// The options' statistics are copied so that yearFlows can follow perYear. Each year's mean flow
// and q95 are then computed only when a per-year table will show them.
RecordRunCounts WriteStatsTable(const std::optional<std::filesystem::path>& resultPath,
                                const std::vector<SummaryInput>& inputs,
                                const StatsRunOptions& options, CheckReport& report) {
  StatsTable table(options.format, options.perYear);
  StatsOptions stats = options.stats;
  stats.yearFlows = options.perYear;
  // The compute step ignores the file name and only reads the copied options. The second lambda's
  // stats parameter is one record's result, not those options. Rows go through table.Add and the
  // table is ended by table.Finish, whenever RunOverRecords calls them.
  return RunOverRecords(
      resultPath, inputs, options, report,
      [&](const std::string&, const StationRecord& record) {
        return ComputeStationStats(record, stats);
      },
      [&](const std::string& file, const StationStats& stats) { return table.Add(file, stats); },
      [&] { return table.Finish(); });
}

}  // namespace zark
