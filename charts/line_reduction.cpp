// SPDX-License-Identifier: GPL-3.0-or-later
// The reduction of a long line to a few points a column (see line_reduction.h).

#include "line_reduction.h"

#include <algorithm>
#include <cmath>

void LineReduction::Add(QPointF point) {
  // Column index is the floor of (x − origin) / width: with origin −0.5 and width 2, x = 3 gives
  // floor(1.75) = 1. An infinite x keeps the current column, and the clamp keeps the cast inside
  // std::int64_t.
  const double at = std::floor((point.x() - m_origin) / m_width);
  const std::int64_t column =
      std::isfinite(at) ? static_cast<std::int64_t>(std::clamp(at, -9e18, 9e18)) : m_column;
  if (column != m_column) {
    Finish();
    m_column = column;
  }
  // A NaN y is a break, not a point: it is not counted, and if the column holds no point yet the
  // break lies before the column.
  if (std::isnan(point.y())) {
    m_endsBroken = true;
    if (m_count == 0) m_brokenBefore = true;
    return;
  }
  m_endsBroken = false;
  if (m_count == 0) {
    m_first = m_least = m_greatest = point;
    m_leastFirst = true;
  } else if (point.y() < m_least.y()) {
    m_least = point;
    m_leastFirst = false;
  } else if (point.y() > m_greatest.y()) {
    m_greatest = point;
    m_leastFirst = true;
  }
  m_last = point;
  ++m_count;
}

void LineReduction::Finish() {
  if (m_count == 0) {
    m_brokenBefore = m_brokenBefore || m_endsBroken;
    m_endsBroken = false;
    return;
  }
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const auto put = [&](QPointF point) {
    // Skips a point equal to the last one written, as when the first point of a column is also its
    // least.
    if (m_into.empty() || m_into.back() != point) m_into.push_back(point);
  };
  // A NaN point at the column's first x breaks the drawn line before this column, unless the
  // output is empty or already ends in a break.
  if (m_brokenBefore && !m_into.empty() && !std::isnan(m_into.back().y())) {
    m_into.emplace_back(m_first.x(), kNaN);
  }
  put(m_first);
  put(m_leastFirst ? m_least : m_greatest);
  put(m_leastFirst ? m_greatest : m_least);
  put(m_last);
  // A break at the end of this column becomes the break before the next one.
  m_brokenBefore = m_endsBroken;
  m_count = 0;
  m_endsBroken = false;
}
