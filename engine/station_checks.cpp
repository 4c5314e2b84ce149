// SPDX-License-Identifier: GPL-3.0-or-later
// The station checks and completeness.
//
// The checks ride along with the reader (StationLineObserver): they see the same lines, split
// at the same spaces, and stop at the same empty line, and a file that the reader refuses is
// refused the same way. Warnings name what the reader takes silently although it is most
// likely wrong:
// - a Q, C, L or year text that is not a number in full (an optional sign, digits with at most
//   one point, an optional exponent, nothing else), which the reader reads in part or as 0;
// - a Q, C or L below zero that is not the missing marker -99;
// - year, month (field 3) and day (field 4) that make no date of the Gregorian calendar, with
//   years from 1 to 9999;
// - a date that is not the day after the previous line's date. A line without a valid date is
//   taken to stand for one day, so a mistyped month between two days in a row warns once;
// - a station number (field 1) other than the header's identifier (digits compare as numbers);
// - a load L that differs from Q x C x 0.0864 (tonnes a day from m3/s and mg/L) by more than
//   kLoadTolerance (5 %) of Q x C x 0.0864 plus what the rounding of the written Q, C and L can
//   make up: half a unit of the last written digit of each, carried through the product;
// - an empty line with lines after it that are not read;
// - a latitude or longitude with minutes or seconds of 60 or more, a fraction, or beyond 90 or
//   180 degrees, or missing; a drainage area that is missing, zero or negative.
//
// Completeness counts calendar days, not lines: each valid date of a line marks its day, with
// the values of the line that are valid (a number in full, zero or above); repeated dates mark
// one day. The period runs from the first to the last valid date.
//
// The summary's statistics can refuse a file whose sums overflow single precision. That needs
// values near 10^30; below 10^12 the sums cannot come near, so only files with larger values
// go through the statistics to learn whether the summary refuses them.

#include "station_checks.h"

#include "text_encoding.h"

#include "calendar.h"
#include "engine_failure.h"
#include "file_access.h"
#include "number_text.h"
#include "rdb_series.h"
#include "series_statistics.h"
#include "station_file.h"
#include "system/path_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

namespace zark {

const char* WarningKindName(WarningKind kind) {
  switch (kind) {
    case WarningKind::NumberText:
      return "number-text";
    case WarningKind::Negative:
      return "negative";
    case WarningKind::InvalidDate:
      return "invalid-date";
    case WarningKind::DateOrder:
      return "date-order";
    case WarningKind::DateGap:
      return "date-gap";
    case WarningKind::StationNumber:
      return "station-number";
    case WarningKind::Load:
      return "load";
    case WarningKind::EmptyLine:
      return "empty-line";
    case WarningKind::Header:
      return "header";
    case WarningKind::ValueCode:
      return "value-code";
    case WarningKind::Qualifier:
      return "qualifier";
    case WarningKind::Flag:
      return "flag";
  }
  return "warning";
}

std::string FormatWarning(const std::string& path, const StationWarning& warning) {
  return path + ":" + std::to_string(warning.line) + ": warning: " + warning.message + " [" +
         WarningKindName(warning.kind) + "]";
}

namespace {

constexpr double kTonnesPerDay = 0.0864;
constexpr double kLargestCalmValue = 1e12;
constexpr long kFirstYear = 1;
constexpr long kLastYear = 9999;

/// Half a unit of the last written digit.
double HalfUnit(int unit) {
  constexpr double kTenths[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
  if (unit >= 0 && unit < 16) return 0.5 * detail::kPowersOfTen[unit];
  if (unit < 0 && unit > -9) return 0.5 * kTenths[-unit];
  return 0.5 * std::pow(10.0, unit);
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

/// Whether a station number names the header's identifier: the same text, or the same number
/// written with other leading zeros.
bool SameStation(std::string_view number, std::string_view id) {
  if (number == id) return true;
  if (!AllDigits(number) || !AllDigits(id)) return false;
  const auto significant = [](std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
  };
  return significant(number) == significant(id);
}

/// A text for a message: quoted, at most 40 bytes of it, with control characters, quotes and
/// backslashes escaped.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string out = "\"";
  for (char ch : text.substr(0, kLongest)) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\t') {
      out += "\\t";
    } else if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += ch;
    }
  }
  if (text.size() > kLongest) out += "...";
  return out + "\"";
}

/// A text for a message as it stands when it is a plain word, quoted otherwise.
std::string Shown(std::string_view text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
    return ch > ' ' && ch < 0x7F && ch != '"';
  });
  return plain && text.size() <= 40 ? std::string(text) : Quoted(text);
}

template <typename T>
std::string Shortest(T value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Significant(double value) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  return std::string(text, end);
}

const char* MonthName(int month) {
  static const char* const kNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  return kNames[month - 1];
}

std::string Days(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

/// Counts and keeps the warnings of one file: each of the first kShownPerKind + 1 of a kind,
/// then only how many more there are and the line of the last.
class WarningLog {
public:
  template <typename Message>
  void Add(WarningKind kind, long line, Message&& message) {
    ++m_total;
    Kind& k = m_kinds[static_cast<int>(kind)];
    if (k.kept <= kShownPerKind) {
      ++k.kept;
      m_warnings.push_back({line, kind, message()});
      return;
    }
    ++k.more;
    k.lastMore = line;
  }

  long Total() const { return m_total; }

  /// The warnings to show, in line order.
  std::vector<StationWarning> Take() {
    for (int index = 0; index < kWarningKinds; ++index) {
      const Kind& k = m_kinds[index];
      // One more than the few is shown as it is; with more still, the first of them (the last
      // one kept) gives way to the count of all of them.
      if (k.more == 0) continue;
      const auto kind = static_cast<WarningKind>(index);
      auto last = std::find_if(m_warnings.rbegin(), m_warnings.rend(),
                               [&](const StationWarning& w) { return w.kind == kind; });
      const long more = k.more + 1;
      const long firstLine = last->line;
      m_warnings.erase(std::next(last).base());
      m_warnings.push_back({firstLine, kind,
                            Days(more, "more warning", "more warnings") +
                                " of this kind, up to line " + std::to_string(k.lastMore)});
    }
    std::stable_sort(
        m_warnings.begin(), m_warnings.end(),
        [](const StationWarning& a, const StationWarning& b) { return a.line < b.line; });
    return std::move(m_warnings);
  }

private:
  struct Kind {
    int kept = 0;
    long more = 0;  ///< warnings after the kept ones
    long lastMore = 0;
  };
  std::array<Kind, kWarningKinds> m_kinds{};
  std::vector<StationWarning> m_warnings;
  long m_total = 0;
};

constexpr long kNoDay = LONG_MIN;

/// What the checks of a file found: its warnings, and the completeness of its dated lines.
StationCheck CheckOf(std::string stationId, WarningLog& log, std::span<const DatedLine> dated) {
  StationCheck check;
  check.stationId = std::move(stationId);
  check.warningCount = log.Total();
  check.warnings = log.Take();
  RecordCompleteness completeness = MeasureCompleteness(dated);
  check.period = completeness.period;
  check.years = std::move(completeness.years);
  return check;
}

/// The dates of a record's lines in turn: each is to follow the previous one by a day (by one
/// day more for each line between them without a calendar date).
class DateSequence {
public:
  explicit DateSequence(WarningLog& log) : m_log(log) {}

  void Follow(long line, long day) {
    if (m_previous != kNoDay) {
      const long expected = m_previous + 1 + m_undated;
      if (day == m_previous) {
        m_log.Add(WarningKind::DateOrder, line,
                  [&] { return IsoDate(day) + " repeats the previous date"; });
      } else if (day < m_previous) {
        m_log.Add(WarningKind::DateOrder, line, [&] {
          return IsoDate(day) + " comes before the previous date, " + IsoDate(m_previous);
        });
      } else if (day > expected) {
        m_log.Add(WarningKind::DateGap, line, [&] {
          return Days(day - expected, "day", "days") + " missing between " + IsoDate(m_previous) +
                 " and " + IsoDate(day);
        });
      }
    }
    m_previous = day;
    m_undated = 0;
  }

  /// A line without a calendar date, taken to stand for one day.
  void Undated() { ++m_undated; }

private:
  WarningLog& m_log;
  long m_previous = kNoDay;
  long m_undated = 0;  ///< lines without a valid date since the previous date
};

class Checker final : public StationLineObserver {
public:
  explicit Checker(char decimalSeparator) : m_separator(decimalSeparator) {}

  void Header(const std::string_view (&lines)[9], const StationDescription& station) override {
    m_id = TrimBlanks(station.idText);
    CheckArea(lines[2], station.areaText);
    CheckPosition(lines[3].substr(29), 4, "latitude", 90);
    CheckPosition(lines[4].substr(28), 5, "longitude", 180);
  }

  void DataLine(const DataLineView& data) override {
    const std::string_view text = data.text;
    const std::size_t* const spaces = data.spaces;
    const auto field = [&](int number) {
      if (number == 1) return text.substr(0, spaces[0]);
      const std::size_t from = spaces[number - 2] + 1;
      return text.substr(from, spaces[number - 1] - from);
    };
    const long line = data.index + 1;

    const std::string_view station = field(1);
    if (!m_id.empty() && !SameStation(station, m_id)) {
      m_log.Add(WarningKind::StationNumber, line, [&] {
        return "station number " + Shown(station) + " differs from the header's identifier " +
               Shown(m_id);
      });
    }

    const std::string_view yearText = field(2);
    if (yearText != m_yearText) {
      m_yearText = yearText;
      m_yearInFull = WrittenUnit(yearText) != kNotANumber;
      const double year = data.year;
      m_year = year == std::floor(year) && year >= kFirstYear && year <= kLastYear
                   ? static_cast<long>(year)
                   : 0;
    }
    if (!m_yearInFull) ReadInPart(line, "year", yearText, data.year);

    std::uint8_t flags = 0;
    const int unitQ =
        CheckValue(line, "Q", field(5), data.q, data.shortDecimals[0], kValidQ, flags);
    const int unitC =
        CheckValue(line, "C", field(6), data.c, data.shortDecimals[1], kValidC, flags);
    const std::string_view loadText = field(8);
    const int unitL =
        CheckValue(line, "L", loadText, data.l, data.shortDecimals[2], kValidL, flags);
    m_largest = std::max({m_largest, std::fabs(data.q), std::fabs(data.l)});

    const long day = m_yearInFull ? Day(line, yearText, field(3), field(4)) : kNoDay;
    if (day != kNoDay) {
      m_dates.Follow(line, day);
      m_dated.push_back({static_cast<std::int32_t>(day), flags});
    } else {
      m_dates.Undated();
    }

    if (flags == (kValidQ | kValidC | kValidL)) {
      CheckLoad(line, loadText, data.q, data.c, data.l, unitQ, unitC, unitL);
    }
  }

  void EmptyLine(long index, long linesAfter, std::string_view rest) override {
    bool anyText = false;
    while (!rest.empty() && !anyText) {
      const auto newline = rest.find('\n');
      std::string_view line = rest.substr(0, newline);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      anyText = !line.empty();
      rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
    }
    if (!anyText) return;
    m_log.Add(WarningKind::EmptyLine, index + 1, [&] {
      return "empty line ends the data: " +
             (linesAfter == 1
                  ? std::string("the line after it is not read")
                  : "the " + std::to_string(linesAfter) + " lines after it are not read");
    });
  }

  void LineCount(long lines) override {
    m_dated.reserve(static_cast<std::size_t>(std::max(lines - 9, 0L)));
  }

  /// The checks and completeness of the lines seen.
  StationCheck Result(const StationDescription& station) {
    return CheckOf(std::string(TrimBlanks(station.idText)), m_log, m_dated);
  }

  /// Whether the summary's sums may overflow with these values, so that only the statistics
  /// can tell whether it refuses the file.
  bool ValuesNearOverflow() const { return m_largest >= kLargestCalmValue; }

private:
  /// A text read in part or not at all, with the value read (a float for Q, C and L, shown as
  /// the summary holds it).
  template <typename T>
  void ReadInPart(long line, const char* what, std::string_view text, T value) {
    m_log.Add(WarningKind::NumberText, line, [&] {
      if (text.empty()) return std::string(what) + " field is empty, read as 0";
      if (text.find_first_of("0123456789") == std::string_view::npos) {
        return std::string(what) + " text " + Quoted(text) + " has no digit, read as 0";
      }
      return std::string(what) + " text " + Quoted(text) + " is read as " + Shortest(value);
    });
  }

  /// Checks one of Q, C and L; sets `validFlag` in `flags` when it is valid. Gives the unit of
  /// its last written digit.
  int CheckValue(long line, const char* what, std::string_view text, float value, int shortDecimals,
                 std::uint8_t validFlag, std::uint8_t& flags) {
    // The reader tells the unit of a short plain decimal; any other text is looked at here.
    const int unit = shortDecimals >= 0 ? -shortDecimals : WrittenUnit(text);
    if (unit == kNotANumber) ReadInPart(line, what, text, value);
    if (value < 0 && value != MissingValue) {
      m_log.Add(WarningKind::Negative, line, [&] {
        return std::string(what) + " is " + Shortest(value) +
               ", below zero (only -99 marks a missing value)";
      });
    }
    if (unit != kNotANumber && value >= 0) flags |= validFlag;
    return unit;
  }

  /// The day number of a line's date, or kNoDay after a warning.
  long Day(long line, std::string_view yearText, std::string_view monthText,
           std::string_view dayText) {
    if (m_year == 0) {
      m_log.Add(WarningKind::InvalidDate, line, [&] {
        return "year " + Shown(yearText) + " is not a whole number from 1 to 9999";
      });
      return kNoDay;
    }
    // The same rule as CalendarDayOfFields, field by field, to say which one is at fault.
    const long month = WholeWrittenInFull(monthText).value_or(0);
    if (month < 1 || month > 12) {
      m_log.Add(WarningKind::InvalidDate, line,
                [&] { return "month " + Shown(monthText) + " is not 1 to 12"; });
      return kNoDay;
    }
    const long day = WholeWrittenInFull(dayText).value_or(0);
    if (day < 1 || day > DaysInMonth(m_year, static_cast<int>(month))) {
      m_log.Add(WarningKind::InvalidDate, line, [&] {
        return "day " + Shown(dayText) + " is not a day of " + MonthName(static_cast<int>(month)) +
               " " + std::to_string(m_year);
      });
      return kNoDay;
    }
    return DayNumber(m_year, static_cast<int>(month), static_cast<int>(day));
  }

  void CheckLoad(long line, std::string_view loadText, float q, float c, float l, int unitQ,
                 int unitC, int unitL) {
    const double product = static_cast<double>(q) * c;
    const double expected = product * kTonnesPerDay;
    const double difference = std::fabs(l - expected);
    if (difference <= kLoadTolerance * expected) return;
    const double roundingQ = HalfUnit(unitQ);
    const double roundingC = HalfUnit(unitC);
    const double rounding =
        kTonnesPerDay * (c * roundingQ + q * roundingC + roundingQ * roundingC) + HalfUnit(unitL);
    if (difference <= kLoadTolerance * expected + rounding) return;
    m_log.Add(WarningKind::Load, line, [&] {
      return "load " + Shown(loadText) + " differs from Q x C x 0.0864 = " + Significant(expected) +
             " by more than 5 % beyond rounding";
    });
  }

  void CheckArea(std::string_view line, const std::string& areaText) {
    if (areaText != "-99") return;
    const std::string_view text = line.size() > 22 ? line.substr(22) : std::string_view{};
    const double squareMiles = NumberFromText(text).value_or(0);
    m_log.Add(WarningKind::Header, 3, [&] {
      if (text.find_first_of("0123456789") == std::string_view::npos) {
        return std::string("drainage area is missing");
      }
      if (squareMiles == MissingValue) return std::string("drainage area is missing (-99)");
      if (squareMiles <= 0) {
        return "drainage area " + Shortest(squareMiles) + " square miles is zero or negative";
      }
      return "drainage area " + Shortest(squareMiles) +
             " square miles is below 0.005 square kilometres, taken as missing";
    });
  }

  void CheckPosition(std::string_view text, long line, const char* what, int mostDegrees) {
    if (text.empty()) {
      m_log.Add(WarningKind::Header, line, [&] { return std::string(what) + " is missing"; });
      return;
    }
    const std::string shown = Shown(TrimBlanks(text));
    const auto whole = WholeNumberFromText(text, m_separator);
    if (!whole) return;  // the reader refuses it
    if (text.find(m_separator) != std::string_view::npos) {
      m_log.Add(WarningKind::Header, line, [&] {
        return std::string(what) + " " + shown + " has a fraction, read as " +
               std::to_string(*whole);
      });
    }
    const long value = *whole;
    const long minutes = std::labs(value % 10000 / 100);
    const long seconds = std::labs(value % 100);
    if (minutes >= 60) {
      m_log.Add(WarningKind::Header, line, [&] {
        return std::string(what) + " " + shown + ": minutes " + std::to_string(minutes) +
               " are 60 or more";
      });
    }
    if (seconds >= 60) {
      m_log.Add(WarningKind::Header, line, [&] {
        return std::string(what) + " " + shown + ": seconds " + std::to_string(seconds) +
               " are 60 or more";
      });
    }
    const double degrees =
        std::labs(value / 10000) + static_cast<double>(minutes) / 60 + seconds / 3600.0;
    if (degrees > mostDegrees) {
      m_log.Add(WarningKind::Header, line, [&] {
        return std::string(what) + " " + shown + " lies beyond " + std::to_string(mostDegrees) +
               " degrees";
      });
    }
  }

  char m_separator;
  WarningLog m_log;
  std::string m_id;
  std::string_view m_yearText{"\n"};  // no field holds a line end: the first year is read
  bool m_yearInFull = false;
  long m_year = 0;  ///< 0 when the year text is no whole year from 1 to 9999
  DateSequence m_dates{m_log};
  float m_largest = 0;
  std::vector<DatedLine> m_dated;
};

/// Half a unit of the last digit of `value` as its source wrote it, in `unit`s of the record:
/// the value is written back in the source's unit to 15 significant digits, which undoes the
/// conversion exactly, and its last digit that is not zero (or its unit digit) is the one it was
/// written to.
double WrittenRounding(double value, double unit) {
  char buffer[40];
  const char* text = buffer;
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value / unit, std::chars_format::scientific, 14)
          .ptr;
  const char* e = std::find(text, end, 'e');
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  const char* point = std::find(text, e, '.');
  const char* last = e;
  while (last > point + 1 && last[-1] == '0') --last;
  const int decimals = point == e ? 0 : static_cast<int>(last - point - 1);
  // Zeros before the point were written: "10" is written to the unit.
  return HalfUnit(std::min(exponent - decimals, 0)) * unit;
}

const char* const kValueNames[3] = {"Q", "C", "L"};

/// A code's parts: "Ice:P" is the text in place of a value, then the qualifier.
std::vector<std::string_view> CodeParts(std::string_view code) {
  std::vector<std::string_view> parts;
  while (!code.empty()) {
    const std::size_t colon = code.find(':');
    parts.push_back(code.substr(0, colon));
    code = colon == std::string_view::npos ? std::string_view{} : code.substr(colon + 1);
  }
  return parts;
}

/// Days of one mark: how many, and the first and last line.
struct MarkedDays {
  long days = 0;
  long firstLine = 0;
  long lastLine = 0;
  void Add(long line) {
    if (days++ == 0) firstLine = line;
    lastLine = line;
  }
  std::string Lines() const {
    return Days(days, "day", "days") +
           (days == 1 ? std::string()
                      : ", lines " + std::to_string(firstLine) + " to " + std::to_string(lastLine));
  }
};

std::string Percent(long part, long whole) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text,
                                 100.0 * static_cast<double>(part) / static_cast<double>(whole),
                                 std::chars_format::fixed, 1)
                       .ptr;
  return std::string(text, end) + " %";
}

}  // namespace

StationCheck CheckRecord(const StationRecord& record, InputFormat format) {
  WarningLog log;
  DateSequence dates(log);
  std::vector<DatedLine> dated;
  dated.reserve(record.lines.size());
  const bool rdb = format == InputFormat::kRdb;
  double units[3] = {1, 1, 1};
  if (rdb) std::copy(std::begin(kRdbUnits), std::end(kRdbUnits), units);
  // Marked days, kept to the end so that each mark is told once, at its first line.
  std::map<std::pair<int, std::string>, MarkedDays> inPlace;
  std::array<long, 3> qualified{};  ///< days with a value or a qualifier, per value
  std::array<MarkedDays, 3> provisional;
  std::array<MarkedDays, 3> estimated;
  MarkedDays flagged;
  for (const SeriesLine& line : record.lines) {
    const double values[3] = {line.q, line.c, line.l};
    std::uint8_t valid = 0;
    for (int k = 0; k < 3; ++k) {
      if (!std::isnan(values[k])) valid |= static_cast<std::uint8_t>(1u << k);
      if (line.negative & (1u << k)) {
        log.Add(WarningKind::Negative, line.line,
                [&] { return std::string(kValueNames[k]) + " is below zero, taken as missing"; });
      }
    }
    if (line.day == kNoCalendarDay) {
      log.Add(WarningKind::InvalidDate, line.line,
              [] { return std::string("date is no calendar day"); });
      dates.Undated();
    } else {
      dates.Follow(line.line, line.day);
      dated.push_back({line.day, valid});
    }
    if (valid == (kValidQ | kValidC | kValidL)) {
      const double expected = line.q * line.c * kTonnesPerDay;
      const double roundingQ = WrittenRounding(line.q, units[0]);
      const double roundingC = WrittenRounding(line.c, units[1]);
      const double rounding =
          kTonnesPerDay * (line.c * roundingQ + line.q * roundingC + roundingQ * roundingC) +
          WrittenRounding(line.l, units[2]);
      if (std::fabs(line.l - expected) > kLoadTolerance * expected + rounding) {
        log.Add(WarningKind::Load, line.line, [&] {
          return "load " + Significant(line.l) +
                 " t/d differs from Q x C x 0.0864 = " + Significant(expected) +
                 " by more than 5 % beyond rounding";
        });
      }
    }
    if (line.codes == 0) {
      for (int k = 0; k < 3; ++k) qualified[k] += (valid >> k) & 1;
      continue;
    }
    const LineCodes& codes = record.codes[line.codes];
    if (format == InputFormat::kGrdc) {
      if (codes[0] == "99") flagged.Add(line.line);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      std::vector<std::string_view> parts = CodeParts(codes[k]);
      if ((line.codeInPlace & (1u << k)) && !parts.empty()) {
        inPlace[{k, std::string(parts.front())}].Add(line.line);
        parts.erase(parts.begin());
      }
      if (!rdb) continue;
      qualified[k] += ((valid >> k) & 1) || !parts.empty();
      if (std::find(parts.begin(), parts.end(), "P") != parts.end()) {
        provisional[k].Add(line.line);
      }
      if (std::find(parts.begin(), parts.end(), "e") != parts.end()) estimated[k].Add(line.line);
    }
  }
  for (const auto& entry : inPlace) {
    const MarkedDays& marked = entry.second;
    log.Add(WarningKind::ValueCode, marked.firstLine, [&] {
      return std::string(kValueNames[entry.first.first]) + " is " + Shown(entry.first.second) +
             " in place of a value on " + marked.Lines();
    });
  }
  for (int k = 0; k < 3; ++k) {
    if (provisional[k].days == 0 && estimated[k].days == 0) continue;
    const long first = std::min(provisional[k].days ? provisional[k].firstLine : LONG_MAX,
                                estimated[k].days ? estimated[k].firstLine : LONG_MAX);
    log.Add(WarningKind::Qualifier, first, [&] {
      std::string text = kValueNames[k];
      const auto share = [&](const char* what, long days) {
        if (days == 0) return;
        if (text.size() > 1) text += ",";
        text += std::string(" ") + what + " on " + std::to_string(days) + " of " +
                Days(qualified[k], "day", "days") + " (" + Percent(days, qualified[k]) + ")";
      };
      share("provisional (P)", provisional[k].days);
      share("estimated (e)", estimated[k].days);
      return text;
    });
  }
  if (flagged.days > 0) {
    log.Add(WarningKind::Flag, flagged.firstLine,
            [&] { return "Q flagged 99 (usage not recommended) on " + flagged.Lines(); });
  }

  return CheckOf(record.header.stationId, log, dated);
}

StationCheck CheckStationFile(std::string_view bytes, const std::string& path,
                              char decimalSeparator) {
  Checker checker(decimalSeparator);
  StationFile station = ParseStationFile(bytes, path, decimalSeparator, checker);
  if (checker.ValuesNearOverflow()) ComputeSeriesSummary(station, path, decimalSeparator);
  return checker.Result(station);
}

StationCheck CheckStationFileInPieces(const std::filesystem::path& path, char decimalSeparator,
                                      std::size_t pieceBytes) {
  Checker checker(decimalSeparator);
  const StationDescription station =
      ReadStationDescriptionInPieces(path, decimalSeparator, checker, pieceBytes);
  if (checker.ValuesNearOverflow()) {
    // Only the summary's statistics tell whether it refuses these values: they need them all.
    StationFile values = ReadStationFileInPieces(path, decimalSeparator, pieceBytes).station;
    ComputeSeriesSummary(values, PathText(path), decimalSeparator);
  }
  return checker.Result(station);
}

}  // namespace zark

namespace zark {

std::vector<StationCheck> CheckFileInPieces(const std::filesystem::path& path,
                                            const RecordOptions& options) {
  std::string start(kRecognitionBytes, '\0');
  {
    FileInPieces file(path);
    start.resize(file.Read(start.data(), start.size()));
  }
  const InputFormat format = RecogniseFormat(start, options);
  if (format == InputFormat::kStation || format == InputFormat::kAuto) {
    try {
      return {CheckStationFileInPieces(path, options.decimalSeparator)};
    } catch (const EngineFailure& failure) {
      throw UnrecognisedFailure(failure, start, options);
    }
  }
  const FileBytes bytes = ReadRegularFile(path);
  return CheckFileRecords(bytes.view(), PathText(path), options);
}

std::vector<StationCheck> CheckFileRecords(std::string_view bytes, const std::string& path,
                                           const RecordOptions& options) {
  std::vector<StationCheck> checks;
  const InputFormat format = RecogniseFormat(bytes, options);
  if (format == InputFormat::kStation || format == InputFormat::kAuto) {
    try {
      checks.push_back(CheckStationFile(bytes, path, options.decimalSeparator));
    } catch (const EngineFailure& failure) {
      throw UnrecognisedFailure(failure, bytes, options);
    }
    return checks;
  }
  RecordOptions known = options;
  known.format = format;
  for (const StationRecord& record : ParseRecords(bytes, path, known)) {
    checks.push_back(CheckRecord(record, format));
  }
  return checks;
}

}  // namespace zark
