// SPDX-License-Identifier: GPL-3.0-or-later
// SVG pictures through Qt Svg's generator, in builds that have Qt Svg.

#include "svg_picture.h"

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QSvgGenerator>

bool CanWriteSvg() {
  return true;
}

bool WriteSvgPicture(QIODevice& device, const QSize& size, const QRectF& viewBox,
                     const QString& title, const QString& description,
                     const std::function<void(QPainter&)>& draw) {
  QSvgGenerator svg;
  svg.setOutputDevice(&device);
  svg.setSize(size);
  svg.setViewBox(viewBox);
  // The generator writes title and description as they stand; the text drawn it escapes.
  svg.setTitle(title.toHtmlEscaped());
  svg.setDescription(description.toHtmlEscaped());
  QPainter painter(&svg);
  draw(painter);
  painter.end();
  return true;
}
