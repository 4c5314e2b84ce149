// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_view.h"

#include <QFontInfo>
#include <QPainter>

#include <algorithm>

ChartView::ChartView(Chart chart, QWidget* parent) : QWidget(parent), m_chart(std::move(chart)) {
  setMinimumSize(380, 280);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ChartStyle style;
  // The chart's base size follows the widget's font but never drops below 11 pixels, so a small
  // font still leaves the chart readable.
  style.basePixels = std::max(11, QFontInfo(font()).pixelSize());
  DrawChart(painter, rect(), m_chart, style);
}
