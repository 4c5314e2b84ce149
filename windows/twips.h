// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>

/// Window layouts are given in twips, 1440 to the inch; the screen's logical DPI turns them
/// into pixels.
inline int Twips(double twips) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return qRound(twips * dpi / 1440.0);
}

inline QRect TwipsRect(double left, double top, double width, double height) {
  return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

inline QSize TwipsSize(double width, double height) {
  return QSize(Twips(width), Twips(height));
}
