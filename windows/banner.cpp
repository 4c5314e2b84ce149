// SPDX-License-Identifier: GPL-3.0-or-later
#include "banner.h"

#include <QFont>
#include <QPainter>

QImage DrawBanner() {
  constexpr int kWidth = 56;
  constexpr int kHeight = 210;
  const QColor grey(192, 192, 192);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(grey);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Turn the canvas so that text runs from the bottom edge to the top.
  painter.translate(0, kHeight);
  painter.rotate(-90);
  const QRect area(0, 0, kHeight, kWidth);

  QFont font("Serif");
  font.setStyleHint(QFont::Serif);
  font.setBold(true);
  font.setPixelSize(40);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
  painter.setFont(font);

  // Embossed: a light edge up and left, a dark edge down and right, the face in the grey.
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(area.translated(-1, -1), Qt::AlignCenter, "ZARK");
  painter.setPen(QColor(96, 96, 96));
  painter.drawText(area.translated(1, 1), Qt::AlignCenter, "ZARK");
  painter.setPen(grey);
  painter.drawText(area, Qt::AlignCenter, "ZARK");
  return image;
}
