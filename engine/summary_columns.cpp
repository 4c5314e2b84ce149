// SPDX-License-Identifier: GPL-3.0-or-later
// The summary's columns, described once.

#include "summary_columns.h"

#include <stdexcept>

namespace zark {

// The list is built by the lambda once, on the first call, and is returned by reference for the
// rest of the program. C++ runs that initialisation only once, even when several threads make the
// first call together.
const std::vector<SummaryColumn>& SummaryColumns() {
  using Kind = SummaryColumn::Kind;
  static const std::vector<SummaryColumn> columns = [] {
    // Fifteen fixed columns come first. With 14 columns per series and the 2 positions at the end,
    // the total is 15 + 3 × 14 + 2 = 59.
    std::vector<SummaryColumn> all = {
        {"name", "Name", "", Kind::kText, 0, "never"},
        {"station_id", "ID", "", Kind::kText, 0, "never"},
        {"area_km2", "Area", "km²", Kind::kNumber, 2, "the area is missing, zero or negative"},
        {"lat", "Lat", "degrees", Kind::kNumber, 6, "the latitude is missing"},
        {"lon", "Lon", "degrees", Kind::kNumber, 6, "the longitude is missing"},
        {"years", "Years", "years", Kind::kNumber, 1, "never"},
        {"start_year", "Start", "", Kind::kNumber, 0, "the file has no data line"},
        {"end_year", "End", "", Kind::kNumber, -1, "the file has no data line"},
        {"file", "File", "", Kind::kText, 0, "never"},
        {"q_mean_m3s", "Q_(cms)", "m³/s", Kind::kNumber, 2, "no discharge value"},
        {"q_sd_m3s", "Qstd_(cms)", "m³/s", Kind::kNumber, 2, "no discharge value"},
        {"l_mean_t_d", "L_(Mg/d)", "t/day", Kind::kNumber, 2, "no load value"},
        {"l_sd_t_d", "Lstd_(Mg/d)", "t/day", Kind::kNumber, 2, "no load value"},
        {"ssy_t_km2_a", "SSY_(T/qkm/a)", "t/km²/year", Kind::kNumber, 2,
         "no load value, or no area"},
        {"ssy_sd_t_km2_a", "SSYstd_(T/qkm/a)", "t/km²/year", Kind::kNumber, 2,
         "no load value, or no area"},
    };
    // Each series gives the CSV prefix, the `;` file's prefix, the unit and the word used in the
    // missing text. For "q" the loop yields q_count/Q_Num, q_min/Q_1, q_p10/Q_10 to q_p90/Q_90,
    // q_p95/Q_95, q_p99/Q_99 and q_max/Q_100.
    const struct {
      const char* csv;
      const char* sed;
      const char* unit;
      const char* what;
    } series[] = {{"q", "Q", "m³/s", "discharge"},
                  {"c", "C", "mg/L", "concentration"},
                  {"l", "L", "t/day", "load"}};
    for (const auto& s : series) {
      const std::string csv = std::string(s.csv) + "_";
      const std::string sed = std::string(s.sed) + "_";
      const std::string none = std::string("no ") + s.what + " value";
      // The count is a whole number (-1) and is never missing. The values after it round to 0
      // decimals and are missing when the series has no value.
      all.push_back({csv + "count", sed + "Num", "days", Kind::kNumber, -1, "never"});
      all.push_back({csv + "min", sed + "1", s.unit, Kind::kNumber, 0, none});
      // Nine deciles, 10 to 90. With the minimum before them and p95, p99 and max after, they
      // follow the order in which a row writes a rank table: slots 0 to 9, then p95, p99, then
      // slot 10.
      for (int tenth = 10; tenth <= 90; tenth += 10) {
        const std::string rank = std::to_string(tenth);
        all.push_back({csv + "p" + rank, sed + rank, s.unit, Kind::kNumber, 0, none});
      }
      all.push_back({csv + "p95", sed + "95", s.unit, Kind::kNumber, 0, none});
      all.push_back({csv + "p99", sed + "99", s.unit, Kind::kNumber, 0, none});
      all.push_back({csv + "max", sed + "100", s.unit, Kind::kNumber, 0, none});
    }
    // The two mean positions come last and are whole numbers.
    all.push_back({"q_mean_pos_pct", "Q_MeanPos", "%", Kind::kNumber, -1,
                   "no discharge value, or no position can be formed"});
    all.push_back({"l_mean_pos_pct", "L_MeanPos", "%", Kind::kNumber, -1,
                   "no load value, or no position can be formed"});
    return all;
  }();
  return columns;
}

// Searches the 59 names in order and returns the first match. The list never changes, so a caller
// may keep the index it gets.
std::size_t SummaryColumnIndex(std::string_view csvName) {
  const std::vector<SummaryColumn>& columns = SummaryColumns();
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (columns[k].csvName == csvName) return k;
  }
  throw std::out_of_range("no summary column " + std::string(csvName));
}

}  // namespace zark
