// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

/// The windows' font: "MS Sans Serif" at 7.8 points, or the nearest sans-serif font where it
/// is not installed.
inline QFont RegularFont() {
  QFont::insertSubstitutions("MS Sans Serif",
                             {"Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(7.8);
  font.setBold(false);  // set explicitly, so that no control inherits a bold caption font
  return font;
}

inline QFont BoldFont() {
  QFont font = RegularFont();
  font.setBold(true);
  return font;
}
