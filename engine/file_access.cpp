// SPDX-License-Identifier: GPL-3.0-or-later
// Reading input files, and telling where a path leads. The only unit that opens an input file.
//
// A file is opened first and the opened descriptor is checked afterwards: a name checked
// first and opened later could meanwhile lead to something else. The open never blocks, so a
// FIFO put in a station file's place is refused at once instead of waiting for a writer.

#include "file_access.h"

#include "engine_failure.h"
#include "system/path_text.h"

#include "system/descriptors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace zark {

namespace {

using system::CloseDescriptor;
using system::FileStatus;
using system::FileType;
using system::OpenForReading;
using system::ReadSome;
using system::SeekToStart;
using system::StatusOf;

/// An open input file, closed on every way out.
class InputFile {
public:
  explicit InputFile(const std::filesystem::path& path) : m_descriptor(OpenForReading(path)) {}
  ~InputFile() {
    if (m_descriptor >= 0) CloseDescriptor(m_descriptor);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return m_descriptor >= 0; }
  int descriptor() const { return m_descriptor; }

  /// Reads until `size` bytes are in or the end of the file; -1 on an error (errno tells).
  long ReadFull(char* into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      const long got = ReadSome(m_descriptor, into + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
  }

  /// Hands the open descriptor over: it is no longer closed here.
  int Release() { return std::exchange(m_descriptor, -1); }

private:
  int m_descriptor;
};

/// The status of an input file just opened, when it is a regular file; fails as
/// ReadRegularFile does otherwise.
FileStatus CheckOpenedFile(const std::filesystem::path& path, const InputFile& file) {
  const auto fail = [&](const std::string& reason) {
    throw EngineFailure(PathText(path), 0, reason);
  };
  if (!file.IsOpen()) {
    const int error = errno;
    // Windows refuses to open a directory at all.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) fail("is a directory");
    fail(std::string("cannot open: ") + std::strerror(error));
  }
  FileStatus status;
  if (!StatusOf(file.descriptor(), status)) {
    fail(std::string("cannot open: ") + std::strerror(errno));
  }
  if (status.type == FileType::kDirectory) fail("is a directory");
  if (status.type != FileType::kRegular) fail("not a regular file");
  return status;
}

}  // namespace

FileInPieces::FileInPieces(const std::filesystem::path& path) : m_name(PathText(path)) {
  InputFile file(path);
  CheckOpenedFile(path, file);
  m_descriptor = file.Release();
}

FileInPieces::~FileInPieces() {
  if (m_descriptor >= 0) CloseDescriptor(m_descriptor);
}

std::size_t FileInPieces::Read(char* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long got = ReadSome(m_descriptor, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      throw EngineFailure(m_name, 0, std::string("cannot read: ") + std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void FileInPieces::Rewind() {
  if (!SeekToStart(m_descriptor)) {
    throw EngineFailure(m_name, 0, std::string("cannot read: ") + std::strerror(errno));
  }
}

FileBytes ReadRegularFile(const std::filesystem::path& path) {
  const auto fail = [&](const std::string& reason) {
    throw EngineFailure(PathText(path), 0, reason);
  };
  const InputFile file(path);
  const FileStatus status = CheckOpenedFile(path, file);

  // One read into a buffer of the file's size and a byte more, which tells that the end was
  // reached; a file that grows meanwhile gets a bigger buffer.
  std::size_t capacity = static_cast<std::size_t>(status.size) + 1;
  FileBytes bytes;
  bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
  for (;;) {
    const long got = file.ReadFull(bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got < 0) fail(std::string("cannot read: ") + std::strerror(errno));
    bytes.size += static_cast<std::size_t>(got);
    if (bytes.size < capacity) break;
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
    std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
    bytes.data = std::move(bigger);
    capacity *= 2;
  }
  return bytes;
}

std::string ReadFileStart(const std::filesystem::path& path, std::size_t limit) {
  const InputFile file(path);
  FileStatus status;
  if (!file.IsOpen() || !StatusOf(file.descriptor(), status) || status.type != FileType::kRegular) {
    return {};
  }
  std::string start(limit, '\0');
  const long got = file.ReadFull(start.data(), limit);
  start.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return start;
}

}  // namespace zark
