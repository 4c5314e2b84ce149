// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of a station: five charts built from the engine's picture data, and the whole
// picture with its heading, drawn to a widget, a PNG or an SVG.
//
// Colours stay with quantities in every chart: discharge blue, concentration orange, load
// green; the fitted rating curve is dark red over the concentration points.

#include "station_charts.h"

#include "line_reduction.h"
#include "svg_picture.h"

#include "number_text.h"
#include "station_pictures.h"
#include "text_encoding.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A NaN y breaks a series' line, both in LineReduction and in the drawn chart.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The most columns of a chart's plot that a series keeps points for: more than any picture or
// screen shows, so that a series is bounded by the chart, not by the record.
constexpr double kMostColumns = 8192;
// The spots of the grid across and up a scatter chart within which days are one point.
constexpr double kSpots = 4096;

const QColor kDischarge(0x1f, 0x62, 0xb4);
const QColor kConcentration(0xe0, 0x6c, 0x10);
const QColor kLoad(0x2a, 0x8c, 0x4a);
const QColor kFit(0x9b, 0x10, 0x10);

const QString kDischargeTitle = QStringLiteral("Discharge Q (m³/s)");
const QString kConcentrationTitle = QStringLiteral("Concentration C (mg/L)");

// The colour is taken by value, so the shared constants keep full opacity.
QColor WithAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

// Days since the sys_days epoch, 1970-01-01, which is the unit of a kDate axis.
double DayNumber(std::chrono::sys_days day) {
  return static_cast<double>(day.time_since_epoch().count());
}

/// A count with thin spaces between groups of three digits: 12 345.
QString CountText(long count) {
  QString digits = QString::number(count);
  // Inserts from the right in steps of three: 1234567 gets a thin space at 4, then at 1, giving 1
  // 234 567.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(0x2009));
  return digits;
}

// Discharge on the left axis and concentration on the right, both starting at zero, over a date
// axis.
Chart Hydrograph(const zark::StationPictures& pictures) {
  const zark::DailyValues& daily = pictures.daily;
  Chart chart;
  chart.title = QStringLiteral("Daily hydrograph");
  chart.emptyText = QStringLiteral("No data lines");
  chart.x = {.title = QStringLiteral("Date"), .scale = AxisScale::kDate};
  chart.y = {.title = kDischargeTitle, .scale = AxisScale::kLinear};
  chart.y.fromZero = true;
  chart.y2 = {.title = kConcentrationTitle, .scale = AxisScale::kLinear};
  chart.y2.fromZero = true;

  ChartSeries concentration{.name = QStringLiteral("Concentration C"),
                            .color = WithAlpha(kConcentration, 190)};
  concentration.rightAxis = true;
  concentration.width = 1.0;
  ChartSeries discharge{.name = QStringLiteral("Discharge Q"), .color = kDischarge};
  discharge.width = 1.2;
  // A missing value, or a day that no line holds, breaks the line. A record longer than the
  // columns a chart can have is kept as a few points a column.
  if (!daily.days.empty()) {
    const double first = DayNumber(daily.days.front());
    // One column per day until the record is longer than kMostColumns days; 20 000 days gives a
    // width of about 2.44 days.
    const double width = std::max(1.0, (DayNumber(daily.days.back()) - first + 1) / kMostColumns);
    // The origin half a day before the first day puts each day mid-column. Both reductions write
    // their last column in their destructors at the end of this block, before the series are moved
    // at the end of the function.
    LineReduction dischargeLine(discharge.points, first - 0.5, width);
    LineReduction concentrationLine(concentration.points, first - 0.5, width);
    for (std::size_t i = 0; i < daily.days.size(); ++i) {
      const double day = DayNumber(daily.days[i]);
      // Days 10 and 13 add a break at x = 12, so a run of missing days is drawn as a gap rather
      // than bridged by a straight line.
      if (i > 0 && (daily.days[i] - daily.days[i - 1]).count() > 1) {
        dischargeLine.Add({day - 1, kNaN});
        concentrationLine.Add({day - 1, kNaN});
      }
      // Discharge and concentration are indexed with the same i as days, so they are read as being
      // at least as long as days.
      const float q = daily.discharge[i];
      const float c = daily.concentration[i];
      // A MissingValue becomes NaN, which breaks the line at that day.
      dischargeLine.Add({day, q == zark::MissingValue ? kNaN : q});
      concentrationLine.Add({day, c == zark::MissingValue ? kNaN : c});
    }
  }
  chart.series = {std::move(discharge), std::move(concentration)};
  // The note appears only when lines were dropped, with "line" for exactly one.
  if (const long left = pictures.linesWithoutDate; left > 0) {
    chart.note =
        QStringLiteral("%1 %2 without a calendar date left out")
            .arg(CountText(left), left == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
  }
  return chart;
}

// Exceedance in percent across a fixed 0 to 100 axis, discharge on a log axis.
Chart FlowDuration(const zark::StationPictures& pictures) {
  Chart chart;
  chart.title = QStringLiteral("Flow-duration curve");
  chart.emptyText = QStringLiteral("No discharge values");
  chart.x = {.title = QStringLiteral("Exceedance probability (%)"),
             .scale = AxisScale::kLinear,
             .min = 0.0,
             .max = 100.0};
  chart.y = {.title = kDischargeTitle, .scale = AxisScale::kLogarithmic};
  ChartSeries curve{.name = QStringLiteral("Daily discharge, Weibull plotting position"),
                    .color = kDischarge};
  curve.width = 2.0;
  long notPositive = 0;
  long negative = 0;
  {
    // The inner block ends the reduction, so its destructor writes the last column before
    // curve.points is read below. Columns are 100 / 8192 percent wide. Add needs x never to
    // decrease, so flowDuration is read in rising exceedance.
    LineReduction line(curve.points, 0, 100.0 / kMostColumns);
    for (const zark::DurationPoint& point : pictures.flowDuration) {
      // A log axis cannot place zero or less; such values are counted for the note, and those
      // below zero are also counted apart.
      if (point.value > 0) {
        line.Add({point.exceedance * 100, point.value});
      } else {
        ++notPositive;
        negative += point.value < 0;
      }
    }
  }
  // n counts every day of the curve, including those not drawn.
  chart.note = pictures.flowDuration.size() == 1
                   ? QStringLiteral("n = 1 day")
                   : QStringLiteral("n = %1 days")
                         .arg(CountText(static_cast<long>(pictures.flowDuration.size())));
  if (notPositive > 0) {
    chart.note += QStringLiteral("; %1 at or below zero not shown on the log axis")
                      .arg(CountText(notPositive));
    // A discharge below zero is no missing value (only -99 is), so probably a fault.
    if (negative > 0) chart.note += QStringLiteral(", %1 below zero").arg(CountText(negative));
  }
  // With nothing drawable the note is dropped, and the empty text says why when the only values
  // were at or below zero.
  if (curve.points.empty()) {
    chart.note.clear();
    if (notPositive > 0) chart.emptyText = QStringLiteral("No discharge above zero");
  }
  chart.series = {std::move(curve)};
  return chart;
}

Chart Rating(const zark::StationPictures& pictures) {
  const zark::DailyValues& daily = pictures.daily;
  Chart chart;
  chart.title = QStringLiteral("Sediment rating curve");
  // Picks the empty text: it tells apart a record with no day holding both values from one whose
  // shared days are not all above zero.
  const bool bothOnAnyDay = [&] {
    for (std::size_t i = 0; i < daily.days.size(); ++i) {
      if (daily.discharge[i] != zark::MissingValue && daily.concentration[i] != zark::MissingValue)
        return true;
    }
    return false;
  }();
  chart.emptyText = bothOnAnyDay ? QStringLiteral("No day with both Q and C above zero")
                                 : QStringLiteral("No day with both Q and C");
  chart.x = {.title = kDischargeTitle, .scale = AxisScale::kLogarithmic};
  chart.y = {.title = kConcentrationTitle, .scale = AxisScale::kLogarithmic};
  ChartSeries days{.name = QStringLiteral("Daily values"), .color = WithAlpha(kConcentration, 110)};
  days.kind = ChartSeries::Kind::kPoints;
  days.width = 3.5;
  // A day is drawn only when both values are present and above zero, since both axes are
  // logarithmic.
  const auto shown = [&](std::size_t i) {
    const float q = daily.discharge[i];
    const float c = daily.concentration[i];
    return q != zark::MissingValue && c != zark::MissingValue && q > 0 && c > 0;
  };
  // Bounds of the drawn days. With none, low stays infinite and high stays 0, so the spot scales
  // below come out as 0 and no point is added.
  double low = std::numeric_limits<double>::infinity();
  double high = 0;
  double lowC = std::numeric_limits<double>::infinity();
  double highC = 0;
  for (std::size_t i = 0; i < daily.days.size(); ++i) {
    if (!shown(i)) continue;
    low = std::min(low, static_cast<double>(daily.discharge[i]));
    high = std::max(high, static_cast<double>(daily.discharge[i]));
    lowC = std::min(lowC, static_cast<double>(daily.concentration[i]));
    highC = std::max(highC, static_cast<double>(daily.concentration[i]));
  }
  // Days that fall on one spot of a fine grid over the cloud are one point: a long record
  // gives no more points than a chart can tell apart.
  const double logLow = std::log(low);
  const double logLowC = std::log(lowC);
  // Spots per unit of natural log. With one distinct discharge the scale is 0 and every day falls
  // on spot 0 across.
  const double perLog = high > low ? kSpots / (std::log(high) - logLow) : 0;
  const double perLogC = highC > lowC ? kSpots / (std::log(highC) - logLowC) : 0;
  // With low 1 and high e⁴, perLog is 4096 / 4 = 1024, and q = e² lands on spot 2048; the clamp
  // puts high itself, which would be spot 4096, in the last spot, 4095.
  const auto spot = [](double logValue, double logLo, double perLog) {
    return static_cast<std::size_t>(
        std::clamp(std::floor((logValue - logLo) * perLog), 0.0, kSpots - 1));
  };
  // One flag per spot, 4096 × 4096 in all; std::vector<bool> packs them as bits.
  std::vector<bool> taken(static_cast<std::size_t>(kSpots * kSpots));
  for (std::size_t i = 0; i < daily.days.size(); ++i) {
    if (!shown(i)) continue;
    const double q = daily.discharge[i];
    const double c = daily.concentration[i];
    const std::size_t at = spot(std::log(q), logLow, perLog) * static_cast<std::size_t>(kSpots) +
                           spot(std::log(c), logLowC, perLogC);
    // Only the first day on each spot is kept; later days on the same spot are dropped.
    if (!taken[at]) {
      taken[at] = true;
      days.points.emplace_back(q, c);
    }
  }
  chart.series.push_back(std::move(days));
  // The fitted line spans only the range of discharges actually drawn, from low to high.
  if (const auto& fit = pictures.rating) {
    ChartSeries line{.name = QStringLiteral("Least-squares fit of log C on log Q"), .color = kFit};
    line.width = 2.2;
    // Straight on log-log axes: its two ends are enough.
    for (double q : {low, high}) line.points.emplace_back(q, fit->a * std::pow(q, fit->b));
    chart.series.push_back(std::move(line));
    // `^{...}` raises the exponent when the note is drawn. An R² that is absent is written as
    // undefined.
    chart.note = QStringLiteral("C = %1 · Q^{%2}     R² = %3     n = %4     smearing factor %5")
                     .arg(SignificantText(fit->a, 3), SignificantText(fit->b, 3),
                          fit->rSquared ? QString::number(*fit->rSquared, 'f', 3)
                                        : QStringLiteral("undefined (C constant)"),
                          CountText(fit->n), QString::number(fit->smearing, 'f', 3));
  } else if (!chart.series.front().points.empty()) {
    chart.note = QStringLiteral("No fit: one discharge only");
  }
  return chart;
}

// Three bar series, for Q, C and L, each with one bar per year.
Chart Completeness(const zark::StationPictures& pictures) {
  Chart chart;
  chart.title = QStringLiteral("Completeness by calendar year");
  chart.emptyText = QStringLiteral("No data lines");
  chart.x = {.title = QStringLiteral("Year"), .scale = AxisScale::kYear};
  chart.y = {.title = QStringLiteral("Days with a value (%)"),
             .scale = AxisScale::kLinear,
             .min = 0.0,
             .max = 100.0};
  const QColor colours[] = {kDischarge, kConcentration, kLoad};
  const QString names[] = {QStringLiteral("Q"), QStringLiteral("C"), QStringLiteral("L")};
  const std::size_t years = pictures.completeness.size();
  // Side by side within a year; a long record gets one bar a year, the three overlaid as
  // steps would hide each other.
  for (int k = 0; k < 3; ++k) {
    ChartSeries bars{.name = names[k], .color = colours[k]};
    bars.kind = ChartSeries::Kind::kBars;
    bars.barWidth = 0.26;
    // Offsets of −0.27, 0 and 0.27 with bars 0.26 wide leave a gap of 0.01 between neighbours
    // within a year.
    bars.barOffset = (k - 1) * 0.27;
    for (const zark::YearCompleteness& year : pictures.completeness) {
      const zark::Completeness& c = year.days;
      const long days = k == 0 ? c.daysQ : k == 1 ? c.daysC : c.daysL;
      bars.points.emplace_back(
          year.year, c.daysInPeriod > 0
                         ? 100.0 * static_cast<double>(days) / static_cast<double>(c.daysInPeriod)
                         : 0.0);
    }
    chart.series.push_back(std::move(bars));
  }
  if (years > 0) {
    // The range is taken from the first and last entries, read as the earliest and latest years.
    chart.note = QStringLiteral("Share of each year's days in the record, %1 to %2")
                     .arg(pictures.completeness.front().year)
                     .arg(pictures.completeness.back().year);
  }
  return chart;
}

/// A text of the file as a picture may show it: control characters, which no picture can
/// show and which XML does not allow, become U+FFFD.
QString ShownText(QString text) {
  // Replaces C0 controls, DEL, C1 controls, U+FFFE and U+FFFF.
  for (QChar& character : text) {
    const char16_t code = character.unicode();
    if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) || code == 0xfffe ||
        code == 0xffff) {
      character = QChar(QChar::ReplacementCharacter);
    }
  }
  return text;
}

QString DateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  // Year, month and day are zero-padded to four, two and two digits.
  return QStringLiteral("%1-%2-%3")
      .arg(static_cast<int>(date.year()), 4, 10, QChar('0'))
      .arg(static_cast<unsigned>(date.month()), 2, 10, QChar('0'))
      .arg(static_cast<unsigned>(date.day()), 2, 10, QChar('0'));
}

}  // namespace

// Observed bars sit left of the year and filled bars right; complete and partial share the right
// place, since a year's filled load goes to only one of them.
Chart AnnualLoad(const zark::StationPictures& pictures) {
  Chart chart;
  chart.title = QStringLiteral("Annual load");
  chart.emptyText =
      pictures.statsLeftOut
          ? QStringLiteral("Not drawn for records over 1000 years or 366,000 lines: see zark-stats")
          : QStringLiteral("No day with a load");
  chart.x = {.title = QStringLiteral("Year"), .scale = AxisScale::kYear};
  chart.y = {
      .title = QStringLiteral("Sediment load (t)"), .scale = AxisScale::kLinear, .fromZero = true};
  ChartSeries observed{.name = QStringLiteral("Observed"), .color = WithAlpha(kLoad, 120)};
  // Filled: the observed load, else the rating curve's estimate; a year is complete with Q and
  // a load on 90 % of its days.
  ChartSeries complete{.name = QStringLiteral("Filled, complete"), .color = kLoad};
  ChartSeries partial{.name = QStringLiteral("Filled, incomplete"),
                      .color = QColor(0xa8, 0xa8, 0xa8)};
  for (ChartSeries* bars : {&observed, &complete, &partial}) {
    bars->kind = ChartSeries::Kind::kBars;
    bars->barWidth = 0.4;
    bars->barOffset = bars == &observed ? -0.21 : 0.21;
  }
  for (const zark::YearStats& year : pictures.stats.years) {
    const auto x = static_cast<double>(year.year);
    if (year.loadObserved) observed.points.emplace_back(x, *year.loadObserved);
    if (year.loadFilled)
      (year.complete ? complete : partial).points.emplace_back(x, *year.loadFilled);
  }
  chart.series = {std::move(observed), std::move(complete), std::move(partial)};
  const auto& mean = pictures.stats.annualLoad;
  // The mean of complete years when there is one; no note when statistics were left out, since the
  // empty text already says so.
  chart.note = mean ? QStringLiteral("Mean of complete years %1 t").arg(SignificantText(*mean, 3))
               : pictures.statsLeftOut ? QString()
                                       : QStringLiteral("No complete year");
  return chart;
}

// The order matches the cells of StationChartCells.
std::array<Chart, kStationCharts> StationCharts(const zark::StationPictures& pictures) {
  return {Hydrograph(pictures), FlowDuration(pictures), Rating(pictures), Completeness(pictures),
          AnnualLoad(pictures)};
}

// On an area of 1500 × 1000, cells are 500 × 500, and the first cell is 1000 wide across the top.
std::array<QRectF, kStationCharts> StationChartCells(const QRectF& area) {
  // Three columns and two rows; the hydrograph, the widest, takes two columns.
  const double width = area.width() / 3;
  const double height = area.height() / 2;
  const auto cell = [&](int row, int column, int columns) {
    return QRectF(area.left() + column * width, area.top() + row * height, columns * width, height);
  };
  return {cell(0, 0, 2), cell(0, 2, 1), cell(1, 0, 1), cell(1, 1, 1), cell(1, 2, 1)};
}

QString StationName(const zark::StationPictures& pictures) {
  // The name is converted to UTF-8, trimmed, and its control characters replaced.
  return ShownText(QString::fromStdString(zark::ToUtf8(pictures.station.nameText)).trimmed());
}

QString StationIdentifier(const zark::StationPictures& pictures) {
  return ShownText(QString::fromStdString(zark::ToUtf8(pictures.station.idText)).trimmed());
}

QString StationDescription(const zark::StationPictures& pictures, const QString& fileName) {
  const zark::StationFile& station = pictures.station;
  QStringList parts;
  const QString id = StationIdentifier(pictures);
  if (!id.isEmpty()) parts << QStringLiteral("ID %1").arg(id);
  // The area is shown as its own text, and left out when that text is "-99".
  if (station.area && station.areaText != "-99")
    parts << QStringLiteral("%1 km²").arg(QString::fromStdString(station.areaText));
  if (station.latitude && station.longitude) {
    parts << QStringLiteral("%1°, %2°")
                 .arg(QString::fromStdString(station.latitudeText),
                      QString::fromStdString(station.longitudeText));
  }
  const auto& days = pictures.daily.days;
  if (!days.empty()) {
    parts << QStringLiteral("%1 to %2").arg(DateText(days.front()), DateText(days.back()));
  }
  parts << fileName;
  // Joined first and then passed through ShownText, so the file name is cleaned too.
  return ShownText(parts.join(QStringLiteral("   ·   ")));
}

void DrawStationPicture(QPainter& painter, const QRectF& area,
                        const zark::StationPictures& pictures, const QString& fileName,
                        double basePixels) {
  // Save and restore leave the caller's painter state as it was.
  painter.save();
  painter.fillRect(area, Qt::white);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  ChartStyle style;
  style.basePixels = basePixels;

  QFont nameFont(style.fontFamily);
  nameFont.setStyleHint(QFont::SansSerif);
  // With a base of 15 the name is 24 pixels and the description lround(16.5) = 17 pixels, since
  // lround rounds halves away from zero.
  nameFont.setPixelSize(static_cast<int>(std::lround(basePixels * 1.6)));
  nameFont.setBold(true);
  QFont lineFont(style.fontFamily);
  lineFont.setStyleHint(QFont::SansSerif);
  lineFont.setPixelSize(static_cast<int>(std::lround(basePixels * 1.1)));
  const QFontMetricsF nameMetrics(nameFont);
  const QFontMetricsF lineMetrics(lineFont);
  const double pad = basePixels * 0.9;

  double top = area.top() + pad;
  painter.setPen(QColor(0x20, 0x20, 0x20));
  painter.setFont(nameFont);
  const QString name = StationName(pictures);
  // Falls back to the file name when the station has no name, cut at the right to fit between the
  // pads.
  painter.drawText(QPointF(area.left() + pad, top + nameMetrics.ascent()),
                   nameMetrics.elidedText(name.isEmpty() ? fileName : name, Qt::ElideRight,
                                          area.width() - 2 * pad));
  top += nameMetrics.height() + basePixels * 0.2;
  painter.setFont(lineFont);
  painter.setPen(QColor(0x50, 0x50, 0x50));
  // Cut in the middle, so the identifier at the start and the file name at the end both stay
  // visible.
  painter.drawText(QPointF(area.left() + pad, top + lineMetrics.ascent()),
                   lineMetrics.elidedText(StationDescription(pictures, fileName), Qt::ElideMiddle,
                                          area.width() - 2 * pad));
  top += lineMetrics.height() + basePixels * 0.4;
  painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
  painter.drawLine(QPointF(area.left() + pad, top), QPointF(area.right() - pad, top));
  top += basePixels * 0.3;

  // The charts fill what is left below the rule, inset by half a pad on each side and at the
  // bottom.
  const std::array<Chart, kStationCharts> charts = StationCharts(pictures);
  const auto cells = StationChartCells(
      QRectF(area.left() + pad * 0.5, top, area.width() - pad, area.bottom() - top - pad * 0.5));
  for (std::size_t i = 0; i < charts.size(); ++i) DrawChart(painter, cells[i], charts[i], style);
  painter.restore();
}

RenderedPicture RenderStationPicture(const zark::StationPictures& pictures, const QString& fileName,
                                     QSize size, PictureFormat format) {
  // Text grows with the picture: 15 pixels at 1600 × 1200.
  const double basePixels =
      std::max(10.0, 15.0 * std::min(size.width() / 1600.0, size.height() / 1200.0));
  const QRectF area(0, 0, size.width(), size.height());
  RenderedPicture rendered;
  // The buffer writes straight into rendered.bytes, which are the result on success.
  QBuffer buffer(&rendered.bytes);
  buffer.open(QIODevice::WriteOnly);
  if (format == PictureFormat::kSvg) {
    const bool written =
        WriteSvgPicture(buffer, size, area, StationName(pictures),
                        StationDescription(pictures, fileName), [&](QPainter& painter) {
                          DrawStationPicture(painter, area, pictures, fileName, basePixels);
                        });
    // WriteSvgPicture returning false leaves a failure text for the caller.
    if (!written) rendered.failure = QStringLiteral("this build writes no SVG, only PNG");
    return rendered;
  }
  QImage image(size, QImage::Format_RGB32);
  // A null image means it could not be allocated at this size.
  if (image.isNull()) {
    rendered.bytes.clear();
    rendered.failure = QStringLiteral("not enough memory for a picture of %1 × %2 pixels")
                           .arg(size.width())
                           .arg(size.height());
    return rendered;
  }
  image.fill(Qt::white);
  {
    // The painter is closed at the end of this block, before the image is saved.
    QPainter painter(&image);
    DrawStationPicture(painter, area, pictures, fileName, basePixels);
  }
  // Quality 80 is a low zlib level: files about 9 % larger than at the default, written in a
  // fraction of its time.
  if (!image.save(&buffer, "PNG", 80) || rendered.bytes.isEmpty()) {
    rendered.bytes.clear();
    rendered.failure = QStringLiteral("the picture could not be written as PNG");
  }
  return rendered;
}
