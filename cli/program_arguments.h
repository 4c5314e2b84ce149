// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace zark {

/// The program's arguments as UTF-8 texts, argv[0] first. On Windows they are taken from the
/// UTF-16 command line, since `argv` there holds them in the ANSI code page, which loses every
/// character outside it; elsewhere they are `argv` as it is.
class ProgramArguments {
public:
  ProgramArguments(int argc, char** argv);
  int argc() const { return static_cast<int>(m_pointers.size()) - 1; }
  char** argv() { return m_pointers.data(); }

private:
  std::vector<std::string> m_texts;
  std::vector<char*> m_pointers;  ///< into m_texts, ended by a null pointer
};

}  // namespace zark
