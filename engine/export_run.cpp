// SPDX-License-Identifier: GPL-3.0-or-later
// The daily table: every station's days as rows of a CSV file, from any input format.
//
// Values are the ones read (converted to m³/s, mg/L and t/d), in the shortest form that reads
// back to the same double; codes are the source's qualifiers, or the text that stood in place
// of a value, and empty where it had none.

#include "export_run.h"

#include "calendar.h"
#include "row_table.h"
#include "text_encoding.h"

#include <charconv>
#include <cmath>

namespace zark {

namespace {

void AppendValue(std::string& out, double value) {
  if (std::isnan(value)) return;
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value + 0.0).ptr);
}

void AppendField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

}  // namespace

std::vector<std::string> ExportColumnNames() {
  return {"file", "station_id", "date", "q_m3s", "c_mg_l", "l_t_d", "q_code", "c_code", "l_code"};
}

std::string ExportRows(const std::string& file, const StationRecord& record,
                       std::optional<long> from, std::optional<long> to) {
  const DailySeries series = MakeDailySeries(record, from, to);
  std::string prefix;
  AppendField(prefix, ToUtf8(file));
  prefix += ',';
  AppendField(prefix, ToUtf8(series.header.stationId));
  prefix += ',';
  std::string out;
  out.reserve(static_cast<std::size_t>(series.days()) * (prefix.size() + 40));
  for (std::size_t k = 0; k < series.q.size(); ++k) {
    out += prefix;
    out += IsoDate(series.firstDay + static_cast<long>(k));
    for (const double value : {series.q[k], series.c[k], series.l[k]}) {
      out += ',';
      AppendValue(out, value);
    }
    const LineCodes& codes = series.codes[series.dayCodes.empty() ? 0 : series.dayCodes[k]];
    for (const std::string& code : codes) {
      out += ',';
      AppendField(out, ToUtf8(code));
    }
    out += "\r\n";
  }
  return out;
}

RecordRunCounts WriteDailyTable(const std::optional<std::filesystem::path>& resultPath,
                                const std::vector<SummaryInput>& inputs,
                                const ExportRunOptions& options, CheckReport& report) {
  bool headerGiven = false;
  std::string header;
  for (const std::string& name : ExportColumnNames()) header += (header.empty() ? "" : ",") + name;
  header += "\r\n";
  const auto first = [&]() -> std::string {
    if (headerGiven) return {};
    headerGiven = true;
    return header;
  };
  return RunOverRecords(
      resultPath, inputs, options, report,
      [&](const std::string& file, const StationRecord& record) {
        return ExportRows(file, record, options.from, options.to);
      },
      [&](const std::string&, const std::string& rows) { return first() + rows; },
      [&] { return first(); });
}

}  // namespace zark
