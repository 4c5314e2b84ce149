// SPDX-License-Identifier: GPL-3.0-or-later
// Charts drawn with QPainter, the same on a widget, in a PNG and in an SVG.
//
// Layout, from the top of the area: the title, the legend (wrapped to more rows when it is
// wide), an optional note line, then the plot. The plot's margins are measured from the text
// they hold: the value axes' tick labels and rotated titles left and right, the date or value
// labels and the axis title below. Tick steps are chosen from 1, 2 and 5 times a power of ten
// (whole decades on a logarithmic axis, whole years or months on a date axis) as the smallest
// step whose labels keep a gap between them, so labels never run into each other.

#include "chart.h"

#include "line_reduction.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const QColor kText(0x20, 0x20, 0x20);
const QColor kAxis(0x60, 0x60, 0x60);
const QColor kGrid(0xd8, 0xd8, 0xd8);
const QColor kMinorGrid(0xee, 0xee, 0xee);

QFont MakeFont(const ChartStyle& style, double factor, bool bold = false) {
  QFont font(style.fontFamily);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(6, static_cast<int>(std::lround(style.basePixels * factor))));
  font.setBold(bold);
  return font;
}

/// One piece of a rich text line: plain or raised.
struct RichPiece {
  QString text;
  bool raised;
};

std::vector<RichPiece> RichPieces(const QString& text) {
  std::vector<RichPiece> pieces;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(QStringLiteral("^{"), at);
    const qsizetype close = open < 0 ? -1 : text.indexOf('}', open);
    if (open < 0 || close < 0) {
      pieces.push_back({text.mid(at), false});
      break;
    }
    if (open > at) pieces.push_back({text.mid(at, open - at), false});
    pieces.push_back({text.mid(open + 2, close - open - 2), true});
    at = close + 1;
  }
  return pieces;
}

QFont RaisedFont(const QFont& font) {
  QFont raised = font;
  raised.setPixelSize(std::max(5, static_cast<int>(std::lround(font.pixelSize() * 0.72))));
  return raised;
}

/// Where values lie on one axis, in pixels.
struct AxisMap {
  double lo = 0;
  double hi = 1;
  bool logarithmic = false;
  double from = 0;  ///< pixel of lo
  double to = 1;    ///< pixel of hi

  double Fraction(double value) const {
    if (logarithmic) {
      return (std::log10(value) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    }
    return (value - lo) / (hi - lo);
  }
  double operator()(double value) const { return from + Fraction(value) * (to - from); }
};

struct Tick {
  double value;
  QString label;  ///< empty for a grid line without label
  bool major = true;
};

/// An axis's range and ticks.
struct AxisLayout {
  double lo = 0;
  double hi = 1;
  std::vector<Tick> ticks;
};

/// Text of a tick value at a step of 10^`exponent` or coarser.
QString TickText(double value, int exponent) {
  if (std::fabs(value) < 1e-12 * std::pow(10.0, exponent)) value = 0;  // no "-0"
  const int decimals = std::max(0, -exponent);
  return QString::number(value, 'f', decimals);
}

/// Data limits of the series on one axis; NaN when there are none.
std::pair<double, double> DataRange(const Chart& chart, bool xAxis, bool right, bool logarithmic) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const ChartSeries& series : chart.series) {
    if (!xAxis && series.rightAxis != right) continue;
    for (const QPointF& point : series.points) {
      const double value = xAxis ? point.x() : point.y();
      if (!std::isfinite(value) || (logarithmic && value <= 0)) continue;
      if (!xAxis && !std::isfinite(point.x())) continue;
      double low = value;
      double high = value;
      if (xAxis && series.kind == ChartSeries::Kind::kBars) {
        low = value + series.barOffset - series.barWidth / 2;
        high = value + series.barOffset + series.barWidth / 2;
      }
      lo = std::min(lo, low);
      hi = std::max(hi, high);
    }
    if (!xAxis && series.kind == ChartSeries::Kind::kBars && lo <= hi) lo = std::min(lo, 0.0);
  }
  if (lo > hi) return {kNaN, kNaN};
  return {lo, hi};
}

/// Lays out an axis over `pixels` of length. `need(label)` is the space one label takes along
/// the axis, gap included.
template <typename Need>
AxisLayout LayoutAxis(const ChartAxis& axis, double dataLo, double dataHi, double pixels,
                      bool expand, Need&& need) {
  AxisLayout layout;
  double lo = axis.min.value_or(dataLo);
  double hi = axis.max.value_or(dataHi);
  // Data of one value on a linear value axis: the axis runs from zero to twice the value, so
  // that the value lies in its middle (zero to one for zero).
  if (axis.scale == AxisScale::kLinear && dataLo == dataHi && !axis.min && !axis.max) {
    lo = std::min(0.0, 2 * dataLo);
    hi = dataLo == 0 ? 1 : std::max(0.0, 2 * dataLo);
  }
  if (axis.fromZero && !axis.min) lo = std::min(lo, 0.0);
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    lo = axis.scale == AxisScale::kLogarithmic ? 1 : 0;
    hi = axis.scale == AxisScale::kLogarithmic ? 10 : 1;
  }
  pixels = std::max(pixels, 1.0);

  if (axis.scale == AxisScale::kLogarithmic) {
    int first = static_cast<int>(std::floor(std::log10(lo) + 1e-9));
    int last = static_cast<int>(std::ceil(std::log10(hi) - 1e-9));
    // One value: half a decade or more on either side, so that it does not lie on the frame.
    if (dataLo == dataHi && !axis.min && !axis.max) {
      first = static_cast<int>(std::floor(std::log10(lo) - 0.5));
      last = static_cast<int>(std::ceil(std::log10(hi) + 0.5));
    }
    if (last <= first) last = first + 1;
    layout.lo = std::pow(10.0, first);
    layout.hi = std::pow(10.0, last);
    const double decadePixels = pixels / (last - first);
    const auto label = [](int exponent) {
      if (exponent >= -3 && exponent <= 4) return TickText(std::pow(10.0, exponent), exponent);
      return QStringLiteral("10^{%1}").arg(exponent);
    };
    int every = 1;
    for (int candidate : {1, 2, 3, 5, 10, 20, 50}) {
      every = candidate;
      if (decadePixels * candidate >= need(label(last))) break;
    }
    // Within a decade: 2 and 5 labelled where there is room for them, the rest as grid lines.
    const bool labelTwoAndFive = every == 1 && decadePixels * std::log10(2.0) >= need(label(last));
    const bool minorGrid = decadePixels >= 40;
    for (int exponent = first; exponent <= last; ++exponent) {
      const double decade = std::pow(10.0, exponent);
      if ((exponent - first) % every == 0) layout.ticks.push_back({decade, label(exponent), true});
      if (exponent == last || !minorGrid) continue;
      for (int step = 2; step <= 9; ++step) {
        const bool labelled = labelTwoAndFive && (step == 2 || step == 5);
        layout.ticks.push_back(
            {step * decade, labelled ? TickText(step * decade, std::min(exponent, 0)) : "", false});
      }
    }
    return layout;
  }

  if (axis.scale == AxisScale::kDate) {
    using namespace std::chrono;
    if (hi <= lo) {
      // One day, in the middle.
      lo -= 0.5;
      hi = lo + 1;
    }
    layout.lo = lo;
    layout.hi = hi;
    const auto dayOf = [](double value) {
      return year_month_day(sys_days(days(static_cast<long>(std::floor(value)))));
    };
    const int firstYear = static_cast<int>(dayOf(lo).year());
    const int lastYear = static_cast<int>(dayOf(hi).year()) + 1;
    const double yearPixels = pixels * 365.25 / (hi - lo);
    const double yearNeed = need(QStringLiteral("8888"));
    if ((hi - lo) >= 2 * 365.25 || yearPixels / 12 * 6 < need(QStringLiteral("8888-88"))) {
      int every = 1;
      for (int candidate : {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000}) {
        every = candidate;
        if (yearPixels * candidate >= yearNeed) break;
      }
      for (int y = firstYear; y <= lastYear; ++y) {
        const double day = sys_days(year{y} / January / 1).time_since_epoch().count();
        if (day < lo || day > hi) continue;
        const bool labelled = y % every == 0;
        layout.ticks.push_back({day, labelled ? QString::number(y) : QString(), labelled});
      }
      return layout;
    }
    int every = 1;
    for (int candidate : {1, 2, 3, 6}) {
      every = candidate;
      if (yearPixels / 12 * candidate >= need(QStringLiteral("8888-88"))) break;
    }
    for (int y = firstYear; y <= lastYear; ++y) {
      for (unsigned m = 1; m <= 12; m += static_cast<unsigned>(every)) {
        const double day = sys_days(year{y} / month{m} / 1).time_since_epoch().count();
        if (day < lo || day > hi) continue;
        layout.ticks.push_back({day, QStringLiteral("%1-%2").arg(y).arg(m, 2, 10, QChar('0'))});
      }
    }
    if (layout.ticks.empty()) {
      // Days within one month: the first day is named in full.
      const year_month_day first = dayOf(std::ceil(lo));
      layout.ticks.push_back(
          {std::ceil(lo), QStringLiteral("%1-%2-%3")
                              .arg(static_cast<int>(first.year()))
                              .arg(static_cast<unsigned>(first.month()), 2, 10, QChar('0'))
                              .arg(static_cast<unsigned>(first.day()), 2, 10, QChar('0'))});
    }
    return layout;
  }

  // Linear and whole years: steps of 1, 2 and 5 times a power of ten.
  const bool years = axis.scale == AxisScale::kYear;
  if (hi <= lo) {
    const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    if (!axis.min) lo -= pad;
    if (!axis.max) hi += pad;
  }
  const double range = hi - lo;
  int exponent = static_cast<int>(std::floor(std::log10(range))) - 3;
  if (years) exponent = std::max(exponent, 0);
  double step = 1;
  for (bool found = false; !found; ++exponent) {
    for (int base : {1, 2, 5}) {
      step = base * std::pow(10.0, exponent);
      if (step * pixels / range >= need(TickText(hi, exponent)) || step >= range) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  if (expand) {
    if (!axis.min) lo = std::floor(lo / step + 1e-9) * step;
    if (!axis.max) hi = std::ceil(hi / step - 1e-9) * step;
  }
  layout.lo = lo;
  layout.hi = hi;
  const int labelExponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1) {
    layout.ticks.push_back({k * step, TickText(k * step, std::min(labelExponent, 0))});
  }
  return layout;
}

// Points of a line drawn in one piece on pixels: more make the rasteriser slow.
constexpr std::size_t kPiecePoints = 16;

/// Draws each unbroken run of `points` (a NaN y breaks them) as polylines of at most
/// `piecePoints` points, each starting where the one before ended.
void DrawRuns(QPainter& painter, const std::vector<QPointF>& points, std::size_t piecePoints) {
  painter.setBrush(Qt::NoBrush);
  std::size_t start = 0;
  for (std::size_t end = 0; end <= points.size(); ++end) {
    if (end < points.size() && !std::isnan(points[end].y())) continue;
    if (end == start + 1) {
      // A day between missing ones, or a record of one day: a dot, not nothing.
      const double radius = std::max(painter.pen().widthF() * 1.5, 2.0);
      painter.save();
      painter.setBrush(painter.pen().color());
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(points[start], radius, radius);
      painter.restore();
    }
    for (std::size_t from = start; end > start + 1 && from < end; from += piecePoints - 1) {
      const std::size_t count = std::min(piecePoints, end - from);
      painter.drawPolyline(points.data() + from, static_cast<int>(count));
      if (from + count == end) break;
    }
    start = end + 1;
  }
}

void DrawSeries(QPainter& painter, const ChartSeries& series, const AxisMap& x, const AxisMap& y,
                double scale) {
  // Vector output keeps its points as drawn; pixels take what they can show.
  const bool vector =
      painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::SVG;
  const auto drawable = [&](const QPointF& point) {
    return std::isfinite(point.x()) && std::isfinite(point.y()) &&
           (!x.logarithmic || point.x() > 0) && (!y.logarithmic || point.y() > 0);
  };
  switch (series.kind) {
    case ChartSeries::Kind::kLine: {
      // No more points than the pixels can show: a few a column (a quarter pixel in vector
      // output, which may be enlarged).
      std::vector<QPointF> at;
      {
        LineReduction reduction(at, 0, vector ? 0.25 : 1.0);
        double lastX = 0;
        for (const QPointF& point : series.points) {
          if (!drawable(point)) {
            reduction.Add(QPointF(lastX, kNaN));
            continue;
          }
          lastX = x(point.x());
          reduction.Add(QPointF(lastX, y(point.y())));
        }
      }
      QPen pen(series.color, series.width * scale);
      pen.setJoinStyle(Qt::RoundJoin);
      pen.setCapStyle(Qt::RoundCap);
      if (vector) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        DrawRuns(painter, at, at.size());
        break;
      }
      // Pixels: short pieces, which the rasteriser fills far faster than one long outline. A
      // colour that lets the chart show through is drawn opaque on a layer of its own, laid on
      // with its transparency, so that the pieces' ends do not darken where they meet.
      const int alpha = series.color.alpha();
      if (alpha == 255) {
        painter.setPen(pen);
        DrawRuns(painter, at, kPiecePoints);
        break;
      }
      const QRect bounds = painter.clipBoundingRect().toAlignedRect();
      if (bounds.isEmpty()) break;
      QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
      if (layer.isNull()) break;
      layer.fill(Qt::transparent);
      {
        QPainter onLayer(&layer);
        onLayer.setRenderHints(painter.renderHints());
        onLayer.translate(-bounds.topLeft());
        QColor opaque = series.color;
        opaque.setAlpha(255);
        pen.setColor(opaque);
        onLayer.setPen(pen);
        DrawRuns(onLayer, at, kPiecePoints);
      }
      painter.save();
      painter.setOpacity(painter.opacity() * alpha / 255.0);
      painter.drawImage(bounds.topLeft(), layer);
      painter.restore();
      break;
    }
    case ChartSeries::Kind::kPoints: {
      // A point a spot: points that fall on one spot (a pixel, a quarter pixel in vector
      // output) of the plot look as one.
      const double spot = vector ? 0.25 : 1.0;
      const QRectF plot(QPointF(x.from, y.to), QPointF(x.to, y.from));
      const auto columns = static_cast<std::size_t>(std::ceil(plot.width() / spot)) + 1;
      const auto rows = static_cast<std::size_t>(std::ceil(plot.height() / spot)) + 1;
      std::vector<bool> taken(columns * rows);
      std::vector<QPointF> at;
      for (const QPointF& point : series.points) {
        if (!drawable(point)) continue;
        const QPointF mapped(x(point.x()), y(point.y()));
        const double column = std::floor((mapped.x() - plot.left()) / spot);
        const double row = std::floor((mapped.y() - plot.top()) / spot);
        if (!(column >= 0 && row >= 0 && column < static_cast<double>(columns) &&
              row < static_cast<double>(rows))) {
          continue;  // outside the plot, where the clip hides it
        }
        const std::size_t cell =
            static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column);
        if (taken[cell]) continue;
        taken[cell] = true;
        at.push_back(mapped);
      }
      const double diameter = series.width * scale;
      if (vector) {
        QPen pen(series.color, diameter);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawPoints(at.data(), static_cast<int>(at.size()));
        break;
      }
      // Pixels: each point stamped from one small picture of it, drawn once.
      const int side = static_cast<int>(std::ceil(diameter)) + 2;
      QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
      stamp.fill(Qt::transparent);
      {
        QPainter draw(&stamp);
        draw.setRenderHint(QPainter::Antialiasing, true);
        draw.setPen(Qt::NoPen);
        draw.setBrush(series.color);
        draw.drawEllipse(QPointF(side / 2.0, side / 2.0), diameter / 2, diameter / 2);
      }
      for (const QPointF& point : at) {
        painter.drawImage(
            QPointF(std::round(point.x() - side / 2.0), std::round(point.y() - side / 2.0)), stamp);
      }
      break;
    }
    case ChartSeries::Kind::kBars: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(series.color);
      const double base = y.logarithmic ? y.lo : std::max(y.lo, 0.0);
      // Bars of a short record would fill the plot: no bar grows wider than a thumb.
      const double unitPixels = std::fabs(x(x.lo + 1) - x(x.lo));
      const double shrink =
          std::min(1.0, 24 * scale / std::max(unitPixels * series.barWidth, 1e-9));
      const double width = series.barWidth * shrink;
      const double offset = series.barOffset * shrink;
      for (const QPointF& point : series.points) {
        if (!drawable(point)) continue;
        const double left = x(point.x() + offset - width / 2);
        const double right = x(point.x() + offset + width / 2);
        painter.drawRect(QRectF(QPointF(left, y(point.y())), QPointF(right, y(base))).normalized());
      }
      break;
    }
  }
}

/// A legend entry's sample of its series.
void DrawSwatch(QPainter& painter, const ChartSeries& series, const QRectF& box, double scale) {
  switch (series.kind) {
    case ChartSeries::Kind::kLine:
      painter.setPen(
          QPen(series.color, std::max(series.width, 1.5) * scale, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(box.left(), box.center().y()),
                       QPointF(box.right(), box.center().y()));
      break;
    case ChartSeries::Kind::kPoints: {
      QColor solid = series.color;
      solid.setAlpha(255);
      painter.setPen(Qt::NoPen);
      painter.setBrush(solid);
      const double radius = box.height() * 0.22;
      painter.drawEllipse(box.center(), radius, radius);
      break;
    }
    case ChartSeries::Kind::kBars:
      painter.setPen(Qt::NoPen);
      painter.setBrush(series.color);
      painter.drawRect(QRectF(box.center().x() - box.height() * 0.35,
                              box.top() + box.height() * 0.15, box.height() * 0.7,
                              box.height() * 0.7));
      break;
  }
}

}  // namespace

double RichTextWidth(const QFont& font, const QString& text) {
  double width = 0;
  for (const RichPiece& piece : RichPieces(text)) {
    width += QFontMetricsF(piece.raised ? RaisedFont(font) : font).horizontalAdvance(piece.text);
  }
  return width;
}

double DrawRichText(QPainter& painter, QPointF anchor, const QString& text) {
  const QFont font = painter.font();
  const double rise = QFontMetricsF(font).ascent() * 0.42;
  double x = anchor.x();
  for (const RichPiece& piece : RichPieces(text)) {
    const QFont pieceFont = piece.raised ? RaisedFont(font) : font;
    painter.setFont(pieceFont);
    painter.drawText(QPointF(x, anchor.y() - (piece.raised ? rise : 0)), piece.text);
    x += QFontMetricsF(pieceFont).horizontalAdvance(piece.text);
  }
  painter.setFont(font);
  return x - anchor.x();
}

QString SignificantText(double value, int digits) {
  if (!std::isfinite(value)) return QStringLiteral("–");
  if (value == 0) return QStringLiteral("0");
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-3 && magnitude < 1e5) {
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    const int decimals = std::max(0, digits - 1 - exponent);
    const QString text = QString::number(value, 'f', decimals);
    // Rounding may carry into a new digit (9.996 → 10.00): one decimal fewer then.
    const int shown = static_cast<int>(std::floor(std::log10(std::fabs(text.toDouble()))));
    return shown > exponent && decimals > 0 ? QString::number(value, 'f', decimals - 1) : text;
  }
  int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  double mantissa = value / std::pow(10.0, exponent);
  QString text = QString::number(mantissa, 'f', std::max(0, digits - 1));
  if (std::fabs(text.toDouble()) >= 10) {
    ++exponent;
    mantissa /= 10;
    text = QString::number(mantissa, 'f', std::max(0, digits - 1));
  }
  return QStringLiteral("%1·10^{%2}").arg(text).arg(exponent);
}

void DrawChart(QPainter& painter, const QRectF& area, const Chart& chart, const ChartStyle& style) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setClipRect(area);
  painter.fillRect(area, Qt::white);

  const double scale = style.basePixels / 13.0;
  const QFont titleFont = MakeFont(style, 1.25, true);
  const QFont axisTitleFont = MakeFont(style, 1.05);
  const QFont tickFont = MakeFont(style, 1.0);
  const QFont legendFont = MakeFont(style, 1.0);
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF axisMetrics(axisTitleFont);
  const QFontMetricsF tickMetrics(tickFont);
  const QFontMetricsF legendMetrics(legendFont);
  const double pad = tickMetrics.height() * 0.6;
  const double gap = tickMetrics.height() * 0.35;

  double top = area.top() + pad;
  painter.setPen(kText);
  painter.setFont(titleFont);
  painter.drawText(QPointF(area.left() + pad, top + titleMetrics.ascent()), chart.title);
  top += titleMetrics.height() + gap;

  // Legend: entries left to right, wrapping to a new row when the next one does not fit.
  painter.setFont(legendFont);
  const double swatch = legendMetrics.height() * 1.6;
  double legendX = area.left() + pad;
  bool anyEntry = false;
  for (const ChartSeries& series : chart.series) {
    if (series.name.isEmpty()) continue;
    const QString name = legendMetrics.elidedText(series.name, Qt::ElideRight,
                                                  area.width() - 2 * pad - swatch - gap);
    const double width = swatch + gap + legendMetrics.horizontalAdvance(name);
    if (anyEntry && legendX + width > area.right() - pad) {
      legendX = area.left() + pad;
      top += legendMetrics.height() + gap * 0.5;
    }
    DrawSwatch(painter, series, QRectF(legendX, top, swatch, legendMetrics.height()), scale);
    painter.setPen(kText);
    painter.drawText(QPointF(legendX + swatch + gap, top + legendMetrics.ascent()), name);
    legendX += width + legendMetrics.height() * 1.2;
    anyEntry = true;
  }
  if (anyEntry) top += legendMetrics.height() + gap;
  if (!chart.note.isEmpty()) {
    painter.setPen(kText);
    DrawRichText(painter, QPointF(area.left() + pad, top + legendMetrics.ascent()), chart.note);
    top += legendMetrics.height() + gap;
  }

  bool anyPoint = false;
  bool rightAxis = false;
  for (const ChartSeries& series : chart.series) {
    anyPoint = anyPoint || !series.points.empty();
    rightAxis = rightAxis || series.rightAxis;
  }
  const QRectF rest(area.left(), top, area.width(), area.bottom() - top);
  if (!anyPoint) {
    painter.setFont(axisTitleFont);
    painter.setPen(kAxis);
    painter.drawText(rest, Qt::AlignCenter, chart.emptyText);
    painter.restore();
    return;
  }

  // Vertical axes first: their labels decide the plot's left and right edges.
  const double xTitleHeight = chart.x.title.isEmpty() ? 0 : axisMetrics.height() + gap;
  const double plotTop = top + tickMetrics.height() * 0.5;
  const double plotBottom = area.bottom() - pad - xTitleHeight - tickMetrics.height() - gap;
  const double plotHeight = plotBottom - plotTop;
  const auto verticalNeed = [&](const QString&) { return tickMetrics.height() * 1.8; };
  const auto [yLo, yHi] = DataRange(chart, false, false, chart.y.scale == AxisScale::kLogarithmic);
  const AxisLayout yLayout = LayoutAxis(chart.y, yLo, yHi, plotHeight, true, verticalNeed);
  AxisLayout y2Layout;
  if (rightAxis) {
    const auto [lo, hi] = DataRange(chart, false, true, chart.y2.scale == AxisScale::kLogarithmic);
    y2Layout = LayoutAxis(chart.y2, lo, hi, plotHeight, true, verticalNeed);
  }
  const auto labelWidth = [&](const AxisLayout& layout) {
    double width = 0;
    for (const Tick& tick : layout.ticks) {
      width = std::max(width, RichTextWidth(tickFont, tick.label));
    }
    return width;
  };
  const double tickLength = tickMetrics.height() * 0.3;
  const double plotLeft =
      area.left() + pad + axisMetrics.height() + gap + labelWidth(yLayout) + gap + tickLength;
  const double plotRight =
      rightAxis ? area.right() - pad - axisMetrics.height() - gap - labelWidth(y2Layout) - gap -
                      tickLength
                : area.right() - pad - tickMetrics.horizontalAdvance(QStringLiteral("8888")) / 2;
  const double plotWidth = plotRight - plotLeft;
  if (plotWidth < 20 || plotHeight < 20) {
    painter.restore();
    return;
  }

  const auto horizontalNeed = [&](const QString& label) {
    return RichTextWidth(tickFont, label) + tickMetrics.height() * 1.2;
  };
  const auto [xLo, xHi] = DataRange(chart, true, false, chart.x.scale == AxisScale::kLogarithmic);
  const AxisLayout xLayout =
      LayoutAxis(chart.x, xLo, xHi, plotWidth,
                 chart.x.scale == AxisScale::kLinear || chart.x.scale == AxisScale::kLogarithmic,
                 horizontalNeed);
  const QRectF plot(QPointF(plotLeft, plotTop), QPointF(plotRight, plotBottom));
  const AxisMap xMap{xLayout.lo, xLayout.hi, chart.x.scale == AxisScale::kLogarithmic, plot.left(),
                     plot.right()};
  const AxisMap yMap{yLayout.lo, yLayout.hi, chart.y.scale == AxisScale::kLogarithmic,
                     plot.bottom(), plot.top()};
  const AxisMap y2Map{y2Layout.lo, y2Layout.hi, chart.y2.scale == AxisScale::kLogarithmic,
                      plot.bottom(), plot.top()};

  // Grid, minor lines under major ones.
  painter.setBrush(Qt::NoBrush);
  for (bool major : {false, true}) {
    painter.setPen(QPen(major ? kGrid : kMinorGrid, 1));
    for (const Tick& tick : xLayout.ticks) {
      if (tick.major != major) continue;
      const double at = xMap(tick.value);
      if (at < plot.left() - 0.5 || at > plot.right() + 0.5) continue;
      painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
    }
    for (const Tick& tick : yLayout.ticks) {
      if (tick.major != major) continue;
      const double at = yMap(tick.value);
      if (at < plot.top() - 0.5 || at > plot.bottom() + 0.5) continue;
      painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
    }
  }

  // Series: left-axis ones over right-axis ones, in their order.
  painter.save();
  painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
  for (bool right : {true, false}) {
    for (const ChartSeries& series : chart.series) {
      if (series.rightAxis == right) DrawSeries(painter, series, xMap, right ? y2Map : yMap, scale);
    }
  }
  painter.restore();

  // Frame, ticks and their labels.
  painter.setPen(QPen(kAxis, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plot);
  painter.setFont(tickFont);
  for (const Tick& tick : xLayout.ticks) {
    const double at = xMap(tick.value);
    if (at < plot.left() - 0.5 || at > plot.right() + 0.5) continue;
    painter.setPen(QPen(kAxis, 1));
    painter.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + tickLength));
    if (tick.label.isEmpty()) continue;
    const double width = RichTextWidth(tickFont, tick.label);
    const double left = std::clamp(at - width / 2, area.left() + pad, area.right() - pad - width);
    painter.setPen(kText);
    DrawRichText(painter, QPointF(left, plot.bottom() + tickLength + tickMetrics.ascent()),
                 tick.label);
  }
  const auto verticalTicks = [&](const AxisLayout& layout, const AxisMap& map, bool right) {
    for (const Tick& tick : layout.ticks) {
      const double at = map(tick.value);
      if (at < plot.top() - 0.5 || at > plot.bottom() + 0.5) continue;
      painter.setPen(QPen(kAxis, 1));
      const double edge = right ? plot.right() : plot.left();
      painter.drawLine(QPointF(edge, at), QPointF(edge + (right ? tickLength : -tickLength), at));
      if (tick.label.isEmpty()) continue;
      const double width = RichTextWidth(tickFont, tick.label);
      const double left = right ? edge + tickLength + gap : edge - tickLength - gap - width;
      painter.setPen(kText);
      DrawRichText(painter, QPointF(left, at + (tickMetrics.ascent() - tickMetrics.descent()) / 2),
                   tick.label);
    }
  };
  verticalTicks(yLayout, yMap, false);
  if (rightAxis) verticalTicks(y2Layout, y2Map, true);

  // Axis titles: below, and turned along the value axes.
  painter.setFont(axisTitleFont);
  painter.setPen(kText);
  if (!chart.x.title.isEmpty()) {
    const double width = axisMetrics.horizontalAdvance(chart.x.title);
    painter.drawText(
        QPointF(plot.center().x() - width / 2, area.bottom() - pad - axisMetrics.descent()),
        chart.x.title);
  }
  const auto verticalTitle = [&](const QString& title, double x, double angle) {
    painter.save();
    painter.translate(x, plot.center().y());
    painter.rotate(angle);
    const QString shown = axisMetrics.elidedText(title, Qt::ElideRight, plot.height());
    const double width = axisMetrics.horizontalAdvance(shown);
    painter.drawText(QPointF(-width / 2, 0), shown);
    painter.restore();
  };
  verticalTitle(chart.y.title, area.left() + pad + axisMetrics.ascent(), -90);
  if (rightAxis) verticalTitle(chart.y2.title, area.right() - pad - axisMetrics.ascent(), 90);
  painter.restore();
}
