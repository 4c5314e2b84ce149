// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>

#include <cstdint>
#include <limits>
#include <vector>

/// Keeps of a line what columns of a given width can show, as plotting libraries do for long
/// time series: of the points that fall in one column, the first, the least, the greatest and
/// the last, in the order they came. Peaks and troughs stay; the line looks the same when a
/// column is no wider than a pixel. A point whose y is NaN breaks the line: a column that
/// holds a break is drawn unbroken within itself, and broken after it when the break is its
/// last point, so a gap shows as soon as it is wider than a column.
class LineReduction {
public:
  /// Points go to `into`; column k covers x from origin + k·width to origin + (k + 1)·width.
  LineReduction(std::vector<QPointF>& into, double origin, double width)
      : m_into(into), m_origin(origin), m_width(width > 0 ? width : 1) {}
  ~LineReduction() { Finish(); }
  LineReduction(const LineReduction&) = delete;
  LineReduction& operator=(const LineReduction&) = delete;

  /// Adds the next point; x never decreases from one point to the next.
  void Add(QPointF point);
  /// Writes the last column; called by the destructor too.
  void Finish();

private:
  std::vector<QPointF>& m_into;
  double m_origin;
  double m_width;
  std::int64_t m_column = std::numeric_limits<std::int64_t>::min();
  int m_count = 0;  ///< points of the column so far, breaks not counted
  QPointF m_first, m_least, m_greatest, m_last;
  bool m_leastFirst = true;  ///< the least came before the greatest
  bool m_endsBroken = false;
  bool m_brokenBefore = true;  ///< the line is broken where the column starts
};
