// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a result file safely, and removing its temporary file when a signal ends the process.
// The only unit that creates or replaces a result file.
//
// The bytes go to ".zark-<random>.tmp" beside the result, created exclusively, and a rename
// puts the finished file in place in one step: a reader of the result path sees the earlier
// file or the new one, never a part. The temporary file is flushed to the disk before the
// rename, so that a crash of the machine cannot leave an empty file in place of an earlier one.
// A result path that is a device or a FIFO cannot be replaced: it is written directly.

#include "result_file.h"

#include "engine_failure.h"
#include "path_identity.h"
#include "system/path_text.h"
#include "system/standard_streams.h"

#include "system/descriptors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace zark {

namespace {

using namespace system;

constexpr std::size_t kBufferSize = 1 << 16;

// The temporary file that a signal handler removes: a fixed buffer and a flag, both safe to
// read in a handler. One result file at a time is covered; that is all a process writes.
std::filesystem::path::value_type g_pendingPath[4096];
std::atomic<bool> g_pending{false};
// Its descriptor: Windows removes no file that is open, so the handler closes it first.
std::atomic<int> g_pendingDescriptor{-1};
static_assert(std::atomic<bool>::is_always_lock_free);

bool CoverBySignals(const std::filesystem::path& temporary) {
  const auto& name = temporary.native();
  if (name.size() >= std::size(g_pendingPath) || g_pending.load()) return false;
  std::copy(name.c_str(), name.c_str() + name.size() + 1, g_pendingPath);
  g_pendingDescriptor.store(-1);
  g_pending.store(true);
  return true;
}

extern "C" void RemoveTemporaryAndExit(int signal) {
  if (g_pending.exchange(false)) {
    const int descriptor = g_pendingDescriptor.exchange(-1);
    if (descriptor >= 0) CloseDescriptor(descriptor);
    RemoveFile(g_pendingPath);
  }
  std::_Exit(128 + signal);
}

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char name[40];
  std::snprintf(name, sizeof name, ".zark-%08x%04x.tmp", random(), counter++ & 0xffffu);
  return target.parent_path() / name;
}

}  // namespace

ResultFile::ResultFile(const std::filesystem::path& path) : m_name(PathText(path)) {
  m_buffer.reserve(kBufferSize);
  // The path as given first, links followed: /dev/stdout leads to a pipe through a link whose
  // target is no path at all.
  FileStatus status;
  const bool exists = StatusOfPath(path, status);
  if (exists && status.type == FileType::kDirectory) Fail("cannot create result file", EISDIR);

  if (exists && status.type != FileType::kRegular) {
    m_target = path;
    m_descriptor = OpenDirectly(path);
    if (m_descriptor < 0 && errno == ENXIO) {
      if (status.type == FileType::kSocket) {
        throw EngineFailure(m_name, 0, "cannot create result file: a socket");
      }
      throw EngineFailure(m_name, 0, "cannot create result file: no process reads from it");
    }
    if (m_descriptor < 0) Fail("cannot create result file", errno);
    return;
  }

  // A regular file, or none yet: replaced through a temporary file beside the file that the
  // path leads to, so that a link stays a link. The path is resolved as the system resolves
  // it: one that leads nowhere fails as creating the file there would.
  PathEnd end = ResolvePath(path);
  if (end.error) {
    throw EngineFailure(m_name, 0, "cannot create result file: " + end.error.message());
  }
  m_target = std::move(end.path);
  // A file that may not be written is not replaced either.
  if (exists && !MayWrite(m_target)) Fail("cannot create result file", errno);
  [[maybe_unused]] const EndingSignalsHeld held;
  for (int attempt = 0; m_descriptor < 0; ++attempt) {
    m_temporary = TemporaryPathBeside(m_target);
    // Made known to the handler before it exists, so that no thread's signal can find it
    // unknown; the name is random, and a name taken already is given up at once.
    m_covered = CoverBySignals(m_temporary);
    m_descriptor = CreateExclusively(m_temporary);
    if (m_descriptor < 0) {
      const int error = errno;
      if (m_covered) g_pending.store(false);
      m_covered = false;
      if (error != EEXIST || attempt == 100) {
        m_temporary.clear();
        Fail("cannot create result file", error);
      }
    }
  }
  if (m_covered) g_pendingDescriptor.store(m_descriptor);
  if (exists) KeepMode(m_descriptor, status.mode);
}

ResultFile::ResultFile(StandardOutput) : m_name("standard output"), m_descriptor(1) {
  if (StandardStreamWasClosed(1)) {
    m_descriptor = -1;
    throw EngineFailure(m_name, 0, "cannot write result file: standard output is closed");
  }
  WriteBytesAsTheyAre(m_descriptor);
  m_buffer.reserve(kBufferSize);
}

ResultFile::~ResultFile() {
  Close();
  if (!m_temporary.empty()) {
    RemoveFile(m_temporary.c_str());
    if (m_covered) g_pending.store(false);
  }
}

void ResultFile::Write(std::string_view bytes) {
  m_buffer.append(bytes);
  if (m_buffer.size() >= kBufferSize) Flush();
}

void ResultFile::Commit() {
  Flush();
  if (!m_temporary.empty() && SyncToDisk(m_descriptor) != 0) {
    Fail("cannot write result file", errno);
  }
  const int descriptor = m_descriptor;
  m_descriptor = -1;
  if (descriptor > 2 && CloseDescriptor(descriptor) != 0) {
    Fail("cannot write result file", errno);
  }
  if (m_temporary.empty()) return;

  std::error_code error;
  std::filesystem::rename(m_temporary, m_target, error);
  if (error) {
    throw EngineFailure(m_name, 0, "cannot write result file: " + error.message());
  }
  if (m_covered) g_pending.store(false);
  m_temporary.clear();
}

void ResultFile::Flush() {
  std::size_t done = 0;
  while (done < m_buffer.size()) {
    const long wrote = WriteSome(m_descriptor, m_buffer.data() + done, m_buffer.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) Fail("cannot write result file", wrote < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(wrote);
  }
  m_buffer.clear();
}

void ResultFile::Close() {
  // Standard output stays open for whatever the process writes after.
  if (m_descriptor > 2) CloseDescriptor(m_descriptor);
  m_descriptor = -1;
}

void ResultFile::Fail(const std::string& what, int error) {
  throw EngineFailure(m_name, 0, what + ": " + std::strerror(error));
}

bool IsTemporaryResultName(std::string_view name) {
  constexpr std::string_view kStart = ".zark-";
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() != kStart.size() + 12 + kEnd.size()) return false;
  if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return false;
  const std::string_view hex = name.substr(kStart.size(), 12);
  return hex.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void RemoveTemporaryResultOnSignals() {
  OnEndingSignals(RemoveTemporaryAndExit);
}

}  // namespace zark
