// SPDX-License-Identifier: GPL-3.0-or-later
// The summary's CSV and GeoJSON formats against the `;` summary file, and the texts they carry.

#include "summary_formats.h"

#include "station_file.h"
#include "station_text.h"
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zark {
namespace {

using testing::DataLine;
using testing::ExampleStation;
using testing::StationHeader;

/// The fields of one CSV record as RFC 4180 reads them.
std::vector<std::string> ReadCsvRecord(const std::string& line) {
  // Starts with one empty field, so an empty line reads as one empty field and each unquoted comma
  // opens the next. A quote toggles a flag, and a quote in the middle of an unquoted field also
  // opens a quoted section.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote, and both characters are consumed: `"a
      // ""b"""` reads as a "b".
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        fields.back() += ch;
      }
    } else if (ch == '"') {
      // Commas, CR and LF inside quotes stay in the field, so a name with a comma or a carriage
      // return stays one cell.
      quoted = true;
    } else if (ch == ',') {
      fields.emplace_back();
    } else if (ch != '\n') {
      fields.back() += ch;
    }
  }
  return fields;
}

// Splits a `;` row on every `;` with no quoting, and drops each CR and LF wherever it stands, so
// the row's CR LF ending adds nothing to the last field.
std::vector<std::string> SedFields(const std::string& row) {
  std::vector<std::string> fields(1);
  for (char ch : row) {
    if (ch == ';') {
      fields.emplace_back();
    } else if (ch != '\r' && ch != '\n') {
      fields.back() += ch;
    }
  }
  return fields;
}

// One station's row in the three formats; ResearchFormats leaves `sed` empty.
struct Formatted {
  std::string sed;
  std::string csv;
  std::string geojson;
};

// The `;` row comes from the parsed StationFile and its SeriesSummary, while CSV and GeoJSON come
// from the values as written and their ExactSummary. The tests therefore compare two separate
// parsing and statistics paths on the same text.
Formatted AllFormats(const std::string& stationText, const std::string& fileName) {
  StationFile station = ParseStationFile(stationText, fileName, '.');
  const SeriesSummary summary = ComputeSeriesSummary(station, fileName, '.');
  StationValuesAsWritten values = ParseStationValuesAsWritten(stationText, fileName, '.');
  const ExactSummary exact = ComputeExactSummary(values);
  return {MakeSummaryWriter(SummaryFormat::kSed, '.')->Row(station, summary, fileName),
          MakeSummaryWriter(SummaryFormat::kCsv, '.')->Row(values, exact, fileName),
          MakeSummaryWriter(SummaryFormat::kGeoJson, '.')->Row(values, exact, fileName)};
}

/// The CSV and GeoJSON rows alone.
Formatted ResearchFormats(const std::string& stationText, const std::string& fileName) {
  // Skips the `;` path, for station texts on which, per the comment in the test below, the summary
  // file fails.
  StationValuesAsWritten values = ParseStationValuesAsWritten(stationText, fileName, '.');
  const ExactSummary exact = ComputeExactSummary(values);
  return {{},
          MakeSummaryWriter(SummaryFormat::kCsv, '.')->Row(values, exact, fileName),
          MakeSummaryWriter(SummaryFormat::kGeoJson, '.')->Row(values, exact, fileName)};
}

/// The CSV cell of a column.
std::string Cell(const Formatted& row, const std::string& column) {
  // The column's position in SummaryColumnNames picks the CSV field. An unknown name gives the
  // index names.size(), which `.at` rejects with out_of_range on a record of that many fields.
  const auto& names = SummaryColumnNames();
  const auto at = std::find(names.begin(), names.end(), column);
  return ReadCsvRecord(row.csv).at(static_cast<std::size_t>(at - names.begin()));
}

TEST(SummaryFormats, TheColumnsDescribedOnceMakeTheFixedHeaderLine) {
  // The `;` file's header is fixed text that stored files and their readers rely on.
  EXPECT_EQ(SummaryHeaderLine,
            "Name;ID;Area;Lat;Lon;Years;Start;End;File;"
            "Q_(cms);Qstd_(cms);L_(Mg/d);Lstd_(Mg/d);SSY_(T/qkm/a);SSYstd_(T/qkm/a);"
            "Q_Num;Q_1;Q_10;Q_20;Q_30;Q_40;Q_50;Q_60;Q_70;Q_80;Q_90;Q_95;Q_99;Q_100;"
            "C_Num;C_1;C_10;C_20;C_30;C_40;C_50;C_60;C_70;C_80;C_90;C_95;C_99;C_100;"
            "L_Num;L_1;L_10;L_20;L_30;L_40;L_50;L_60;L_70;L_80;L_90;L_95;L_99;L_100;"
            "Q_MeanPos;L_MeanPos");
  // 59 columns: 9 of name, position and period, 6 means and spreads, 14 each for Q, C and L, and 2
  // mean positions.
  EXPECT_EQ(SummaryColumns().size(), 59u);
  EXPECT_EQ(SummaryColumnIndex("lat"), 3u);
  EXPECT_EQ(SummaryColumnIndex("l_mean_pos_pct"), 58u);
  EXPECT_THROW(SummaryColumnIndex("latitude"), std::out_of_range);
}

TEST(SummaryFormats, AwkwardTextsComeBackFromACsvReaderAsUtf8) {
  struct Case {
    std::string name;
    std::string expected;
  };
  // Each name is written as both name and identifier and forms the file name, so one case checks
  // three text columns. Quotes, commas, blanks, CR and a leading `=` must come back unchanged
  // through CSV quoting.
  const Case cases[] = {
      {"R\xCDO; ALTO", "R\xC3\x8DO; ALTO"},  // Latin-1
      {"a \"quoted\" name", "a \"quoted\" name"},
      {"WEST, EAST", "WEST, EAST"},
      {"", ""},
      {"  padded  ", "  padded  "},
      {"carriage\rreturn", "carriage\rreturn"},
      {"R\xC3\xADo Grande", "R\xC3\xADo Grande"},          // UTF-8 already
      {"\x80 and \x81", "\xE2\x82\xAC and \xC2\x81"},      // Windows-1252, and a gap in it
      {"\xC0\xAF overlong", "\xC3\x80\xC2\xAF overlong"},  // not UTF-8: read as 8-bit
      {"=1+1", "=1+1"},
  };
  for (const auto& c : cases) {
    const Formatted row = AllFormats(
        StationHeader(c.name, c.name) + DataLine("1990", "1", "2", "3"), c.name + ".txt");
    const auto fields = ReadCsvRecord(row.csv);
    ASSERT_EQ(fields.size(), 59u) << c.name;
    EXPECT_EQ(fields[0], c.expected);
    EXPECT_EQ(fields[1], TrimBlanks(c.expected));  // the identifier without its blanks
    EXPECT_EQ(fields[8], c.expected + ".txt");
    // Every CSV row ends with LF, which ReadCsvRecord drops before the field count is checked.
    EXPECT_EQ(row.csv.back(), '\n');
  }
  EXPECT_EQ(ToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC");  // a surrogate is no UTF-8
  EXPECT_EQ(ToUtf8("\xF0\x9F\x8C\x8A wave"), "\xF0\x9F\x8C\x8A wave");
}

TEST(SummaryFormats, OneStationAgreesInAllThreeFormats) {
  // A station with a `-99` area, an empty latitude, all loads `-99` and one `-99` discharge, so
  // many numeric columns are missing at once.
  const std::string noLoads = StationHeader("DRY", "X", "-99", "", "1052000") +
                              DataLine("1990", "1", "2", "-99") +
                              DataLine("1991", "-99", "3", "-99");
  for (const std::string& station : {ExampleStation(), noLoads}) {
    const Formatted row = AllFormats(station, "s.txt");
    const auto sed = SedFields(row.sed);
    const auto csv = ReadCsvRecord(row.csv);
    const auto& names = SummaryColumnNames();
    ASSERT_EQ(sed.size(), 59u);
    ASSERT_EQ(csv.size(), 59u);
    ASSERT_EQ(names.size(), 59u);
    for (std::size_t i = 0; i < 59; ++i) {
      // Text columns must match character for character in `;` and CSV, and appear in GeoJSON as a
      // string property under the column name. This holds because these texts need no JSON
      // escaping.
      const bool text = SummaryColumns()[i].kind == SummaryColumn::Kind::kText;
      if (text) {
        EXPECT_EQ(csv[i], sed[i]) << names[i];
        EXPECT_NE(row.geojson.find("\"" + names[i] + "\":\"" + csv[i] + "\""), std::string::npos)
            << names[i];
        continue;
      }
      // Missing in the one exactly where the other writes -99; otherwise the same value,
      // rounded in the `;` file to its decimals.
      EXPECT_EQ(csv[i].empty(), std::stod(sed[i]) == -99) << names[i] << " " << sed[i];
      // GeoJSON writes a missing number as `null`; otherwise it writes the CSV text verbatim after
      // the property name.
      EXPECT_NE(row.geojson.find("\"" + names[i] + "\":" + (csv[i].empty() ? "null" : csv[i])),
                std::string::npos)
          << names[i];
      if (csv[i].empty()) continue;
      // Decimals are counted in the `;` text. "5.50" has 2, so the CSV value must lie within 0.005
      // of 5.50, plus 1e-9 for the binary parse. A field without a point, like "10", allows 0.5.
      const std::size_t point = sed[i].find('.');
      const int decimals =
          point == std::string::npos ? 0 : static_cast<int>(sed[i].size() - point - 1);
      const double unrounded = std::stod(csv[i]);
      EXPECT_LE(std::fabs(unrounded - std::stod(sed[i])), 0.5 * std::pow(10.0, -decimals) + 1e-9)
          << names[i] << ": " << csv[i] << " against " << sed[i];
      // Counts and years must be integers in the CSV, with neither a point nor an exponent.
      if (names[i].ends_with("_count") || names[i].ends_with("_year")) {
        EXPECT_EQ(csv[i].find_first_of(".e"), std::string::npos) << names[i];
      }
    }
  }
}

// The research formats carry the statistics of the values as written, in double precision.
TEST(SummaryFormats, CsvNumbersAreThoseOfTheValuesAsWritten) {
  // Gives 365 lines to each year label from 1980, so 9131 lines carry the labels 1980 to 2005.
  const auto days = [](int count, const std::string& q, const std::string& c,
                       const std::string& l) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += DataLine(std::to_string(1980 + i / 365), q, c, l);
    return lines;
  };
  // A constant discharge over 25 years: its value as mean, no spread, every rank the value.
  const Formatted constant =
      AllFormats(StationHeader() + days(9131, "1234.567", "3", "0.475"), "s.txt");
  EXPECT_EQ(Cell(constant, "q_mean_m3s"), "1234.567");
  EXPECT_EQ(Cell(constant, "q_sd_m3s"), "0");
  EXPECT_EQ(Cell(constant, "q_p50"), "1234.567");
  EXPECT_EQ(Cell(constant, "l_mean_t_d"), "0.475");
  EXPECT_EQ(Cell(constant, "l_sd_t_d"), "0");
  EXPECT_EQ(Cell(constant, "l_max"), "0.475");
  // The yield with the area as written: 100 square miles.
  EXPECT_EQ(Cell(constant, "area_km2"), "258.984649");
  // Compared exactly: 365 × 0.475 = 173.375 t over 258.984649 km², so the CSV must print the yield
  // with enough digits to parse back to the same double.
  EXPECT_EQ(std::stod(Cell(constant, "ssy_t_km2_a")), 365 * 0.475 / 258.984649);

  // Areas too small for two decimals keep their value: 0.001 square miles is 0.0026 km².
  const Formatted small =
      AllFormats(StationHeader("S", "1", "0.001") + days(3, "1", "2", "3"), "s.txt");
  EXPECT_EQ(Cell(small, "area_km2"), "0.00258984649");
  EXPECT_EQ(std::stod(Cell(small, "ssy_t_km2_a")), 365 * 3 / 0.00258984649);
  EXPECT_NE(small.sed.find(";-99;"), std::string::npos);  // the summary file as before

  // Sums that single precision cannot hold are formed in double precision (the summary file
  // fails on them).
  const Formatted huge = ResearchFormats(
      StationHeader() + DataLine("1990", "3.4028235e38", "1", "3.4028235e38") +
          DataLine("1990", "3.4028235e38", "1", "3.4028235e38") + DataLine("1990", "1", "1", "1"),
      "s.txt");
  // Exact equality needs the sum formed in double, because twice this value exceeds
  // single-precision range.
  EXPECT_EQ(std::stod(Cell(huge, "q_mean_m3s")), (2 * 3.4028235e38 + 1) / 3);
  EXPECT_EQ(Cell(huge, "q_mean_pos_pct"), "90");  // line 10 of lines 0 to 11
}

TEST(SummaryFormats, GeoJsonPointsAtLongitudeLatitudeOrNowhere) {
  // GeoJSON orders coordinates longitude first, so the example station's position appears as
  // [-100,45].
  EXPECT_NE(AllFormats(ExampleStation(), "s.txt")
                .geojson.find("\"geometry\":{\"type\":\"Point\",\"coordinates\":[-100,45]}"),
            std::string::npos);
  const std::string noLatitude =
      StationHeader("N", "I", "100", "") + DataLine("1990", "1", "2", "3");
  EXPECT_NE(AllFormats(noLatitude, "s.txt").geojson.find("\"geometry\":null"), std::string::npos);
  // A position outside WGS 84 is no point; its values stay among the properties.
  for (const char* latitude : {"910000", "-2147483647"}) {
    const Formatted outside = AllFormats(
        StationHeader("N", "I", "100", latitude) + DataLine("1990", "1", "2", "3"), "s.txt");
    EXPECT_NE(outside.geojson.find("\"geometry\":null"), std::string::npos) << latitude;
    EXPECT_NE(outside.geojson.find("\"lat\":" + Cell(outside, "lat")), std::string::npos);
  }
  const Formatted farEast = AllFormats(
      StationHeader("N", "I", "100", "450000", "-1810000") + DataLine("1990", "1", "2", "3"),
      "s.txt");
  // A longitude out of range likewise gives no point.
  EXPECT_NE(farEast.geojson.find("\"geometry\":null"), std::string::npos);
  // A text that JSON must escape.
  const std::string awkward =
      StationHeader("back\\slash \"q\"\x01") + DataLine("1990", "1", "2", "3");
  EXPECT_NE(AllFormats(awkward, "s.txt").geojson.find(R"("name":"back\\slash \"q\"\u0001")"),
            std::string::npos);
}

TEST(SummaryFormats, StartBetweenAndEndMakeAWholeDocument) {
  const auto geojson = MakeSummaryWriter(SummaryFormat::kGeoJson, '.');
  // Start and End with nothing between make an empty FeatureCollection. A caller writes Start, the
  // rows joined by Between, then End.
  EXPECT_EQ(geojson->Start() + std::string(geojson->End()),
            "{\"type\":\"FeatureCollection\",\"features\":[\n\n]}\n");
  // GeoJSON features are separated by a comma and a newline; CSV rows need no separator because
  // each ends in LF.
  EXPECT_EQ(geojson->Between(), ",\n");
  const auto csv = MakeSummaryWriter(SummaryFormat::kCsv, ',');
  // The CSV writer's Start is the header of column names, with the same names SummaryColumnNames
  // gives and that Cell looks up.
  EXPECT_TRUE(
      csv->Start().starts_with("name,station_id,area_km2,lat,lon,years,start_year,end_year,file,"
                               "q_mean_m3s,q_sd_m3s,l_mean_t_d,l_sd_t_d,ssy_t_km2_a,"
                               "ssy_sd_t_km2_a,q_count,q_min,q_p10,q_p20,"));
  EXPECT_TRUE(csv->Start().ends_with(",l_p99,l_max,q_mean_pos_pct,l_mean_pos_pct\n"));
  EXPECT_EQ(csv->Between(), "");
  EXPECT_EQ(csv->End(), "");
  // The `;` writer's Start is the fixed header line, ended with CR LF like the station files.
  EXPECT_EQ(MakeSummaryWriter(SummaryFormat::kSed, ',')->Start(), SummaryHeaderLine + "\r\n");
}

}  // namespace
}  // namespace zark
