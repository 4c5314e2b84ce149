// SPDX-License-Identifier: GPL-3.0-or-later
// The station daily-values file.
//
// Nine header lines, then one line per day. Line 0 holds the name after 25 characters, line 1
// the identifier after 28, line 2 the drainage area in square miles from its 23rd character
// on, line 3 the latitude (DDMMSS) after 29 characters and line 4 the longitude (DDDMMSS)
// after 28; lines 5 to 8 are ignored. A data line holds eight or nine fields, each followed by
// exactly one space: field 2 is the year, 5 the discharge Q, 6 the concentration C and 8 the
// load L; -99 marks a missing value. An empty line ends the data: its slot and all later ones
// are missing days.
//
// A line ends at LF or at the end of the file; one CR right before that end belongs to the
// line end, so LF-only files read exactly as CR LF files do. The file is read into memory
// once. The lines are split first (by bit masks of spaces and line feeds, byte_masks.h), and
// the numbers of a batch of lines are read after that, together (short_decimals.h); a failure
// still names the first line, and the first field in it, that breaks a rule. The values go
// either to slots, one a line (StationFile), or, for the summary, into lists of the values
// that are not missing (StationValues). An observer may watch the lines go by (the station
// checks do): it sees each line only after the reader accepted it, so a file the reader
// refuses is refused the same way with or without one.
//
// The summary needs no dates, so the reader leaves fields 3 and 4 (month and day) unread; the
// pictures read the dates in a pass of their own over the same lines, by the same rules.

#include "station_file.h"

#include "daily_series.h"
#include "engine_failure.h"
#include "field_split.h"
#include "file_access.h"
#include "number_text.h"
#include "simd/byte_masks.h"
#include "simd/cpu_clones.h"
#include "simd/short_decimals.h"
#include "system/path_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

namespace zark {

namespace {

constexpr int kHeaderLines = 9;
constexpr double kSquareKilometresPerSquareMile = 2.58984649;

long CountLines(std::string_view bytes) {
  // Byte counters in blocks of 255 rounds, a loop the compiler turns into vector compares.
  constexpr std::size_t kLanes = 32;
  constexpr std::size_t kRounds = 255;
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  long count = 0;
  for (; left >= kLanes * kRounds; left -= kLanes * kRounds) {
    unsigned char lanes[kLanes] = {};
    for (std::size_t round = 0; round < kRounds; ++round, at += kLanes) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) lanes[lane] += at[lane] == '\n';
    }
    for (unsigned char lane : lanes) count += lane;
  }
  for (; left > 0; --left, ++at) count += *at == '\n';
  if (!bytes.empty() && bytes.back() != '\n') ++count;
  return count;
}

/// Hands out the lines of a buffer one by one, without their line ends.
class LineReader {
public:
  explicit LineReader(std::string_view bytes) : m_rest(bytes) {}

  /// The bytes after the lines handed out so far.
  std::string_view Rest() const { return m_rest; }

  std::string_view Next() {
    std::string_view line;
    const std::size_t newline = m_rest.find('\n');
    if (newline == std::string_view::npos) {
      line = m_rest;
      m_rest = {};
    } else {
      line = m_rest.substr(0, newline);
      m_rest.remove_prefix(newline + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

private:
  std::string_view m_rest;
};

/// Finds the end of the line that starts at `at` (its LF, or `end`) and calls `onSpace` with
/// each space before it, in order. Eight bytes at a time where the byte order allows.
template <typename OnSpace>
const char* ScanLine(const char* at, const char* end, OnSpace&& onSpace) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      std::uint64_t spaces = detail::ZeroBytes(word ^ 0x2020202020202020ULL);
      const std::uint64_t newlines = detail::ZeroBytes(word ^ 0x0A0A0A0A0A0A0A0AULL);
      if (newlines != 0) spaces &= (newlines & (0 - newlines)) - 1;  // the spaces before it
      for (; spaces != 0; spaces &= spaces - 1) onSpace(at + std::countr_zero(spaces) / 8);
      if (newlines != 0) return at + std::countr_zero(newlines) / 8;
      at += 8;
    }
  }
  for (; at != end && *at != '\n'; ++at) {
    if (*at == ' ') onSpace(at);
  }
  return at;
}

/// Finds the spaces and the end of the data lines from bit masks of their spaces and line
/// feeds, marked a stretch of 4 KiB at a time ahead of the reader. A line is taken from the 64
/// bytes that start with it: its LF is the lowest line-feed bit, and its spaces the space bits
/// below that, the same that ScanLine finds, with a loop over the spaces alone (eight or nine
/// turns in every line) instead of one over words holding a varying number of them.
class MaskedLines {
public:
  MaskedLines(const char* begin, const char* end)
      : m_begin(begin), m_blocks(static_cast<std::size_t>(end - begin) / 64) {}

  /// Finds the spaces of the line at `start`, as ScanLine's caller keeps them (the positions of
  /// the first eight in `spaces`, their number in `count`, where above 9 means "more than
  /// nine"), and returns its LF; nullptr, having set nothing, for a line of 64 bytes or more or
  /// one that reaches into the last block.
  const char* Scan(const char* start, std::size_t (&spaces)[9], int& count) {
    const auto offset = static_cast<std::size_t>(start - m_begin);
    const std::size_t block = offset / 64;
    if (block + 1 >= m_blocks) return nullptr;
    if (block < m_first || block + 1 >= m_first + m_count) Mark(block);
    const ByteMasks& low = m_masks[block - m_first];
    const ByteMasks& high = m_masks[block + 1 - m_first];
    const unsigned shift = offset % 64;
    // The 64 bits from `start` on, in two shifts so that a shift of 0 needs no branch.
    const auto from = [shift](std::uint64_t lowBits, std::uint64_t highBits) {
      return (lowBits >> shift) | ((highBits << 1) << (63 - shift));
    };
    const std::uint64_t lineFeeds = from(low.lineFeeds, high.lineFeeds);
    if (lineFeeds == 0) return nullptr;
    const int length = std::countr_zero(lineFeeds);
    std::uint64_t rest = from(low.spaces, high.spaces) & ((std::uint64_t{1} << length) - 1);
    // The first eight spaces without a loop, then the number of them: fewer than eight, eight,
    // nine, or more. A line is shorter than 64 bytes, so the top bit stands in for a missing
    // space (place 63), and the count never meets a zero word.
    constexpr std::uint64_t kNone = std::uint64_t{1} << 63;
    for (std::size_t& space : std::span(spaces, 8)) {
      space = static_cast<std::size_t>(std::countr_zero(rest | kNone));
      rest &= rest - 1;
    }
    count = spaces[7] == 63 ? 7 : 8 + (rest != 0) + ((rest & (rest - 1)) != 0);
    return start + length;
  }

private:
  static constexpr std::size_t kStretch = 64;  ///< blocks marked at a time

  void Mark(std::size_t block) {
    m_first = block;
    m_count = std::min(kStretch, m_blocks - block);
    MarkSpacesAndLineFeeds(m_begin + 64 * block, m_count, m_masks);
  }

  const char* m_begin;
  std::size_t m_blocks;  ///< whole blocks of 64 bytes from m_begin
  std::size_t m_first = 0;
  std::size_t m_count = 0;
  ByteMasks m_masks[kStretch];
};

/// Builds failures for one file, with line numbers from 1.
class Failures {
public:
  explicit Failures(const std::string& path) : m_path(path) {}
  [[noreturn]] void At(long lineIndex, std::string reason) const {
    throw EngineFailure(m_path, lineIndex + 1, std::move(reason));
  }

private:
  const std::string& m_path;
};

std::string_view After(std::string_view line, std::size_t skip) {
  return line.size() > skip ? line.substr(skip) : std::string_view{};
}

std::string_view TextAfter(std::string_view line, std::size_t skip, long index, const char* what,
                           const Failures& fail) {
  if (line.size() < skip) {
    fail.At(index,
            std::string(what) + " line is shorter than " + std::to_string(skip) + " characters");
  }
  return line.substr(skip);
}

/// A header number: its text as the summary writes it, and its value unrounded.
struct HeaderNumber {
  std::string text;
  std::optional<double> value;
};

HeaderNumber Area(std::string_view line, long index, char separator, const Failures& fail) {
  const auto squareMiles = NumberFromText(After(line, 22));
  if (!squareMiles) fail.At(index, "drainage area is out of range");
  const double squareKilometres = *squareMiles * kSquareKilometresPerSquareMile;
  if (!std::isfinite(squareKilometres)) fail.At(index, "drainage area is out of range");
  // An area that shows as zero or below (-99 is the format's missing marker) is missing from
  // the summary file; one above zero keeps its value for analysis, however small.
  std::string text = FormatNumber(squareKilometres, 2, separator);
  const std::string zero = std::string("0") + separator + "00";
  const std::optional<double> value =
      squareKilometres > 0 ? std::optional<double>(squareKilometres) : std::nullopt;
  if (text == zero || text.front() == '-') return {"-99", value};
  return {std::move(text), value};
}

/// Decimal degrees of a DDMMSS (DDDMMSS) whole number, as text with six decimals.
HeaderNumber Degrees(std::string_view text, double sign, long index, const char* what,
                     char separator, const Failures& fail) {
  if (text.empty()) return {"-99", std::nullopt};
  const auto whole = WholeNumberFromText(text, separator);
  if (!whole) fail.At(index, std::string(what) + " is not a whole number");
  const std::int32_t v = *whole;
  const std::int32_t degrees = v / 10000;
  const std::int32_t minutes = (v % 10000) / 100;
  const std::int32_t seconds = (v % 10000) % 100;
  const double value = (degrees + minutes / 60.0 + seconds / 3600.0) * sign;
  return {FormatNumber(value, 6, separator), value};
}

/// The value of any field, as a double first and then rounded to single precision.
[[gnu::noinline]] float SeriesValueInGeneral(std::string_view field, long index, const char* what,
                                             const Failures& fail) {
  double number = 0;
  if (!detail::SimpleDecimal(field, number)) {
    const auto general = detail::NumberFromTextInGeneral(field);
    if (!general) fail.At(index, std::string(what) + " is out of range");
    number = *general;
  }
  if (!FitsSingle(number)) fail.At(index, std::string(what) + " is out of range");
  return static_cast<float>(number);
}

}  // namespace

StationFile ReadStationFile(const std::filesystem::path& path, char decimalSeparator) {
  const FileBytes bytes = ReadRegularFile(path);
  return ParseStationFile(bytes.view(), PathText(path), decimalSeparator);
}

namespace {

/// Keeps the values of each data line in its slot (StationFile).
class SlotSeries {
public:
  SlotSeries(StationFile& station, long lineCount) : m_station(station) {
    const auto slots = static_cast<std::size_t>(lineCount) + 1;
    station.q.assign(slots, MissingValue);
    station.c.assign(slots, MissingValue);
    station.l.assign(slots, MissingValue);
    station.q.back() = station.c.back() = station.l.back() = 0.0f;
  }
  void Day(long k, float q, float c, float l) {
    m_station.q[k] = q;
    m_station.c[k] = c;
    m_station.l[k] = l;
  }
  void End() {}

private:
  StationFile& m_station;
};

/// Keeps no value: for readers that take the values from an observer.
class NoSeries {
public:
  void Day(long, float, float, float) {}
  void End() {}
};

/// Keeps the values that are not missing, in file order (StationValues). Each value is written
/// and kept by moving the end past it or not, without a branch on whether it is missing. The
/// buffers start at a size for lines of 32 bytes and double when a line would not fit.
class ValidSeries {
public:
  ValidSeries(StationValues& station, std::size_t bytes)
      : m_station(station),
        m_capacity(bytes / 32 + 16),
        m_q(m_capacity),
        m_c(m_capacity),
        m_l(m_capacity) {}
  void Day(long, float q, float c, float l) {
    if (m_lines == m_capacity) Grow();
    ++m_lines;
    m_q.data()[m_countQ] = q;
    m_c.data()[m_countC] = c;
    m_l.data()[m_countL] = l;
    m_countQ += q != MissingValue;
    m_countC += c != MissingValue;
    m_countL += l != MissingValue;
  }
  void End() {
    m_q.resize(m_countQ);
    m_c.resize(m_countC);
    m_l.resize(m_countL);
    m_station.q = std::move(m_q);
    m_station.c = std::move(m_c);
    m_station.l = std::move(m_l);
  }

private:
  void Grow() {
    m_capacity *= 2;
    for (auto [values, count] :
         {std::pair{&m_q, m_countQ}, std::pair{&m_c, m_countC}, std::pair{&m_l, m_countL}}) {
      ValidValues bigger(m_capacity);
      std::copy(values->data(), values->data() + count, bigger.data());
      *values = std::move(bigger);
    }
  }

  StationValues& m_station;
  std::size_t m_capacity;  ///< values each buffer holds; no series has more than m_lines
  ValidValues m_q;
  ValidValues m_c;
  ValidValues m_l;
  std::size_t m_lines = 0;
  std::size_t m_countQ = 0;
  std::size_t m_countC = 0;
  std::size_t m_countL = 0;
};

/// The nine header lines, or a failure when the file ends before them.
void ReadHeaderLines(LineReader& lines, std::string_view bytes, std::string_view (&header)[9],
                     const Failures& fail) {
  for (long i = 0; i < kHeaderLines; ++i) {
    if (lines.Rest().empty()) fail.At(CountLines(bytes), "file ends before its nine header lines");
    header[i] = lines.Next();
  }
}

void ReadHeader(const std::string_view (&lines)[9], char decimalSeparator,
                StationDescription& station, const Failures& fail) {
  station.nameText = TextAfter(lines[0], 25, 0, "name", fail);
  station.idText = TextAfter(lines[1], 28, 1, "identifier", fail);
  HeaderNumber area = Area(lines[2], 2, decimalSeparator, fail);
  station.areaText = std::move(area.text);
  station.area = area.value;
  HeaderNumber latitude = Degrees(TextAfter(lines[3], 29, 3, "latitude", fail), 1.0, 3, "latitude",
                                  decimalSeparator, fail);
  station.latitudeText = std::move(latitude.text);
  station.latitude = latitude.value;
  HeaderNumber longitude = Degrees(TextAfter(lines[4], 28, 4, "longitude", fail), -1.0, 4,
                                   "longitude", decimalSeparator, fail);
  station.longitudeText = std::move(longitude.text);
  station.longitude = longitude.value;
}

/// The discharge, concentration and load fields of data lines, waiting to be read a batch of
/// lines at a time: first the lines are split, then their numbers are read together, the short
/// plain decimals by ReadShortDecimals and any other field by the general rule. An observer
/// sees each line as its numbers are read.
class PendingValues {
public:
  static constexpr std::size_t kLines = 128;

  explicit PendingValues(StationLineObserver* observer) : m_observer(observer) {}

  bool Full() const { return m_lines == kLines; }

  /// Where the positions of the spaces of the next line to be added go, so that an observer
  /// is shown them without a copy (a copy right after they were written would wait for them).
  std::size_t (&SpacesOfNext())[9] { return m_spaces[m_lines]; }

  /// Takes the three fields of line `index`, each the stretch from the space before it, and
  /// what an observer is shown of the line (whose spaces are in SpacesOfNext()).
  void Add(long index, const std::string_view (&fields)[3], const char* bufferEnd,
           std::string_view line, double year) {
    // Eight bytes can be read from every field's text when eight follow the line's end.
    const bool roomAfter = bufferEnd - (line.data() + line.size()) >= 8;
    for (int f = 0; f < 3; ++f) {
      const std::size_t at = 3 * m_lines + static_cast<std::size_t>(f);
      const char* const text = fields[f].data() + 1;
      m_fields[at] = fields[f];
      // Its first eight bytes, when they are there; otherwise a text that is none.
      if (roomAfter || bufferEnd - text >= 8) {
        std::memcpy(&m_words[at], text, sizeof m_words[at]);
        m_lengths[at] = fields[f].size() - 1;
      } else {
        m_words[at] = 0;
        m_lengths[at] = 0;
      }
    }
    if (m_observer) m_shown[m_lines] = {index, line, {}, 0, 0, 0, year};
    m_index[m_lines++] = index;
  }

  /// Reads the waiting fields and hands each line's values to `series` (and the observer), in
  /// line order; fails at the first field, in line order, that is out of range. The last line
  /// is not shown to the observer when `showLast` is false: it is about to fail.
  template <typename Series>
  ZARK_INLINE_ALWAYS void Read(Series& series, const Failures& fail, bool showLast = true) {
    if (m_lines == 0) return;
    ReadShortDecimals(m_words, m_lengths, 3 * m_lines, m_results);
    static constexpr const char* kWhat[] = {"discharge", "concentration", "load"};
    // The observer is shown the lines read together: after the batch, or before a failure.
    const std::size_t toShow = m_observer ? (showLast ? m_lines : m_lines - 1) : 0;
    std::size_t line = 0;
    try {
      for (; line < m_lines; ++line) {
        float values[3];
        double exact[3] = {0, 0, 0};
        for (int f = 0; f < 3; ++f) {
          const std::size_t at = 3 * line + static_cast<std::size_t>(f);
          if (IsShortDecimal(m_results[at])) {
            exact[f] = ShortDecimalValue(m_results[at]);
            values[f] = static_cast<float>(exact[f]);
          } else {
            values[f] = SeriesValueInGeneral(m_fields[at], m_index[line], kWhat[f], fail);
          }
        }
        series.Day(m_index[line], values[0], values[1], values[2]);
        if (line < toShow) {
          DataLineView& shown = m_shown[line];
          shown.spaces = m_spaces[line];
          shown.q = values[0];
          shown.c = values[1];
          shown.l = values[2];
          for (int f = 0; f < 3; ++f) {
            const std::size_t at = 3 * line + static_cast<std::size_t>(f);
            shown.shortDecimals[f] = static_cast<std::int8_t>(
                IsShortDecimal(m_results[at]) ? ShortDecimalPlaces(m_results[at]) : -1);
            shown.exact[f] = exact[f];
          }
        }
      }
    } catch (...) {
      if (std::min(line, toShow) > 0) m_observer->DataLines(m_shown, std::min(line, toShow));
      m_lines = 0;
      throw;
    }
    if (toShow > 0) m_observer->DataLines(m_shown, toShow);
    m_lines = 0;
  }

private:
  StationLineObserver* m_observer;
  std::size_t m_lines = 0;
  long m_index[kLines];
  std::string_view m_fields[3 * kLines];
  std::uint64_t m_words[3 * kLines];
  std::uint64_t m_lengths[3 * kLines];
  std::uint64_t m_results[3 * kLines];
  DataLineView m_shown[kLines];  ///< only with an observer
  std::size_t m_spaces[kLines][9];
};

/// Reads the data lines after the header into `series` and the description; returns the line
/// count of the whole file. A file read in pieces gives each piece of whole lines in turn, with
/// the index of its first line, and learns whether an empty line ended the data. A failure names
/// the first line, and within it the first field, that breaks a rule, as a reading line by line
/// would: before the lines are split further, the numbers of those split so far are read.
template <typename Series>
ZARK_INLINE_ALWAYS long ReadDataLines(std::string_view rest, StationDescription& station,
                                      Series& series, StationLineObserver* observer,
                                      const Failures& fail, long first = kHeaderLines,
                                      bool* endedByEmptyLine = nullptr) {
  const char* at = rest.data();
  const char* const end = at + rest.size();
  MaskedLines masked(at, end);
  PendingValues pending(observer);
  // Fails at line `index`, after the numbers of the lines before it, and of this line when
  // it waits among them, were read.
  const auto failAt = [&](long index, const char* reason, bool waiting = false) {
    pending.Read(series, fail, !waiting);
    fail.At(index, reason);
  };
  std::string_view lastYearText;
  double year = 0;
  long k = first;
  for (; at != end; ++k) {
    const char* const start = at;
    // Positions of the first eight spaces (every field is followed by one); later ones all go
    // to the last entry, which keeps the store free of a branch.
    std::size_t(&spaces)[9] = pending.SpacesOfNext();
    int count = 0;
    const char* lineEnd = masked.Scan(start, spaces, count);
    if (lineEnd == nullptr) {
      lineEnd = ScanLine(start, end, [&](const char* space) {
        spaces[std::min(count, 8)] = static_cast<std::size_t>(space - start);
        ++count;
      });
    }
    at = lineEnd == end ? end : lineEnd + 1;
    if (lineEnd != start && lineEnd[-1] == '\r') --lineEnd;
    const std::string_view line(start, static_cast<std::size_t>(lineEnd - start));

    if (line.empty()) {
      pending.Read(series, fail);
      const std::string_view after(at, static_cast<std::size_t>(end - at));
      const long linesAfter = CountLines(after);
      if (observer) observer->EmptyLine(k, linesAfter, after);
      station.dataLineCount = k - kHeaderLines;
      series.End();
      if (endedByEmptyLine) *endedByEmptyLine = true;
      return k + 1 + linesAfter;
    }
    if (line.back() != ' ') failAt(k, "data line does not end with a space");
    if (count > 9) failAt(k, "data line has more than nine fields");
    if (count < 8) failAt(k, "data line has fewer than eight fields");

    const auto field = [&](int number) {
      // The stretch from the space before field `number` up to the space after it.
      return std::string_view(start + spaces[number - 2], spaces[number - 1] - spaces[number - 2]);
    };

    // Days of a year share its text: it is read, and the period widened, once per year. The
    // numbers of the line come before its year.
    const std::string_view yearText = field(2);
    // Each begins with the first of at least eight spaces of its line: eight bytes can be read.
    const bool newYear = !SameShortText(yearText, lastYearText);
    const std::optional<double> value = newYear ? NumberFromText(yearText) : year;
    pending.Add(k, {field(5), field(6), field(8)}, end, line, value.value_or(0));
    if (newYear) {
      if (!value) failAt(k, "year is out of range", true);
      lastYearText = yearText;
      year = *value;
      if (year < station.firstYear) station.firstYear = year;
      if (year > station.lastYear) {
        const double rounded = std::nearbyint(year);
        if (rounded > 32767) failAt(k, "year is above 32767", true);
        station.lastYear = static_cast<std::int16_t>(rounded);
      }
    }
    if (pending.Full()) pending.Read(series, fail);
  }
  pending.Read(series, fail);
  station.dataLineCount = k - kHeaderLines;
  series.End();
  return k;
}

ZARK_ALSO_FOR_X86_64_V3 StationFile Parse(std::string_view bytes, const std::string& path,
                                          char decimalSeparator, StationLineObserver* observer) {
  const Failures fail(path);
  StationFile station;
  LineReader lines(bytes);
  std::string_view header[kHeaderLines];
  ReadHeaderLines(lines, bytes, header, fail);
  const long n = CountLines(bytes);
  SlotSeries series(station, n);
  ReadHeader(header, decimalSeparator, station, fail);
  if (observer) observer->Header(header, station);
  station.lineCount = ReadDataLines(lines.Rest(), station, series, observer, fail);
  return station;
}

}  // namespace

StationFile ParseStationFile(std::string_view bytes, const std::string& path,
                             char decimalSeparator) {
  return Parse(bytes, path, decimalSeparator, nullptr);
}

StationFile ParseStationFile(std::string_view bytes, const std::string& path, char decimalSeparator,
                             StationLineObserver& observer) {
  return Parse(bytes, path, decimalSeparator, &observer);
}

ZARK_ALSO_FOR_X86_64_V3 StationDescription ParseStationDescription(std::string_view bytes,
                                                                   const std::string& path,
                                                                   char decimalSeparator,
                                                                   StationLineObserver& observer) {
  const Failures fail(path);
  StationDescription station;
  LineReader lines(bytes);
  std::string_view header[kHeaderLines];
  ReadHeaderLines(lines, bytes, header, fail);
  ReadHeader(header, decimalSeparator, station, fail);
  observer.Header(header, station);
  NoSeries series;
  station.lineCount = ReadDataLines(lines.Rest(), station, series, &observer, fail);
  return station;
}

ZARK_ALSO_FOR_X86_64_V3 StationValues ParseStationValues(std::string_view bytes,
                                                         const std::string& path,
                                                         char decimalSeparator) {
  const Failures fail(path);
  StationValues station;
  LineReader lines(bytes);
  std::string_view header[kHeaderLines];
  ReadHeaderLines(lines, bytes, header, fail);
  ReadHeader(header, decimalSeparator, station, fail);
  const std::string_view rest = lines.Rest();
  ValidSeries series(station, rest.size());
  station.lineCount = ReadDataLines(rest, station, series, nullptr, fail);
  return station;
}

namespace {

/// SlotSeries for a file whose lines were counted before it is read: a line beyond the count
/// (the file grew meanwhile) fails instead of writing past the slots.
class CountedSlotSeries {
public:
  CountedSlotSeries(StationFile& station, long lineCount, const Failures& fail)
      : m_slots(station, lineCount), m_lineCount(lineCount), m_fail(fail) {}
  void Day(long k, float q, float c, float l) {
    if (k >= m_lineCount) m_fail.At(k, "file changed while it was read");
    m_slots.Day(k, q, c, l);
  }
  void End() { m_slots.End(); }

private:
  SlotSeries m_slots;
  long m_lineCount;
  const Failures& m_fail;
};

/// Keeps the date of each data line, by ParseStationDates' rule.
class LineDates : public StationLineObserver {
public:
  explicit LineDates(std::vector<std::chrono::year_month_day>& into) : m_into(into) {}
  void Header(const std::string_view (&)[9], const StationDescription&) override {}
  void DataLine(const DataLineView& data) override {
    const auto field = [&](int number) {
      const std::size_t from = data.spaces[number - 2] + 1;
      return data.text.substr(from, data.spaces[number - 1] - from);
    };
    const auto day = CalendarDayOfFields(field(2), field(3), field(4));
    m_into.push_back(
        day ? std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{*day}}}
            : std::chrono::year_month_day{});
  }
  void EmptyLine(long, long, std::string_view) override {}

private:
  std::vector<std::chrono::year_month_day>& m_into;
};

}  // namespace

namespace {

/// Shows another observer the header and the data lines; holds back the empty line that ends
/// the data, whose lines after it a reader in pieces has yet to look through.
class HeldEmptyLine : public StationLineObserver {
public:
  explicit HeldEmptyLine(StationLineObserver& observer) : m_observer(observer) {}
  void Header(const std::string_view (&lines)[9], const StationDescription& station) override {
    m_observer.Header(lines, station);
  }
  void DataLine(const DataLineView& line) override { m_observer.DataLine(line); }
  void DataLines(const DataLineView* lines, std::size_t count) override {
    m_observer.DataLines(lines, count);
  }
  void LineCount(long lines) override { m_observer.LineCount(lines); }
  void EmptyLine(long index, long, std::string_view rest) override {
    m_index = index;
    m_rest = rest;
  }
  long index() const { return m_index; }
  /// The bytes after the empty line in the piece it was met in.
  std::string_view rest() const { return m_rest; }

private:
  StationLineObserver& m_observer;
  long m_index = 0;
  std::string_view m_rest;
};

/// The lines after an empty line, taken a piece of bytes at a time: counted as CountLines
/// counts them, and the first that holds text kept (up to 256 bytes of it).
class AfterEmptyLine {
public:
  void Take(std::string_view bytes) {
    for (const char ch : bytes) {
      m_any = true;
      m_last = ch;
      if (ch == '\n') {
        ++m_feeds;
        EndLine();
        continue;
      }
      if (!m_found && m_line.size() < 256) m_line.push_back(ch);
      ++m_length;
    }
  }
  long Count() const { return m_feeds + (m_any && m_last != '\n' ? 1 : 0); }
  std::string FirstWithText() {
    if (m_any && m_last != '\n') EndLine();
    return m_found ? m_line : std::string();
  }

private:
  void EndLine() {
    const bool text = m_length > 1 || (m_length == 1 && m_line.back() != '\r');
    if (!m_found && text) {
      m_found = true;
    } else if (!m_found) {
      m_line.clear();
    }
    m_length = 0;
  }

  long m_feeds = 0;
  bool m_any = false;
  char m_last = '\n';
  bool m_found = false;
  std::string m_line;
  std::size_t m_length = 0;  ///< of the line being taken
};

/// Reads the station file at `path` a piece of about `pieceBytes` at a time, as the whole-file
/// readers read it: the lines are counted first, then `makeSeries(lineCount)` makes the series
/// that takes the values and `observer` is shown the header and each line. Of the lines after
/// an empty line, which are not read, the observer is shown those up to the first that holds
/// text (its count of them counts all). A file that changes between the two readings fails.
template <typename MakeSeries>
void ReadInPieces(const std::filesystem::path& path, char decimalSeparator, std::size_t pieceBytes,
                  StationDescription& station, MakeSeries&& makeSeries,
                  StationLineObserver& observer) {
  const std::string name = PathText(path);
  const Failures fail(name);
  FileInPieces file(path);
  pieceBytes = std::max<std::size_t>(pieceBytes, 1);

  // The lines, counted as CountLines counts them.
  long lineCount = 0;
  {
    std::string buffer(pieceBytes, '\0');
    char last = '\n';
    for (std::size_t got; (got = file.Read(buffer.data(), pieceBytes)) > 0;) {
      lineCount += static_cast<long>(std::count(buffer.data(), buffer.data() + got, '\n'));
      last = buffer[got - 1];
    }
    lineCount += last != '\n' ? 1 : 0;
  }
  file.Rewind();
  observer.LineCount(lineCount);

  // `text` holds the bytes read and not yet given to the reader; each piece given is whole
  // lines, but for the file's last line.
  std::string text;
  bool atEnd = false;
  const auto readMore = [&] {
    const std::size_t kept = text.size();
    text.resize(kept + pieceBytes);
    const std::size_t got = file.Read(text.data() + kept, pieceBytes);
    text.resize(kept + got);
    atEnd = got < pieceBytes;
  };

  // The header: enough bytes for its nine lines, or the whole file when it has fewer.
  for (std::size_t from = 0, lines = 0; lines < kHeaderLines;) {
    const std::size_t feed = text.find('\n', from);
    if (feed != std::string::npos) {
      from = feed + 1;
      ++lines;
    } else if (atEnd) {
      break;
    } else {
      readMore();
    }
  }
  {
    LineReader lines(text);
    std::string_view header[kHeaderLines];
    ReadHeaderLines(lines, text, header, fail);
    ReadHeader(header, decimalSeparator, station, fail);
    observer.Header(header, station);
    text.erase(0, text.size() - lines.Rest().size());
  }

  auto series = makeSeries(lineCount, fail);
  HeldEmptyLine held(observer);
  long next = kHeaderLines;
  for (;;) {
    // Whole lines only, unless the file has ended.
    std::size_t whole = text.size();
    if (!atEnd) {
      const std::size_t feed = text.rfind('\n');
      if (feed == std::string::npos) {
        readMore();
        continue;
      }
      whole = feed + 1;
    }
    bool ended = false;
    next = ReadDataLines(std::string_view(text).substr(0, whole), station, series, &held, fail,
                         next, &ended);
    if (!ended) {
      text.erase(0, whole);
      if (atEnd) break;
      readMore();
      continue;
    }
    // The lines after the empty line, which are not read: those of this piece and the rest of
    // the file, counted, and looked through for the first that holds text (a line that is
    // more than one CR), which is what the observer is shown of them.
    AfterEmptyLine lines;
    lines.Take(held.rest());
    lines.Take(std::string_view(text).substr(whole));
    while (!atEnd) {
      text.assign(pieceBytes, '\0');
      const std::size_t got = file.Read(text.data(), pieceBytes);
      text.resize(got);
      atEnd = got < pieceBytes;
      lines.Take(text);
    }
    const long linesAfter = lines.Count();
    const std::string shown = lines.FirstWithText();
    observer.EmptyLine(held.index(), linesAfter, shown);
    next = held.index() + 1 + linesAfter;
    break;
  }
  station.lineCount = next;
  if (next != lineCount) fail.At(next, "file changed while it was read");
}

}  // namespace

StationFileWithDates ReadStationFileInPieces(const std::filesystem::path& path,
                                             char decimalSeparator, std::size_t pieceBytes) {
  StationFileWithDates result;
  LineDates dates(result.dates);
  ReadInPieces(
      path, decimalSeparator, pieceBytes, result.station,
      [&](long lineCount, const Failures& fail) {
        result.dates.reserve(static_cast<std::size_t>(std::max(lineCount - kHeaderLines, 0L)));
        return CountedSlotSeries(result.station, lineCount, fail);
      },
      dates);
  return result;
}

StationDescription ReadStationDescriptionInPieces(const std::filesystem::path& path,
                                                  char decimalSeparator,
                                                  StationLineObserver& observer,
                                                  std::size_t pieceBytes) {
  StationDescription station;
  ReadInPieces(
      path, decimalSeparator, pieceBytes, station, [](long, const Failures&) { return NoSeries(); },
      observer);
  return station;
}

std::vector<std::chrono::year_month_day> ParseStationDates(std::string_view bytes,
                                                           const std::string& path) {
  const Failures fail(path);
  const long n = CountLines(bytes);
  if (n < kHeaderLines) fail.At(n, "file ends before its nine header lines");
  LineReader lines(bytes);
  for (long i = 0; i < kHeaderLines; ++i) lines.Next();

  std::vector<std::chrono::year_month_day> dates;
  const std::string_view rest = lines.Rest();
  const char* at = rest.data();
  const char* const end = at + rest.size();
  for (long k = kHeaderLines; at != end; ++k) {
    const char* const start = at;
    std::size_t spaces[8];
    int count = 0;
    const char* lineEnd = ScanLine(at, end, [&](const char* space) {
      if (count < 8) spaces[count] = static_cast<std::size_t>(space - start);
      ++count;
    });
    at = lineEnd == end ? end : lineEnd + 1;
    if (lineEnd != start && lineEnd[-1] == '\r') --lineEnd;
    const std::string_view line(start, static_cast<std::size_t>(lineEnd - start));

    if (line.empty()) break;
    if (line.back() != ' ') fail.At(k, "data line does not end with a space");
    if (count > 9) fail.At(k, "data line has more than nine fields");
    if (count < 8) fail.At(k, "data line has fewer than eight fields");
    const auto field = [&](int number) {
      const std::size_t from = spaces[number - 2] + 1;
      return line.substr(from, spaces[number - 1] - from);
    };
    // A line whose fields name no calendar day keeps its place with a date that is not ok().
    const auto day = CalendarDayOfFields(field(2), field(3), field(4));
    dates.push_back(
        day ? std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{*day}}}
            : std::chrono::year_month_day{});
  }
  return dates;
}

}  // namespace zark
