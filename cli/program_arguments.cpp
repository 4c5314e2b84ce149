// SPDX-License-Identifier: GPL-3.0-or-later
// The command line in UTF-8.

#include "program_arguments.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace zark {

ProgramArguments::ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      // A length of -1 makes the size include the terminating null, so L"ab" gives 3 and a
      // 2-character string. A size of 0 (failure) or 1 (empty argument) gives "".
      std::string text(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
      if (size > 1) {
        // Writes `size` bytes, with the last byte landing on the string's own terminator.
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
      }
      m_texts.push_back(std::move(text));
    }
    LocalFree(wide);
  }
#endif
  // Taken where there is no Windows command line or CommandLineToArgvW failed.
  if (m_texts.empty()) m_texts.assign(argv, argv + argc);
  // Pointers are taken only once m_texts is complete, since adding strings could move their
  // buffers.
  for (auto& text : m_texts) m_pointers.push_back(text.data());
  m_pointers.push_back(nullptr);
}

}  // namespace zark
