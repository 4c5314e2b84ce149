// SPDX-License-Identifier: GPL-3.0-or-later
// Builds without Qt Svg: no SVG pictures, PNG only.

#include "svg_picture.h"

bool CanWriteSvg() {
  return false;
}

bool WriteSvgPicture(QIODevice&, const QSize&, const QRectF&, const QString&, const QString&,
                     const std::function<void(QPainter&)>&) {
  return false;
}
