// SPDX-License-Identifier: GPL-3.0-or-later
// The system's calls on files by descriptor, on POSIX systems.

#include "descriptors.h"

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zark::system {

namespace {

// Reads the type from the S_IFMT bits, so a file type this program has no name for becomes kOther.
// The mask 07777 keeps the setuid, setgid and sticky bits along with the nine permission bits.
void Fill(const struct stat& from, FileStatus& status) {
  const auto type = from.st_mode & S_IFMT;
  status.type = type == S_IFREG    ? FileType::kRegular
                : type == S_IFDIR  ? FileType::kDirectory
                : type == S_IFSOCK ? FileType::kSocket
                                   : FileType::kOther;
  status.size = static_cast<std::uint64_t>(from.st_size);
  status.mode = static_cast<unsigned>(from.st_mode & 07777);
}

// OnEndingSignals installs its handler for these signals and EndingSignalsHeld blocks them.
// Because both use this one list, a signal held back is one whose handler runs once the hold ends.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// EndingSignalsHeld copies a sigset_t into its 128-byte m_previous with memcpy, so the type has to
// fit.
static_assert(sizeof(sigset_t) <= 128);

}  // namespace

int OpenForReading(const std::filesystem::path& path) {
  // With O_NONBLOCK, opening a FIFO that has no writer returns at once. The flag stays set on the
  // returned descriptor. O_NOCTTY keeps a terminal device from becoming the controlling terminal.
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int OpenDirectly(const std::filesystem::path& path) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // With O_NONBLOCK, a write-only open of a FIFO that no process reads fails at once with ENXIO.
  // Clearing the flag afterwards makes later writes block as usual.
  if (descriptor >= 0) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

int CreateExclusively(const std::filesystem::path& path) {
  // The 0666 request is reduced by the process umask.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
}

bool StatusOf(int descriptor, FileStatus& status) {
  struct stat from {};
  if (fstat(descriptor, &from) != 0) return false;
  Fill(from, status);
  return true;
}

bool StatusOfPath(const std::filesystem::path& path, FileStatus& status) {
  struct stat from {};
  if (stat(path.c_str(), &from) != 0) return false;
  Fill(from, status);
  return true;
}

bool MayWrite(const std::filesystem::path& path) {
  return access(path.c_str(), W_OK) == 0;
}

long ReadSome(int descriptor, char* into, std::size_t size) {
  return read(descriptor, into, size);
}

bool SeekToStart(int descriptor) {
  // lseek returns the new offset, so success means exactly 0.
  return lseek(descriptor, 0, SEEK_SET) == 0;
}

long WriteSome(int descriptor, const char* bytes, std::size_t size) {
  return write(descriptor, bytes, size);
}

// POSIX writes never translate line ends, so there is nothing to switch.
void WriteBytesAsTheyAre(int) {}

void KeepMode(int descriptor, unsigned mode) {
  fchmod(descriptor, static_cast<mode_t>(mode & 07777));
}

int SyncToDisk(int descriptor) {
  return fsync(descriptor);
}

int CloseDescriptor(int descriptor) {
  return close(descriptor);
}

int RemoveFile(const std::filesystem::path::value_type* path) {
  // unlink is async-signal-safe, and it takes a raw path so that nothing is allocated inside a
  // handler.
  return unlink(path);
}

void OnEndingSignals(void (*handler)(int)) {
  for (const int signal : kEndingSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    // sigaction with a null new action only reads the current one.
    if (action.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // An empty mask and no flags: no other signal is blocked while the handler runs, and without
    // SA_RESTART an interrupted call fails with EINTR.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
  }
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : kEndingSignals) sigaddset(&ending, signal);
  sigset_t previous;
  // pthread_sigmask changes only the calling thread's mask.
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
  std::memcpy(m_previous, &previous, sizeof previous);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigset_t previous;
  std::memcpy(&previous, m_previous, sizeof previous);
  // Restores the exact earlier mask instead of unblocking the signals, so nested holds stay
  // blocked until the outermost one ends. Signals that arrived in between are delivered here.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace zark::system
