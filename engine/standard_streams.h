#pragma once

namespace zark {

/// Puts the null device on standard input, output or error where one is closed at start, so
/// that no file opened later takes its number and receives what is meant for that stream.
void ProtectStandardStreams();

}  // namespace zark
