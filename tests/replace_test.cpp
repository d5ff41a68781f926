// SPDX-License-Identifier: MIT
// ReplaceFiles on what a firmware folder may hold: links into other folders,
// files with their own permissions and owners.
#include "file_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "test_support.h"

namespace dds {
namespace {

namespace fs = std::filesystem;
using testing::Names;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

TEST(ReplaceFilesTest, ReplacesEveryFileTogether) {
  ScratchDir dir;
  WriteFile(dir / "a", "old a");
  const FileContents files[] = {{dir / "a", "new a"}, {dir / "b", "new b"}};
  ReplaceFiles(files);
  EXPECT_EQ(ReadFile(dir / "a"), "new a");
  EXPECT_EQ(ReadFile(dir / "b"), "new b");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a", "b"}));
  ReplaceFiles({});  // nothing to replace
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a", "b"}));
}

TEST(ReplaceFilesTest, OneFileNamedTwiceIsRefused) {
  ScratchDir dir;
  WriteFile(dir / "a", "old a");
  const FileContents files[] = {{dir / "a", "new a"}, {dir / "./a", "another a"}};
  try {
    ReplaceFiles(files);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.what(), "Cannot write " + (dir / "./a").string() + ": " + (dir / "a").string() +
                            " and " + (dir / "./a").string() + " are the same file.");
  }
  EXPECT_EQ(ReadFile(dir / "a"), "old a");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a"});
}

#if defined(DDS_TEST_POSIX) || defined(_WIN32)  // the WebAssembly build's files have no hard links
// Two names of one file are two entries: each is replaced by a file of its
// own, and each gets its own contents.
TEST(ReplaceFilesTest, HardLinksAreTwoFiles) {
  ScratchDir dir;
  WriteFile(dir / "a", "old");
  fs::create_hard_link(dir / "a", dir / "b");
  const FileContents files[] = {{dir / "a", "new a"}, {dir / "b", "new b"}};
  ReplaceFiles(files);
  EXPECT_EQ(ReadFile(dir / "a"), "new a");
  EXPECT_EQ(ReadFile(dir / "b"), "new b");
  EXPECT_EQ(fs::hard_link_count(dir / "a"), 1u);
}
#endif

#ifdef _WIN32
// Links made by the system itself, where this account may make them (an
// administrator's, or with developer mode on): an existing file is written
// through and a link to nothing refused, as MoveFileExW alone would replace
// the link. (tests/wine_links.sh runs dds-tables.exe on links that wine
// follows, made on the Linux side.)
TEST(ReplaceFilesTest, LinksToExistingFilesAreWrittenThrough) {
  ScratchDir dir;
  fs::create_directory(dir / "firmware");
  WriteFile(dir / "firmware" / "decades.inc", "earlier");
  std::error_code error;
  fs::create_symlink(dir / "firmware" / "decades.inc", dir / "decades.inc", error);
  if (error) GTEST_SKIP() << "no symbolic link to be made here: " << error.message();
  fs::create_symlink(dir / "firmware" / "none.inc", dir / "iftable.inc");

  const FileContents through[] = {{dir / "decades.inc", "new"}};
  ReplaceFiles(through);
  EXPECT_EQ(ReadFile(dir / "firmware" / "decades.inc"), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "decades.inc"));

  const FileContents twice[] = {{dir / "firmware" / "decades.inc", "a"},
                                {dir / "decades.inc", "b"}};
  try {
    ReplaceFiles(twice);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.what(), "Cannot write " + (dir / "decades.inc").string() + ": " +
                            (dir / "firmware" / "decades.inc").string() + " and " +
                            (dir / "decades.inc").string() + " are the same file.");
  }
  const FileContents dangling[] = {{dir / "iftable.inc", "new"}};
  try {
    ReplaceFiles(dangling);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.what(), "Cannot write " + (dir / "iftable.inc").string() +
                            ": it is a link to a file that does not exist.");
  }
  EXPECT_EQ(ReadFile(dir / "firmware" / "decades.inc"), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "iftable.inc"));
  EXPECT_EQ(Names(dir / "firmware"), std::set<std::string>{"decades.inc"});
}
#endif

#ifdef DDS_TEST_POSIX  // symbolic links, permission bits and owners

void Replace(const fs::path& target, std::string contents) {
  const FileContents files[] = {{target, std::move(contents)}};
  ReplaceFiles(files);
}

// A link is written through: the file at the end of its chain gets the new
// contents, the link stays a link, and no temporary is left on either side.
TEST(ReplaceFilesTest, LinksAreWrittenThrough) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link, what it points to
    const char* final_file;                                  // where the bytes must land
    bool final_exists;
  };
  const Case cases[] = {
      {"relative link",
       {{"work/decades.inc", "../firmware/decades.inc"}},
       "firmware/decades.inc",
       true},
      {"chain of two",
       {{"work/decades.inc", "next.inc"}, {"work/next.inc", "../firmware/decades.inc"}},
       "firmware/decades.inc",
       true},
      {"dangling link", {{"work/decades.inc", "../firmware/new.inc"}}, "firmware/new.inc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::create_directory(dir / "work");
    fs::create_directory(dir / "firmware");
    if (c.final_exists) WriteFile(dir / c.final_file, "earlier");
    for (const auto& [link, points_to] : c.links) fs::create_symlink(points_to, dir / link);
    Replace(dir / "work/decades.inc", "new contents");
    EXPECT_EQ(ReadFile(dir / c.final_file), "new contents");
    for (const auto& [link, points_to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir / link), points_to);
    }
    EXPECT_EQ(Names(dir / "firmware"), std::set<std::string>{fs::path(c.final_file).filename()});
    EXPECT_EQ(Names(dir / "work").size(), c.links.size());
  }
}

#ifdef __linux__
// A link whose text passes through /proc/self/fd to a folder is followed, as
// the kernel opens that folder itself; a link that ends at one of /proc's own
// links (an open file's) is refused, as its text is no path.
TEST(ReplaceFilesTest, LinksThroughProc) {
  ScratchDir dir;
  fs::create_directory(dir / "firmware");
  const int folder = open((dir / "firmware").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int log = open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(folder, 0);
  ASSERT_GE(log, 0);
  ASSERT_EQ(unlink((dir / "log").c_str()), 0);  // its link now reads "… (deleted)"
  const std::string through = "/proc/self/fd/" + std::to_string(folder) + "/decades.inc";
  fs::create_symlink(through, dir / "decades.inc");
  fs::create_symlink("/proc/self/fd/" + std::to_string(log), dir / "iftable.inc");

  Replace(dir / "decades.inc", "new");
  EXPECT_EQ(ReadFile(dir / "firmware/decades.inc"), "new");
  try {
    Replace(dir / "iftable.inc", "new");
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.what(),
              "Cannot write " + (dir / "iftable.inc").string() + ": it links into /proc.");
  }
  close(folder);
  close(log);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"decades.inc", "firmware", "iftable.inc"}));
  EXPECT_EQ(Names(dir / "firmware"), std::set<std::string>{"decades.inc"});
}
#endif

TEST(ReplaceFilesTest, LinkLoopIsAnError) {
  ScratchDir dir;
  fs::create_symlink("decades.inc", dir / "decades.inc");
  try {
    Replace(dir / "decades.inc", "new");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), std::errc::too_many_symbolic_link_levels) << e.what();
  }
}

// The new file takes the earlier one's permission bits, but never setuid,
// setgid or sticky: not even through a link planted to point at a program.
TEST(ReplaceFilesTest, PermissionBitsWithoutSpecialBits) {
  struct Case {
    unsigned earlier, expected;
    bool through_link;
  };
  const Case cases[] = {
      {0640, 0640, false},  {0600, 0600, false},  {04755, 0755, false},
      {02775, 0775, false}, {01666, 0666, false}, {04755, 0755, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.earlier) + (c.through_link ? " through a link" : ""));
    ScratchDir dir;
    WriteFile(dir / "program", "a program");
    ASSERT_EQ(chmod((dir / "program").c_str(), c.earlier), 0);
    fs::path target = dir / "program";
    if (c.through_link) {
      target = dir / "decades.inc";
      fs::create_symlink("program", target);
    }
    Replace(target, "new");
    struct stat replaced;
    ASSERT_EQ(stat((dir / "program").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, c.expected);
  }
}

TEST(ReplaceFilesTest, NewFileFollowsTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    ScratchDir dir;
    const mode_t previous = umask(mask);
    Replace(dir / "decades.inc", "new");
    umask(previous);
    struct stat made;
    ASSERT_EQ(stat((dir / "decades.inc").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0666 & ~mask);
  }
}

// Root replacing another user's file gives it back to that user, so that in
// a shared folder the file stays theirs and root's run makes nothing of root's
// writable by them.
TEST(ReplaceFilesTest, RootKeepsTheEarlierOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const auto [uid, gid] = testing::NobodyIds();
  ScratchDir dir;
  WriteFile(dir / "decades.inc", "theirs");
  ASSERT_EQ(chown((dir / "decades.inc").c_str(), uid, gid), 0);
  ASSERT_EQ(chmod((dir / "decades.inc").c_str(), 0666), 0);
  Replace(dir / "decades.inc", "new");
  struct stat replaced;
  ASSERT_EQ(stat((dir / "decades.inc").c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_uid, uid);
  EXPECT_EQ(replaced.st_gid, gid);
  EXPECT_EQ(replaced.st_mode & 07777, 0666u);
}

// In a sticky folder anyone may write (/tmp), a link planted by another user
// is not followed, as the kernel's protected_symlinks would refuse it.
TEST(ReplaceFilesTest, PlantedLinkInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  const auto [uid, gid] = testing::NobodyIds();
  ScratchDir dir;
  fs::create_directory(dir / "shared");
  fs::permissions(dir / "shared", fs::perms(01777));
  WriteFile(dir / "precious", "precious");
  fs::create_symlink("../precious", dir / "shared/decades.inc");
  ASSERT_EQ(lchown((dir / "shared/decades.inc").c_str(), uid, gid), 0);
  try {
    Replace(dir / "shared/decades.inc", "new");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), std::errc::permission_denied) << e.what();
  }
  EXPECT_EQ(ReadFile(dir / "precious"), "precious");
  EXPECT_EQ(Names(dir / "shared"), std::set<std::string>{"decades.inc"});
  // The same link, root's own, is followed.
  ASSERT_EQ(lchown((dir / "shared/decades.inc").c_str(), 0, 0), 0);
  Replace(dir / "shared/decades.inc", "new");
  EXPECT_EQ(ReadFile(dir / "precious"), "new");
}

#endif  // DDS_TEST_POSIX

}  // namespace
}  // namespace dds
