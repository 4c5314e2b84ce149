// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_identity.h"

#include <sys/stat.h>

namespace zark {

// Device and inode number from stat, which follows symbolic links. Two paths whose pairs are equal
// lead to the same file.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace zark
