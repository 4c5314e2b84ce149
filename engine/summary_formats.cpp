// SPDX-License-Identifier: GPL-3.0-or-later
// The summary's formats.
//
// The columns are described once (summary_columns.h): their names, units and the decimals of
// the `;` file come from there.
//
// The `;` summary file: 8-bit text with CR LF line ends, one header line of 59 column names, then
// one row per station, fields joined by ";" without quoting; a ";" in a name, identifier or
// file name is written as ",", a CR or LF as a space. Numbers are rounded to the patterns of
// their columns and written with the regional decimal separator; -99 stands for a value that
// is missing or cannot be formed.
//
// CSV (RFC 4180) and GeoJSON (RFC 7946) hold the same 59 values unrounded: each number as the
// shortest text that reads back to the value it has (single-precision values as singles), "."
// as decimal point, texts in UTF-8, and an empty cell or null where the `;` file writes -99.
// Which values are missing follows from the counts, not from comparing with -99: a mean of
// exactly -99 is a value.

#include "summary_formats.h"

#include "number_text.h"
#include "summary_columns.h"
#include "text_encoding.h"

#include <charconv>
#include <cmath>
#include <span>
#include <stdexcept>

namespace zark {

namespace {

std::string SedHeaderLine() {
  std::string line;
  for (const SummaryColumn& column : SummaryColumns()) {
    if (!line.empty()) line += ';';
    line += column.sedName;
  }
  return line;
}

}  // namespace

const std::string SummaryHeaderLine = SedHeaderLine();

namespace {

class RowWriter {
public:
  RowWriter(std::string& row, char decimalSeparator) : m_row(row), m_separator(decimalSeparator) {}

  void Text(const std::string& text) {
    Next();
    m_row += text;
  }
  /// A text from outside (a name, an identifier, a file name), byte for byte except for what
  /// would break the row: ";" is written as "," and a CR or LF as a space.
  void OutsideText(const std::string& text) {
    Next();
    for (char ch : text) m_row += ch == ';' ? ',' : ch == '\r' || ch == '\n' ? ' ' : ch;
  }
  void Whole(long value) {
    Next();
    m_row += std::to_string(value);
  }
  /// A number rounded to the decimals of its column.
  template <typename T>
  void Number(T value) {
    const int decimals = SummaryColumns()[static_cast<std::size_t>(m_fields)].decimals;
    Next();
    AppendNumber(m_row, value, decimals, m_separator);
  }
  void Ranks(long count, const RankTable& ranks) {
    Whole(count);
    for (float slot : std::span(ranks.slots).first(10)) Number(slot);
    Number(ranks.p95);
    Number(ranks.p99);
    Number(ranks.slots[10]);
  }

private:
  void Next() {
    if (m_fields++ > 0) m_row += ';';
  }

  std::string& m_row;
  char m_separator;
  int m_fields = 0;
};

std::string ShortestText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

std::string FormatSummaryRow(const StationDescription& station, const SeriesSummary& summary,
                             const std::string& fileName, char decimalSeparator) {
  std::string row;
  row.reserve(512);
  RowWriter w(row, decimalSeparator);
  const bool anyData = station.dataLineCount > 0;

  w.OutsideText(station.nameText);
  w.OutsideText(station.idText);
  w.Text(station.areaText);
  w.Text(station.latitudeText);
  w.Text(station.longitudeText);
  w.Number(static_cast<double>(station.lineCount - 9) / 365.0);
  w.Number(anyData ? station.firstYear : double{MissingValue});
  w.Whole(anyData ? station.lastYear : -99);
  w.OutsideText(fileName);

  if (summary.meanQIsSingle) {
    w.Number(static_cast<float>(summary.meanQ));
  } else {
    w.Number(summary.meanQ);
  }
  w.Number(summary.spreadQ);
  w.Number(summary.meanL);
  w.Number(summary.spreadL);
  w.Number(summary.yield);
  w.Number(summary.yieldSpread);

  w.Ranks(summary.countQ, summary.ranksQ);
  w.Ranks(summary.countC, summary.ranksC);
  w.Ranks(summary.countL, summary.ranksL);
  w.Whole(summary.meanPosQ);
  w.Whole(summary.meanPosL);
  return row;
}

namespace {

class SedWriter : public SummaryWriter {
public:
  explicit SedWriter(char decimalSeparator) : m_separator(decimalSeparator) {}
  std::string Start() const override { return SummaryHeaderLine + "\r\n"; }
  bool TakesValuesAsWritten() const override { return false; }
  std::string Row(const StationDescription& station, const SeriesSummary& summary,
                  const std::string& fileName) const override {
    return FormatSummaryRow(station, summary, fileName, m_separator) + "\r\n";
  }

private:
  char m_separator;
};

/// A CSV field: quoted when it holds a comma, a double quote, a CR or a LF, or is an empty
/// text (so that it differs from a missing value); a double quote is doubled.
void AppendCsvField(std::string& out, const SummaryCell& cell) {
  if (cell.kind != SummaryCell::Kind::kText) {
    out += cell.text;
    return;
  }
  if (!cell.text.empty() && cell.text.find_first_of(",\"\r\n") == std::string::npos) {
    out += cell.text;
    return;
  }
  out += '"';
  for (char ch : cell.text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

class CsvWriter : public SummaryWriter {
public:
  std::string Start() const override {
    std::string header;
    for (const auto& name : SummaryColumnNames()) {
      if (!header.empty()) header += ',';
      header += name;
    }
    return header + "\n";
  }
  bool TakesValuesAsWritten() const override { return true; }
  std::string Row(const StationDescription& station, const ExactSummary& summary,
                  const std::string& fileName) const override {
    std::string row;
    row.reserve(512);
    bool first = true;
    for (const auto& cell : SummaryCells(station, summary, fileName)) {
      if (!first) row += ',';
      first = false;
      AppendCsvField(row, cell);
    }
    return row + "\n";
  }
};

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(ch >> 4) & 0xF];
          out += kHex[ch & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, const SummaryCell& cell) {
  switch (cell.kind) {
    case SummaryCell::Kind::kMissing:
      out += "null";
      break;
    case SummaryCell::Kind::kText:
      AppendJsonString(out, cell.text);
      break;
    case SummaryCell::Kind::kNumber:
      out += cell.text;
      break;
  }
}

/// One Feature a line: a Point at [lon, lat] (null without a position) and the values as
/// properties under the CSV column names.
class GeoJsonWriter : public SummaryWriter {
public:
  std::string Start() const override { return "{\"type\":\"FeatureCollection\",\"features\":[\n"; }
  bool TakesValuesAsWritten() const override { return true; }
  std::string Row(const StationDescription& station, const ExactSummary& summary,
                  const std::string& fileName) const override {
    const std::vector<SummaryCell> cells = SummaryCells(station, summary, fileName);
    static const std::size_t kLatitude = SummaryColumnIndex("lat");
    static const std::size_t kLongitude = SummaryColumnIndex("lon");
    const SummaryCell& latitude = cells[kLatitude];
    const SummaryCell& longitude = cells[kLongitude];
    std::string row = "{\"type\":\"Feature\",\"geometry\":";
    // A position outside WGS 84 is no point on the earth: no geometry, its values stay in the
    // properties.
    if (latitude.kind == SummaryCell::Kind::kNumber &&
        longitude.kind == SummaryCell::Kind::kNumber && std::fabs(*station.latitude) <= 90 &&
        std::fabs(*station.longitude) <= 180) {
      row += "{\"type\":\"Point\",\"coordinates\":[" + longitude.text + "," + latitude.text + "]}";
    } else {
      row += "null";
    }
    row += ",\"properties\":{";
    const auto& names = SummaryColumnNames();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) row += ',';
      AppendJsonString(row, names[i]);
      row += ':';
      AppendJsonValue(row, cells[i]);
    }
    return row + "}}";
  }
  std::string_view Between() const override { return ",\n"; }
  std::string_view End() const override { return "\n]}\n"; }
};

}  // namespace

const std::vector<std::string>& SummaryColumnNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const SummaryColumn& column : SummaryColumns()) all.push_back(column.csvName);
    return all;
  }();
  return names;
}

std::vector<SummaryCell> SummaryCells(const StationDescription& station,
                                      const ExactSummary& summary, const std::string& fileName) {
  using Kind = SummaryCell::Kind;
  std::vector<SummaryCell> cells;
  cells.reserve(SummaryColumns().size());
  const auto text = [&](const std::string& value) {
    cells.push_back({Kind::kText, ToUtf8(value)});
  };
  const auto number = [&](bool present, auto value) {
    if (!present) {
      cells.push_back({Kind::kMissing, {}});
    } else if constexpr (std::is_integral_v<decltype(value)>) {
      cells.push_back({Kind::kNumber, std::to_string(value)});
    } else {
      cells.push_back({Kind::kNumber, ShortestText(value + decltype(value){0})});
    }
  };
  const auto optional = [&](const auto& value) { number(value.has_value(), value.value_or(0)); };
  const auto ranks = [&](long count, const ExactRankTable& table) {
    number(true, count);
    for (double slot : std::span(table.slots).first(10)) number(count > 0, slot);
    number(count > 0, table.p95);
    number(count > 0, table.p99);
    number(count > 0, table.slots[10]);
  };
  const bool anyData = station.dataLineCount > 0;

  text(station.nameText);
  // Without the blanks around it, as the checks' tables give it, so that the tables join.
  text(std::string(TrimBlanks(station.idText)));
  optional(station.area);
  optional(station.latitude);
  optional(station.longitude);
  number(true, static_cast<double>(station.lineCount - 9) / 365.0);
  number(anyData, station.firstYear);
  number(anyData, static_cast<int>(station.lastYear));
  text(fileName);

  optional(summary.meanQ);
  optional(summary.spreadQ);
  optional(summary.meanL);
  optional(summary.spreadL);
  optional(summary.yield);
  optional(summary.yieldSpread);
  ranks(summary.countQ, summary.ranksQ);
  ranks(summary.countC, summary.ranksC);
  ranks(summary.countL, summary.ranksL);
  optional(summary.meanPositionQ);
  optional(summary.meanPositionL);
  return cells;
}

std::string SummaryWriter::Row(const StationDescription&, const SeriesSummary&,
                               const std::string&) const {
  throw std::logic_error("this summary format takes the values as written");
}

std::string SummaryWriter::Row(const StationDescription&, const ExactSummary&,
                               const std::string&) const {
  throw std::logic_error("this summary format takes the summary file's statistics");
}

std::unique_ptr<SummaryWriter> MakeSummaryWriter(SummaryFormat format, char decimalSeparator) {
  switch (format) {
    case SummaryFormat::kCsv:
      return std::make_unique<CsvWriter>();
    case SummaryFormat::kGeoJson:
      return std::make_unique<GeoJsonWriter>();
    case SummaryFormat::kSed:
      break;
  }
  return std::make_unique<SedWriter>(decimalSeparator);
}

}  // namespace zark
