// SPDX-License-Identifier: GPL-3.0-or-later
// Where a path leads: resolved as the system resolves it, and told apart however it is spelled.

#include "path_identity.h"

#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zark {
namespace {

// Each test starts from a directory that holds sub/deep and a.txt; Write takes a name relative to
// dir.
class PathIdentity : public testing::TempDirTest {
protected:
  void SetUp() override {
    // The base SetUp runs first so that dir exists before anything is made inside it.
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir / "sub" / "deep");
    Write("a.txt", "a");
  }
};

#ifndef _WIN32
// Each spelling is resolved, then created by the system itself: the two must agree on whether
// a file can be made there and on which file it is.
TEST_F(PathIdentity, ResolvesEverySpellingAsTheSystemDoes) {
  std::filesystem::create_symlink(dir / "a.txt", dir / "link");
  // The relative target is read from dir, and nox does not exist, so the system fails on that
  // missing component even though ".." would cancel it.
  std::filesystem::create_symlink("nox/../a.txt", dir / "dangling");
  // Read from sub, this leads to dir/new.sed, which does not exist: the link dangles, yet a file
  // can be created through it.
  std::filesystem::create_symlink("../new.sed", dir / "sub" / "up");
  std::filesystem::create_symlink("loop", dir / "loop");
  // deeplink/.. is sub and not dir, because ".." applies after the link has been followed.
  std::filesystem::create_symlink("sub/deep", dir / "deeplink");
  // ".." after a regular file fails, because a file cannot serve as a directory.
  std::filesystem::create_symlink("a.txt/..", dir / "throughfile");
  struct Case {
    const char* spelling;
    const char* leadsTo;  ///< relative to the test directory; null: nowhere
  };
  // A null leadsTo means both calls must fail: ResolvePath gives an error and open with O_CREAT
  // gives no descriptor.
  const Case cases[] = {
      {"a.txt", "a.txt"},
      {"./sub/../a.txt", "a.txt"},
      {"sub//deep/../../a.txt", "a.txt"},
      {"x/../a.txt", nullptr},
      {"a.txt/../a.txt", nullptr},
      {"a.txt/", nullptr},
      {"link", "a.txt"},
      {"dangling", nullptr},
      {"sub/up", "new.sed"},
      {"loop", nullptr},
      {"deeplink/../a.txt", "sub/a.txt"},
      {"deeplink/../../a.txt", "a.txt"},
      {"throughfile", nullptr},
      {"new.sed", "new.sed"},
      {"new/", nullptr},
      {"sub/deep/new.sed", "sub/deep/new.sed"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path spelling = dir / c.spelling;
    const PathEnd end = ResolvePath(spelling);
    // This is taken before open can create the file, so that only files made by this loop are
    // removed again.
    const bool existed = !end.error && end.exists;
    const int descriptor = ::open(spelling.c_str(), O_WRONLY | O_CREAT, 0644);
    if (c.leadsTo == nullptr) {
      EXPECT_TRUE(end.error) << c.spelling << " leads to " << end.path;
      EXPECT_LT(descriptor, 0) << c.spelling;
      EXPECT_TRUE(end.path.empty());
      if (descriptor >= 0) ::close(descriptor);
      continue;
    }
    EXPECT_FALSE(end.error) << c.spelling << ": " << end.error.message();
    // dir itself may pass through symbolic links, so the expected path is built on its canonical
    // form.
    EXPECT_EQ(end.path, std::filesystem::canonical(dir) / c.leadsTo) << c.spelling;
    ASSERT_GE(descriptor, 0) << c.spelling;
    // fstat on the open descriptor gives the device and inode of the file the system actually
    // reached.
    struct stat opened {};
    ::fstat(descriptor, &opened);
    ::close(descriptor);
    const auto identity = IdentityOf(end.path);
    ASSERT_TRUE(identity) << c.spelling;
    EXPECT_EQ(*identity, (FileIdentity{static_cast<std::uint64_t>(opened.st_dev),
                                       static_cast<std::uint64_t>(opened.st_ino)}))
        << c.spelling;
    // Removing the file again matters: sub/up and new.sed lead to the same file, and each must
    // find it absent.
    if (!existed) std::filesystem::remove(end.path);
  }
  // A failure's code is that of the first component that stops the walk.
  EXPECT_EQ(ResolvePath(dir / "x" / ".." / "a.txt").error,
            std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(ResolvePath(dir / "a.txt" / ".." / "a.txt").error,
            std::make_error_code(std::errc::not_a_directory));
  EXPECT_EQ(ResolvePath(dir / "loop").error,
            std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

TEST_F(PathIdentity, EverySpellingOfOneFile) {
  Write("b.txt", "b");
  std::filesystem::create_symlink(dir / "a.txt", dir / "link");
  std::filesystem::create_symlink("../new.sed", dir / "sub" / "dangling");
  std::filesystem::create_symlink("nox/../a.txt", dir / "broken");
  std::filesystem::create_hard_link(dir / "a.txt", dir / "hard");
  EXPECT_TRUE(SameFile(dir / "a.txt", dir / "sub" / ".." / "a.txt"));
  EXPECT_TRUE(SameFile(dir / "sub" / ".." / "a.txt", dir / "a.txt"));
  EXPECT_TRUE(SameFile(dir / "link", dir / "a.txt"));
  EXPECT_TRUE(SameFile(dir / "hard", dir / "a.txt"));
  // Two spellings of a file not yet made count as one when both lead to the same place.
  EXPECT_TRUE(SameFile(dir / "sub" / "dangling", dir / "new.sed"));
  EXPECT_TRUE(SameFile(dir / "new.sed", dir / "sub" / ".." / "new.sed"));
  EXPECT_FALSE(SameFile(dir / "a.txt", dir / "new.sed"));
  EXPECT_FALSE(SameFile(dir / "sub" / "dangling", dir / "sub" / "new.sed"));
  // Spellings that lead nowhere reach no file, so nothing is written through them.
  EXPECT_FALSE(SameFile(dir / "x" / ".." / "a.txt", dir / "a.txt"));
  EXPECT_FALSE(SameFile(dir / "broken", dir / "a.txt"));

  FilesOfPaths files;
  files.Add(dir / "a.txt", 0);
  files.Add(dir / "b.txt", 1);
  files.Add(dir / "hard", 2);
  files.Add(dir / "sub" / "dangling", 3);
  // Reached lists, in ascending order, the indices of every added path that reaches the same file;
  // hard shares a.txt's inode, so link reaches 0 and 2.
  EXPECT_EQ(files.Reached(dir / "link"), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(files.Reached(dir / "sub" / ".." / "b.txt"), std::vector<std::size_t>{1});
  // The file does not exist, and it is found only through the dangling link added as 3.
  EXPECT_EQ(files.Reached(dir / "new.sed"), std::vector<std::size_t>{3});
  EXPECT_EQ(files.Reached(dir / "other.sed"), std::vector<std::size_t>{});
}
#endif

}  // namespace
}  // namespace zark
