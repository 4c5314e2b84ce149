// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>

class QPainter;

namespace zark {
struct StationPictures;
}

inline constexpr std::size_t kStationCharts = 5;

/// The charts of a station, in reading order: the daily hydrograph (Q, and C on a second
/// axis), the flow-duration curve, the sediment rating curve, completeness by year and the
/// annual load (observed and filled, complete years marked).
std::array<Chart, kStationCharts> StationCharts(const zark::StationPictures& pictures);

/// Where each chart of StationCharts lies in `area`: the hydrograph across two of three columns
/// in the upper row, the others one column each.
std::array<QRectF, kStationCharts> StationChartCells(const QRectF& area);

/// The station's name as text: its bytes as UTF-8, or read as Windows-1252; without the blanks
/// around it.
QString StationName(const zark::StationPictures& pictures);

/// The station's identifier as text, as StationName gives the name.
QString StationIdentifier(const zark::StationPictures& pictures);

/// The line under the name: identifier, area, position, period and file name.
QString StationDescription(const zark::StationPictures& pictures, const QString& fileName);

/// Draws the whole picture into `area`: name and description on top, the charts below in two
/// rows. `basePixels` is the height of the charts' tick labels.
void DrawStationPicture(QPainter& painter, const QRectF& area,
                        const zark::StationPictures& pictures, const QString& fileName,
                        double basePixels);

enum class PictureFormat { kPng, kSvg };

/// A picture as the bytes of its file, or why it could not be drawn.
struct RenderedPicture {
  QByteArray bytes;
  QString failure;  ///< empty when the bytes are the picture
};

/// The picture of a station as the bytes of a PNG or SVG file of `size` pixels, its text sized
/// for that size. Needs a QGuiApplication; may run on any thread. Fails when the memory for the
/// picture cannot be had, and for SVG where the build has none (CanWriteSvg); every text of the
/// file is escaped in SVG and shown without control characters.
RenderedPicture RenderStationPicture(const zark::StationPictures& pictures, const QString& fileName,
                                     QSize size, PictureFormat format);
