// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart.h"

#include <QWidget>

/// A widget that shows one chart, drawn as the pictures draw it, at the widget's font size.
class ChartView : public QWidget {
  Q_OBJECT
public:
  explicit ChartView(Chart chart, QWidget* parent = nullptr);

  const Chart& chart() const { return m_chart; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Chart m_chart;
};
