// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's border is the etched box of a sunken QFrame (a dark line with a light one inside
// and below it), drawn by qDrawShadeRect and so the same under every style. Its top line runs at
// half the caption's height; the caption starts a small indent from the left and the line is
// left open behind it, with a little room on either side.

#include "frame.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyle>

namespace {

/// The caption's distance from the frame's left edge, and the room left open on either side.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionRoom = 2;

}  // namespace

Frame::Frame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

int Frame::borderTop() const {
  return title().isEmpty() ? 0 : fontMetrics().height() / 2;
}

QRect Frame::captionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int width = metrics.horizontalAdvance(title()) + 2 * kCaptionRoom;
  return QRect(kCaptionIndent - kCaptionRoom, 0, width, metrics.height());
}

void Frame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect caption = captionRect();

  painter.save();
  painter.setClipRegion(QRegion(rect()) - QRegion(caption));
  qDrawShadeRect(&painter, rect().adjusted(0, borderTop(), 0, 0), palette(), true, 1, 0);
  painter.restore();

  if (!caption.isEmpty()) {
    style()->drawItemText(&painter, caption.adjusted(kCaptionRoom, 0, -kCaptionRoom, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
  }
}
