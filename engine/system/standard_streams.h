// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zark {

/// Puts the null device on standard input, output or error where one is closed at start, so
/// that no file opened later takes its number and receives what is meant for that stream.
void ProtectStandardStreams();

/// Whether ProtectStandardStreams found standard output (1) or another of the three closed:
/// a result meant for it would go nowhere.
bool StandardStreamWasClosed(int descriptor);

}  // namespace zark
