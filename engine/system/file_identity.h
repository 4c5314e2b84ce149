// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zark {

/// What tells one file from every other while both exist: the volume and the file's number on
/// it, as the system gives them. Hard links to one file share it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

/// The identity of the file that `path` leads to, links followed; none when nothing is there
/// or it cannot be asked.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace zark
