// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

/// A frame as the windows draw it: an etched border whose top line runs through the middle of
/// the caption, the caption set into the line near the left. Children are placed from the
/// frame's top-left corner and sit below the line from a caption's height down. Not checkable.
class Frame : public QGroupBox {
  Q_OBJECT
public:
  explicit Frame(const QString& caption, QWidget* parent = nullptr);

  /// The row of the top border line, in the frame's coordinates.
  int borderTop() const;
  /// Where the caption is drawn, the line left open around it, in the frame's coordinates.
  QRect captionRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
};
