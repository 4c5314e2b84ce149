// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zark {

/// One daily series of a station file: slot k holds the value of line k, slots 0 to 8 (the
/// header lines) and missing days hold MissingValue, and the last slot (n) holds 0.
using ValueSeries = std::vector<float>;

/// What a station file tells besides its daily values: header texts, line count and period.
struct StationDescription {
  std::string nameText;
  std::string idText;
  std::string areaText;       ///< square kilometres, two decimals, or "-99"
  std::string latitudeText;   ///< decimal degrees, six decimals, or "-99"
  std::string longitudeText;  ///< decimal degrees (west negative), six decimals, or "-99"
  /// The same three unrounded; none where the text is "-99", except an area above zero that
  /// shows as 0.00 km² (under 0.005 km²), which keeps its value.
  std::optional<double> area;
  std::optional<double> latitude;
  std::optional<double> longitude;
  long lineCount = 0;      ///< n: every line of the file, header lines included
  long dataLineCount = 0;  ///< data lines read before the end or an empty line
  double firstYear = 10000;
  std::int16_t lastYear = 0;
};

/// A station file as read: its description and the three daily series.
struct StationFile : StationDescription {
  ValueSeries q;  ///< daily discharge, cubic metres per second
  ValueSeries c;  ///< daily sediment concentration
  ValueSeries l;  ///< daily sediment load, tonnes per day
};

/// The values of one daily series that are not missing, in file order. Its buffer is sized
/// for the most values a file of its size can hold, and only what is written is touched.
class ValidValues {
public:
  ValidValues() = default;
  explicit ValidValues(std::size_t capacity)
      : m_values(std::make_unique_for_overwrite<float[]>(capacity)) {}
  float* data() { return m_values.get(); }
  const float* data() const { return m_values.get(); }
  std::size_t size() const { return m_size; }
  void resize(std::size_t size) { m_size = size; }  ///< within the capacity it was made with
  float* begin() { return data(); }
  float* end() { return data() + m_size; }
  const float* begin() const { return data(); }
  const float* end() const { return data() + m_size; }
  float operator[](std::size_t index) const { return m_values[index]; }

private:
  std::unique_ptr<float[]> m_values;
  std::size_t m_size = 0;
};

/// A station file as the summary needs it: its description and the values of each series that
/// are not missing.
struct StationValues : StationDescription {
  ValidValues q;
  ValidValues c;
  ValidValues l;
};

/// Reads a station file. Throws EngineFailure naming the path, the line and the reason when
/// the file cannot be read or breaks the format. Numbers are written with
/// `decimalSeparator`, and latitude and longitude are read with it.
StationFile ReadStationFile(const std::filesystem::path& path, char decimalSeparator);

/// The same, from the file's bytes; `path` names the file in failures.
StationFile ParseStationFile(std::string_view bytes, const std::string& path,
                             char decimalSeparator);

/// Reads a station file's bytes for its summary: the values that are not missing, without
/// slots. It reads and fails exactly as ParseStationFile does.
StationValues ParseStationValues(std::string_view bytes, const std::string& path,
                                 char decimalSeparator);

/// The date of each data line that ParseStationFile reads from the same bytes, from fields 2, 3
/// and 4 (year, month, day) by the same line and field rules: entry i belongs to slot 9 + i,
/// and there are dataLineCount entries. A line whose fields are no calendar day (a year outside
/// 1 to 9999, month 13, 30 February) gets a date that is not ok(). Throws EngineFailure naming
/// the path and the line of a broken data line.
std::vector<std::chrono::year_month_day> ParseStationDates(std::string_view bytes,
                                                           const std::string& path);
/// A data line as the reader splits it.
struct DataLineView {
  long index = 0;                       ///< line index, the first line of the file being 0
  std::string_view text;                ///< without its line end; its last character is a space
  const std::size_t* spaces = nullptr;  ///< positions of its first eight spaces in `text`
  float q = 0;                          ///< the values as read
  float c = 0;
  float l = 0;
  double year = 0;
  /// For Q, C and L: the digits after the point of a value written as a short plain decimal
  /// ("-" at most, then up to eight digits and a point), or -1 for any other.
  std::int8_t shortDecimals[3] = {-1, -1, -1};
  /// For Q, C and L written as short plain decimals: the value in double precision, as
  /// NumberFromText reads it (0 for any other).
  double exact[3] = {0, 0, 0};
};

/// Sees the lines of a station file as the reader takes them, for checks that go beyond what
/// the reader needs. Each call comes after the reader accepted what it reports.
class StationLineObserver {
public:
  virtual ~StationLineObserver() = default;
  /// The nine header lines without their line ends, and the header texts read from them.
  virtual void Header(const std::string_view (&lines)[9], const StationDescription& station) = 0;
  virtual void DataLine(const DataLineView& line) = 0;
  /// The data lines of a batch, in order (as many calls of DataLine): an observer that keeps
  /// something of every line takes them without a call for each.
  virtual void DataLines(const DataLineView* lines, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) DataLine(lines[k]);
  }
  /// The empty line at `index` that ends the data; `rest` holds the `linesAfter` lines after it,
  /// which are not read.
  virtual void EmptyLine(long index, long linesAfter, std::string_view rest) = 0;
  /// The number of lines of the file, before any is shown, where a reader knows it first (one
  /// that reads in pieces): room for what is kept of each can be made at once.
  virtual void LineCount(long /*lines*/) {}
};

/// ParseStationFile that shows each line it reads to `observer`. It reads and fails exactly
/// as ParseStationFile does.
StationFile ParseStationFile(std::string_view bytes, const std::string& path, char decimalSeparator,
                             StationLineObserver& observer);

/// ParseStationFile without the series: the description, and each line shown to `observer`.
/// It reads and fails exactly as ParseStationFile does.
StationDescription ParseStationDescription(std::string_view bytes, const std::string& path,
                                           char decimalSeparator, StationLineObserver& observer);

/// A station file and the dates of its data lines, as ParseStationFile and ParseStationDates
/// give them.
struct StationFileWithDates {
  StationFile station;
  std::vector<std::chrono::year_month_day> dates;
};

/// Reads the station file at `path` into what ParseStationFile and ParseStationDates give,
/// with the same failures, a piece of about `pieceBytes` at a time: the whole file is never
/// held, so a record of millions of lines takes the room of its values only. The file is read
/// twice (its lines are counted first); one that changes meanwhile fails.
StationFileWithDates ReadStationFileInPieces(const std::filesystem::path& path,
                                             char decimalSeparator,
                                             std::size_t pieceBytes = std::size_t{1} << 20);

/// ParseStationDescription of the station file at `path`, read in pieces as
/// ReadStationFileInPieces reads it, showing `observer` the header and each line. Of the lines
/// after an empty line, which are not read, the observer is shown the first that holds text, if
/// any (`linesAfter` counts them all).
StationDescription ReadStationDescriptionInPieces(const std::filesystem::path& path,
                                                  char decimalSeparator,
                                                  StationLineObserver& observer,
                                                  std::size_t pieceBytes = std::size_t{1} << 20);

}  // namespace zark
