// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

/// The grey 56 x 210 banner of the main window: the short title "ZARK" in embossed letters,
/// running from bottom to top.
QImage DrawBanner();
