// SPDX-License-Identifier: GPL-3.0-or-later
// The system's calls on files by descriptor, on Windows (the C runtime's descriptors, paths in
// UTF-16). Windows has no FIFOs to wait for, no permission bits to keep and no signal masks.

#include "descriptors.h"

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace zark::system {

namespace {

void Fill(const struct _stat64& from, FileStatus& status) {
  const auto type = from.st_mode & S_IFMT;
  status.type = type == S_IFREG   ? FileType::kRegular
                : type == S_IFDIR ? FileType::kDirectory
                                  : FileType::kOther;
  status.size = static_cast<std::uint64_t>(from.st_size);
  status.mode = static_cast<unsigned>(from.st_mode & 07777);
}

/// Calls move at most 1 GiB at a time: the runtime counts bytes in an unsigned int.
unsigned Chunk(std::size_t size) {
  return static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
}

}  // namespace

int OpenForReading(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}

int OpenDirectly(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_BINARY);
}

int CreateExclusively(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool StatusOf(int descriptor, FileStatus& status) {
  struct _stat64 from {};
  if (_fstat64(descriptor, &from) != 0) return false;
  Fill(from, status);
  return true;
}

bool StatusOfPath(const std::filesystem::path& path, FileStatus& status) {
  struct _stat64 from {};
  if (_wstat64(path.c_str(), &from) != 0) return false;
  Fill(from, status);
  return true;
}

bool MayWrite(const std::filesystem::path& path) {
  return _waccess(path.c_str(), 2) == 0;
}

long ReadSome(int descriptor, char* into, std::size_t size) {
  return _read(descriptor, into, Chunk(size));
}

bool SeekToStart(int descriptor) {
  return _lseeki64(descriptor, 0, SEEK_SET) == 0;
}

long WriteSome(int descriptor, const char* bytes, std::size_t size) {
  return _write(descriptor, bytes, Chunk(size));
}

void WriteBytesAsTheyAre(int descriptor) {
  _setmode(descriptor, _O_BINARY);
}

void KeepMode(int, unsigned) {}

int SyncToDisk(int descriptor) {
  return _commit(descriptor);
}

int CloseDescriptor(int descriptor) {
  return _close(descriptor);
}

int RemoveFile(const std::filesystem::path::value_type* path) {
  return _wunlink(path);
}

void OnEndingSignals(void (*handler)(int)) {
  for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, handler);
}

EndingSignalsHeld::EndingSignalsHeld() : m_previous{} {}

EndingSignalsHeld::~EndingSignalsHeld() = default;

}  // namespace zark::system
