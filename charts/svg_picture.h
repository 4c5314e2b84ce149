// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QIODevice;
class QPainter;
class QRectF;
class QSize;
class QString;

/// Whether this build writes SVG pictures: only where Qt Svg was found (the static Qt of the
/// Windows build has none).
bool CanWriteSvg();

/// Writes to `device` an SVG picture of `size` pixels showing `viewBox`, with a title and a
/// description, drawn by `draw`. False, and nothing written, where this build has no SVG.
bool WriteSvgPicture(QIODevice& device, const QSize& size, const QRectF& viewBox,
                     const QString& title, const QString& description,
                     const std::function<void(QPainter&)>& draw);
