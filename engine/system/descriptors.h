// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's calls on files by descriptor, the same on every system: reading input files
// (file_access.cpp) and writing result files (result_file.cpp) go through them. Failures return
// -1 (or false) with errno set, as the C library's calls do.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace zark::system {

enum class FileType { kRegular, kDirectory, kSocket, kOther };

/// What the system tells of a file.
struct FileStatus {
  FileType type = FileType::kOther;
  std::uint64_t size = 0;
  unsigned mode = 0;  ///< permission bits
};

/// Opens a file for reading, without waiting for a FIFO's writer.
int OpenForReading(const std::filesystem::path& path);
/// Opens an existing file for writing where it is (a device or a FIFO), failing with ENXIO
/// at once when no process reads from a FIFO; writes then wait as usual.
int OpenDirectly(const std::filesystem::path& path);
/// Creates a new file for writing; fails with EEXIST when the name is taken.
int CreateExclusively(const std::filesystem::path& path);

/// The status of an open file, or of the file a path leads to (links followed).
bool StatusOf(int descriptor, FileStatus& status);
bool StatusOfPath(const std::filesystem::path& path, FileStatus& status);
/// Whether this process may write the file at `path`.
bool MayWrite(const std::filesystem::path& path);

long ReadSome(int descriptor, char* into, std::size_t size);
/// Puts an open file's position back at its start.
bool SeekToStart(int descriptor);
long WriteSome(int descriptor, const char* bytes, std::size_t size);
/// Bytes written go out as they are (no line ends changed).
void WriteBytesAsTheyAre(int descriptor);
/// Gives a new file the permission bits of the file it replaces.
void KeepMode(int descriptor, unsigned mode);
int SyncToDisk(int descriptor);
int CloseDescriptor(int descriptor);
/// Removes a file by name; safe to call in a signal handler.
int RemoveFile(const std::filesystem::path::value_type* path);

/// Has `handler` called when a signal ends the process (those that whoever started it did not
/// set to be ignored).
void OnEndingSignals(void (*handler)(int));

/// Holds back the ending signals on this thread while it lives.
class EndingSignalsHeld {
public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
  alignas(8) unsigned char m_previous[128];  ///< the signal mask before, where there is one
};

}  // namespace zark::system
