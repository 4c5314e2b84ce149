// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QFont;
class QPainter;
class QRectF;

/// How an axis maps values to positions and labels its ticks.
enum class AxisScale {
  kLinear,
  kLogarithmic,  ///< decades; values at or below zero are not drawn
  kDate,         ///< days since 1970-01-01, labelled by year (or by month for short spans)
  kYear,         ///< whole years, labelled as such
};

struct ChartAxis {
  QString title{};  ///< with its unit
  AxisScale scale = AxisScale::kLinear;
  std::optional<double> min{};  ///< fixed limits; without them the data decide
  std::optional<double> max{};
  bool fromZero = false;  ///< a linear axis that starts at zero whatever the data
};

/// One series of a chart, with its legend entry.
struct ChartSeries {
  enum class Kind { kLine, kPoints, kBars };
  QString name{};
  QColor color{};
  Kind kind = Kind::kLine;
  bool rightAxis = false;  ///< on the chart's second value axis
  double width = 1.5;      ///< line width or point diameter, in pixels of the chart's base size
  double barWidth = 0.8;   ///< bars: width and offset from their x, in x units
  double barOffset = 0;
  std::vector<QPointF> points{};  ///< a line breaks at a point whose y is NaN
};

/// A chart: title, legend, an optional note line (`^{...}` raises its text), axes and series.
struct Chart {
  QString title;
  QString note;
  QString emptyText;  ///< shown in place of the plot when no series has a point
  ChartAxis x;
  ChartAxis y;
  ChartAxis y2;  ///< used when a series is on the right axis
  std::vector<ChartSeries> series;
};

/// Sizes of the text and lines of a chart: `basePixels` is the height of tick labels.
struct ChartStyle {
  double basePixels = 13;
  QString fontFamily = "DejaVu Sans";
};

/// Draws `chart` into `area`: title, legend and note rows on top, then the plot with its axes.
/// Text never overlaps: tick steps are chosen by the space their labels need.
void DrawChart(QPainter& painter, const QRectF& area, const Chart& chart, const ChartStyle& style);

/// Draws one line of text in which `^{...}` is set as a superscript; `anchor` is the left end
/// of its baseline. Gives its width.
double DrawRichText(QPainter& painter, QPointF anchor, const QString& text);

/// The width that DrawRichText needs for `text` with the painter's font.
double RichTextWidth(const QFont& font, const QString& text);

/// A number with `digits` significant digits, in plain decimals from 0.001 to below 10^5 and
/// as a·10^{e} outside.
QString SignificantText(double value, int digits);
