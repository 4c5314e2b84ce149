// SPDX-License-Identifier: GPL-3.0-or-later
// The dated daily series that the analyses read.
//
// A station file is read by the station reader (so that the files that the summary refuses are
// refused here too, with the same reason), which shows each data line to an observer here. The
// observer keeps each line's date and its three values as doubles read from their texts. One
// rule decides dates for every tool: the year, month and day fields are whole numbers written
// in full that make a day of the calendar. The day-by-day series puts the dated lines in date
// order; a date that more lines name is taken from the first of them.

#include "daily_series.h"

#include "calendar.h"
#include "field_split.h"
#include "number_text.h"
#include "station_file.h"
#include "text_encoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zark {

namespace {

constexpr long kFirstYear = 1;
constexpr long kLastYear = 9999;

/// The value of a Q, C or L text when it is valid, else kNoValue.
double ValidValue(std::string_view text) {
  // The common plain decimal is read at once (without blanks before it, which a number written
  // in full does not have).
  double simple = 0;
  if (!text.empty() && text[0] != ' ' && text[0] != '\t' && text[0] != '\n' &&
      detail::SimpleDecimal(text, simple)) {
    return simple >= 0 ? simple : kNoValue;
  }
  if (WrittenUnit(text) == kNotANumber) return kNoValue;
  const auto value = NumberFromText(text);
  if (!value || !(*value >= 0)) return kNoValue;
  return *value;
}

/// The value of a field of one or two plain digits, or -1 (for any other, too).
inline int OneOrTwoDigits(const char* text, std::size_t size) {
  const unsigned first = static_cast<unsigned char>(text[0]) - unsigned{'0'};
  const unsigned second = static_cast<unsigned char>(text[1]) - unsigned{'0'};
  if (size == 1) return first <= 9 ? static_cast<int>(first) : -1;
  return size == 2 && first <= 9 && second <= 9 ? static_cast<int>(10 * first + second) : -1;
}

/// The value of a field of one to four plain digits, or -1.
int PlainDigits(std::string_view text) {
  if (text.empty() || text.size() > 4) return -1;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return -1;
    value = value * 10 + (ch - '0');
  }
  return value;
}

class RecordLines final : public StationLineObserver {
public:
  explicit RecordLines(std::vector<SeriesLine>& into) : m_into(into) {}
  void Header(const std::string_view (&)[9], const StationDescription&) override {}
  void DataLines(const DataLineView* lines, std::size_t count) override {
    for (std::size_t k = 0; k < count; ++k) RecordLines::DataLine(lines[k]);
  }
  void DataLine(const DataLineView& data) override {
    // The common line: plain digits of a day in the year and month of the line before, and
    // three short plain decimals, taken at once; any other by the general rule.
    const char* const text = data.text.data();
    const std::size_t* const spaces = data.spaces;
    const std::string_view year(text + spaces[0] + 1, spaces[1] - spaces[0] - 1);
    const int month = OneOrTwoDigits(text + spaces[1] + 1, spaces[2] - spaces[1] - 1);
    const int day = OneOrTwoDigits(text + spaces[2] + 1, spaces[3] - spaces[2] - 1);
    // Both are fields of data lines with fields after them, or kNoYear: eight bytes can be read.
    if (month != m_month || day < 1 || day > m_monthDays || !SameShortText(year, m_yearText) ||
        (data.shortDecimals[0] | data.shortDecimals[1] | data.shortDecimals[2]) < 0) {
      TakeInGeneral(data);
      return;
    }
    SeriesLine& line = m_into.emplace_back();
    line.line = data.index + 1;
    line.day = static_cast<std::int32_t>(m_monthStart + day - 1);
    // Read already, in double precision; valid when zero or above.
    line.q = data.exact[0] >= 0 ? data.exact[0] : kNoValue;
    line.c = data.exact[1] >= 0 ? data.exact[1] : kNoValue;
    line.l = data.exact[2] >= 0 ? data.exact[2] : kNoValue;
  }
  void EmptyLine(long, long, std::string_view) override {}
  void LineCount(long lines) override {
    m_into.reserve(static_cast<std::size_t>(std::max(lines - 9, 0L)));
  }

private:
  /// Any line, by the rule of CalendarDayOfFields for its date.
  [[gnu::noinline]] void TakeInGeneral(const DataLineView& data) {
    const auto field = [&](int number) {
      const std::size_t from = data.spaces[number - 2] + 1;
      return data.text.substr(from, data.spaces[number - 1] - from);
    };
    SeriesLine line;
    line.line = data.index + 1;
    // The common date of plain digits in a year and month of the line before is read at once;
    // the rule is CalendarDayOfFields's.
    const std::string_view year = field(2);
    const int month = PlainDigits(field(3));
    const int day = PlainDigits(field(4));
    // Both are fields of data lines with fields after them, or kNoYear: eight bytes can be read.
    const bool sameYear = SameShortText(year, m_yearText);
    if (sameYear && m_year > 0 && month >= 1 && month <= 12 && day >= 1) {
      if (month != m_month) {
        m_month = month;
        m_monthDays = DaysInMonth(m_year, month);
        m_monthStart = DayNumber(m_year, month, 1);
      }
      if (day <= m_monthDays) line.day = static_cast<std::int32_t>(m_monthStart + day - 1);
    } else if (const auto number = CalendarDayOfFields(year, field(3), field(4))) {
      line.day = static_cast<std::int32_t>(*number);
    }
    if (!sameYear) {
      m_yearText = year;
      const auto whole = WholeWrittenInFull(year);
      m_year = whole && *whole >= kFirstYear && *whole <= kLastYear ? *whole : 0;
      m_month = 0;
    }
    // A short plain decimal comes read already, in double precision; it is a number written
    // in full, valid when zero or above.
    const auto value = [&](int which, int number) {
      if (data.shortDecimals[which] < 0) return ValidValue(field(number));
      return data.exact[which] >= 0 ? data.exact[which] : kNoValue;
    };
    line.q = value(0, 5);
    line.c = value(1, 6);
    line.l = value(2, 8);
    m_into.push_back(line);
  }

  std::vector<SeriesLine>& m_into;
  /// No field holds a line end: the first year is read.
  static constexpr char kNoYear[8] = {'\n'};
  std::string_view m_yearText{kNoYear, 1};
  long m_year = 0;        ///< of m_yearText; 0 when it is no year from 1 to 9999
  int m_month = 0;        ///< of the line before in m_year, 0 for none yet
  int m_monthDays = 0;    ///< days of m_month
  long m_monthStart = 0;  ///< day number of its first day
};

}  // namespace

std::optional<long> CalendarDayOfFields(std::string_view year, std::string_view month,
                                        std::string_view day) {
  const auto y = WholeWrittenInFull(year);
  if (!y || *y < kFirstYear || *y > kLastYear) return std::nullopt;
  const auto m = WholeWrittenInFull(month);
  if (!m || *m < 1 || *m > 12) return std::nullopt;
  const auto d = WholeWrittenInFull(day);
  if (!d || *d < 1 || *d > DaysInMonth(*y, static_cast<int>(*m))) return std::nullopt;
  return DayNumber(*y, static_cast<int>(*m), static_cast<int>(*d));
}

std::optional<long> IsoDayOfText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  return CalendarDayOfFields(text.substr(0, 4), text.substr(5, 2), text.substr(8, 2));
}

namespace {

void TakeHeader(const StationDescription& station, StationRecord& record) {
  record.header.name = std::string(TrimBlanks(station.nameText));
  record.header.stationId = std::string(TrimBlanks(station.idText));
  record.header.areaKm2 = station.area;
  record.header.latitude = station.latitude;
  record.header.longitude = station.longitude;
}

}  // namespace

StationRecord ParseStationRecord(std::string_view bytes, const std::string& path,
                                 char decimalSeparator) {
  StationRecord record;
  // Room for the lines at once (a data line takes at least 17 bytes, most about 37): the
  // vector then seldom moves its lines while it grows.
  record.lines.reserve(bytes.size() / 32 + 16);
  RecordLines observer(record.lines);
  TakeHeader(ParseStationDescription(bytes, path, decimalSeparator, observer), record);
  return record;
}

StationRecord ReadStationRecordInPieces(const std::filesystem::path& path, char decimalSeparator) {
  StationRecord record;
  RecordLines observer(record.lines);
  TakeHeader(ReadStationDescriptionInPieces(path, decimalSeparator, observer), record);
  return record;
}

std::uint32_t StationRecord::CodesIndex(std::string_view q, std::string_view c,
                                        std::string_view l) {
  if (q.empty() && c.empty() && l.empty()) return 0;
  // Sources have few distinct codes, and runs of lines with the same: the last few are looked
  // at first, as they are, and the index only when none of them is it.
  constexpr std::size_t kRecent = 4;
  for (std::size_t k = codes.size(); k-- > 1 && codes.size() - k <= kRecent;) {
    if (codes[k][0] == q && codes[k][1] == c && codes[k][2] == l) {
      return static_cast<std::uint32_t>(k);
    }
  }
  std::string key;
  key.reserve(q.size() + c.size() + l.size() + 2);
  key.append(q).append(1, '\0').append(c).append(1, '\0').append(l);
  const auto [found, added] =
      codesByText.try_emplace(std::move(key), static_cast<std::uint32_t>(codes.size()));
  if (added) codes.push_back({std::string(q), std::string(c), std::string(l)});
  return found->second;
}

namespace {

/// The series of the common record, in one pass: each line names the day after the line before,
/// and no line has codes. False (and `series` as it was) for any other record.
bool ConsecutiveDays(const StationRecord& record, std::optional<long> from, std::optional<long> to,
                     DailySeries& series) {
  const std::vector<SeriesLine>& lines = record.lines;
  if (lines.empty() || lines.front().day == kNoCalendarDay || record.codes.size() > 1) {
    return false;
  }
  const long first = lines.front().day;
  const long last = first + static_cast<long>(lines.size()) - 1;
  // The lines from `from` to `to`.
  const long begin = std::max(first, from.value_or(first));
  const long end = std::min(last, to.value_or(last));
  const std::size_t days = begin <= end ? static_cast<std::size_t>(end - begin + 1) : 0;
  std::vector<double> q(days), c(days), l(days);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const SeriesLine& line = lines[k];
    const long day = first + static_cast<long>(k);
    if (line.day != day) return false;
    if (day < begin || day > end) continue;
    const auto at = static_cast<std::size_t>(day - begin);
    q[at] = line.q;
    c[at] = line.c;
    l[at] = line.l;
  }
  if (days > 0) {
    series.firstDay = begin;
    series.q = std::move(q);
    series.c = std::move(c);
    series.l = std::move(l);
  }
  series.codes = record.codes;
  return true;
}

}  // namespace

DailySeries MakeDailySeries(const StationRecord& record, std::optional<long> from,
                            std::optional<long> to) {
  DailySeries series;
  series.header = record.header;
  if (ConsecutiveDays(record, from, to, series)) return series;
  const auto kept = [&](const SeriesLine& line) {
    return line.day != kNoCalendarDay && (!from || line.day >= *from) && (!to || line.day <= *to);
  };
  long first = 0;
  long last = -1;
  bool any = false;
  bool ascending = true;  // each kept date after the one before: no date is repeated
  for (const SeriesLine& line : record.lines) {
    if (line.day == kNoCalendarDay) ++series.linesWithoutDate;
    if (!kept(line)) continue;
    ascending = ascending && (!any || line.day > last);
    first = any ? std::min<long>(first, line.day) : line.day;
    last = any ? std::max<long>(last, line.day) : line.day;
    any = true;
  }
  if (!any) return series;
  const auto days = static_cast<std::size_t>(last - first + 1);
  series.firstDay = first;
  series.q.assign(days, kNoValue);
  series.c.assign(days, kNoValue);
  series.l.assign(days, kNoValue);
  // Which days have their line, where a date may be repeated.
  std::vector<std::uint8_t> taken(ascending ? 0 : days, 0);
  series.codes = record.codes;
  if (record.codes.size() > 1) series.dayCodes.assign(days, 0);
  for (const SeriesLine& line : record.lines) {
    if (!kept(line)) continue;
    const auto k = static_cast<std::size_t>(line.day - first);
    if (!ascending) {
      if (taken[k]) {
        ++series.repeatedDates;
        continue;
      }
      taken[k] = 1;
    }
    series.q[k] = line.q;
    series.c[k] = line.c;
    series.l[k] = line.l;
    if (!series.dayCodes.empty()) series.dayCodes[k] = line.codes;
  }
  return series;
}

}  // namespace zark
