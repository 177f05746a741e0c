// The writer of every file the tool writes: what it does to each kind of
// target, and that no failure or interrupt loses the old file. Every target
// is made in a scratch folder of the test's own; CI runs as root, so no test
// touches a real device.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/tool_run.h"
#include "tool/io/output_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Being longer than the new text, it leaves a tail behind when a target is written in place and
// not cut to its new length, and the comparison with kNewText then fails.
constexpr char kOldText[] = "the old text, longer than the new one, that must not show through\n";
constexpr char kNewText[] = "the new text\n";

// A folder of the test's own, removed with what it holds.
class ScratchFolder {
 public:
  // WriteScratchFile is called for the path it returns. It makes an empty file there, which has to
  // go before a folder can take the same name.
  explicit ScratchFolder(const std::string& name) : path_(WriteScratchFile(name, "")) {
    std::remove(path_.c_str());
#ifdef _WIN32
    CreateDirectoryA(path_.c_str(), nullptr);
#else
    mkdir(path_.c_str(), 0755);
#endif
  }
  // Goes one level deep: a folder inside is removed only if it is empty. Names() gives a finished
  // list, so nothing is deleted while the folder is still being read.
  ~ScratchFolder() {
    for (const std::string& name : Names()) {
      const std::string p = Path(name);
#ifdef _WIN32
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(p.c_str())) RemoveDirectoryA(p.c_str());
#else
      // unlink takes files, links, fifos and device nodes but fails on a folder, which then goes
      // to rmdir. A symbolic link is removed itself and its target left alone.
      if (unlink(p.c_str()) != 0) rmdir(p.c_str());
#endif
    }
#ifdef _WIN32
    RemoveDirectoryA(path_.c_str());
#else
    rmdir(path_.c_str());
#endif
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes with plain stdio, so that setting up a test does not depend on the writer under test.
  // Binary mode keeps line feeds as they are on Windows too.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = Path(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }
  // What the folder holds, sorted.
  std::vector<std::string> Names() const {
    // Comparing this whole list with the expected names is how the tests notice a temporary file
    // left behind. A folder that cannot be opened gives an empty list.
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
#else
    if (DIR* folder = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(folder);
    }
#endif
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

using Names = std::vector<std::string>;

// Folds the result and the message into one string, empty for success, so a single comparison
// checks both.
std::string Write(const std::string& path, const std::string& bytes) {
  std::string error;
  return WriteOutputFile(path, bytes, &error) ? std::string() : error;
}

TEST(OutputFile, ANewOrRegularFileIsReplacedWholeAndNothingElseIsLeft) {
  const ScratchFolder folder("writer_regular");
  const std::string path = folder.Write("key.reg", kOldText);
  EXPECT_EQ(Write(path, kNewText), "");
  EXPECT_EQ(ReadWholeFile(path), kNewText);
  EXPECT_EQ(Write(folder.Path("new.reg"), kNewText), "");
  EXPECT_EQ(ReadWholeFile(folder.Path("new.reg")), kNewText);
  EXPECT_EQ(folder.Names(), (Names{"key.reg", "new.reg"}));
}

// Both reasons are spelled out instead of taken from strerror, so the messages have to be the same
// on Windows.
TEST(OutputFile, AFolderOrAMissingFolderIsAnErrorWithTheSystemsReason) {
  const ScratchFolder folder("writer_folders");
  const std::string sub = folder.Path("sub");
#ifdef _WIN32
  CreateDirectoryA(sub.c_str(), nullptr);
#else
  mkdir(sub.c_str(), 0755);
#endif
  EXPECT_EQ(Write(sub, kNewText), "cannot write " + sub + ": Is a directory");
  const std::string missing = folder.Path("no such folder/key.reg");
  EXPECT_EQ(Write(missing, kNewText), "cannot write " + missing + ": No such file or directory");
  EXPECT_EQ(folder.Names(), (Names{"sub"}));
}

// A failure at any step, as a full disk gives, leaves the old text and no temporary file.
TEST(OutputFile, AFailureAtAnyStepLeavesTheTargetAsItWas) {
  const ScratchFolder folder("writer_failures");
  const std::string path = folder.Write("key.reg", kOldText);
  for (const WriteStep failing : {WriteStep::kWritten, WriteStep::kSynced}) {
    // The lambda captures nothing, so it learns the step to fail at from a static variable. The
    // value is assigned separately because a static initializer runs once, and the second round
    // would still fail at kWritten.
    static WriteStep failAt;
    failAt = failing;
    SetWriteStepHook([](WriteStep step) { return step != failAt; });
    EXPECT_EQ(Write(path, kNewText), "cannot write " + path + ": " + std::strerror(EIO));
    EXPECT_EQ(Write(folder.Path("new.reg"), kNewText),
              "cannot write " + folder.Path("new.reg") + ": " + std::strerror(EIO));
    // The hook stays set until it is cleared, and would make later writes in the same process
    // fail.
    SetWriteStepHook(nullptr);
    EXPECT_EQ(ReadWholeFile(path), kOldText);
    EXPECT_EQ(folder.Names(), (Names{"key.reg"}));
  }
}

#ifdef _WIN32

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

TEST(OutputFile, WindowsKeepsAttributesRefusesReadOnlyAndWritesDevicesDirectly) {
  const ScratchFolder folder("writer_windows");
  const std::string hidden = folder.Write("hidden.reg", kOldText);
  SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(Write(hidden, kNewText), "");
  EXPECT_EQ(ReadWholeFile(hidden), kNewText);
  // A new file put in place of the old one would not be hidden unless the attribute were carried
  // over.
  EXPECT_TRUE(Attributes(hidden) & FILE_ATTRIBUTE_HIDDEN);

  const std::string locked = folder.Write("locked.reg", kOldText);
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Write(locked, kNewText),
            "cannot write " + locked + ": the file is read-only (its read-only attribute is set)");
  EXPECT_EQ(ReadWholeFile(locked), kOldText);

  // NUL is the null device in either case of letters. It swallows the text, so only the result can
  // be checked.
  EXPECT_EQ(Write("NUL", kNewText), "");
  EXPECT_EQ(Write("nul", kNewText), "");

  // Hard links share the file: it is written in place.
  const std::string first = folder.Write("first.reg", kOldText);
  // Replacing first.reg by a new file would leave the old text under this second name, so finding
  // the new text here proves that the shared file was written.
  const std::string second = folder.Path("second.reg");
  ASSERT_TRUE(CreateHardLinkA(second.c_str(), first.c_str(), nullptr));
  EXPECT_EQ(Write(first, kNewText), "");
  EXPECT_EQ(ReadWholeFile(second), kNewText);
  EXPECT_EQ(folder.Names(), (Names{"first.reg", "hidden.reg", "locked.reg", "second.reg"}));
}

#else

// Uses lstat, which describes a symbolic link itself. With stat, the S_ISLNK checks would look at
// the link's target and fail.
struct stat Stat(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

TEST(OutputFile, TheModeIsKeptAndAReadOnlyFileIsRefused) {
  const ScratchFolder folder("writer_modes");
  const std::string path = folder.Write("key.reg", kOldText);
  chmod(path.c_str(), 0640);
  EXPECT_EQ(Write(path, kNewText), "");
  EXPECT_EQ(Stat(path).st_mode & 07777, 0640u);

  const std::string locked = folder.Write("locked.reg", kOldText);
  chmod(locked.c_str(), 0444);
  // Root too: a file without any write permission is meant to stay.
  EXPECT_EQ(Write(locked, kNewText), "cannot write " + locked + ": the file is read-only (mode 0444)");
  EXPECT_EQ(ReadWholeFile(locked), kOldText);
  EXPECT_EQ(folder.Names(), (Names{"key.reg", "locked.reg"}));
}

TEST(OutputFile, ASymbolicLinkStaysAndItsTargetIsWritten) {
  const ScratchFolder folder("writer_links");
  const std::string target = folder.Write("target.reg", kOldText);
  // A relative link is resolved from the folder that holds it, not from the working directory, and
  // the writer has to do the same to find target.reg.
  ASSERT_EQ(symlink("target.reg", folder.Path("relative").c_str()), 0);
  // chained leads to relative and that to target.reg, so following a single link would not be
  // enough.
  ASSERT_EQ(symlink(folder.Path("relative").c_str(), folder.Path("chained").c_str()), 0);
  ASSERT_EQ(symlink("missing.reg", folder.Path("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", folder.Path("loop").c_str()), 0);

  EXPECT_EQ(Write(folder.Path("chained"), kNewText), "");
  EXPECT_EQ(ReadWholeFile(target), kNewText);
  // A writer that renamed its new file over the given path would turn the link into a regular
  // file.
  EXPECT_TRUE(S_ISLNK(Stat(folder.Path("relative")).st_mode));
  EXPECT_TRUE(S_ISLNK(Stat(folder.Path("chained")).st_mode));
  // A dangling link makes the file it points at.
  EXPECT_EQ(Write(folder.Path("dangling"), kNewText), "");
  EXPECT_EQ(ReadWholeFile(folder.Path("missing.reg")), kNewText);
  EXPECT_TRUE(S_ISLNK(Stat(folder.Path("dangling")).st_mode));
  EXPECT_EQ(Write(folder.Path("loop"), kNewText), "cannot write " + folder.Path("loop") + ": " + std::strerror(ELOOP));
  EXPECT_EQ(folder.Names(), (Names{"chained", "dangling", "loop", "missing.reg", "relative", "target.reg"}));
}

TEST(OutputFile, HardLinksAreWrittenInPlaceAndPutBackWhenTheWriteFails) {
  const ScratchFolder folder("writer_hard_links");
  const std::string first = folder.Write("first.reg", kOldText);
  const std::string second = folder.Path("second.reg");
  ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
  const ino_t inode = Stat(first).st_ino;

  // Fails the write at the sync step. Writing in place leaves no untouched old file to fall back
  // on, so the old text has to be put back.
  SetWriteStepHook([](WriteStep step) { return step != WriteStep::kSynced; });
  EXPECT_NE(Write(second, kNewText), "");
  SetWriteStepHook(nullptr);
  EXPECT_EQ(ReadWholeFile(first), kOldText);

  EXPECT_EQ(Write(second, kNewText), "");
  EXPECT_EQ(ReadWholeFile(first), kNewText);
  // The same inode and a link count of 2 show that neither name was moved to a new file.
  EXPECT_EQ(Stat(first).st_ino, inode);
  EXPECT_EQ(Stat(second).st_nlink, 2u);
  EXPECT_EQ(folder.Names(), (Names{"first.reg", "second.reg"}));
}

TEST(OutputFile, AFifoIsWrittenDirectlyAndStaysAFifo) {
  const ScratchFolder folder("writer_fifo");
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  // Opening a fifo for writing waits for a reader, so the reader needs a thread of its own. It
  // reaches the end of its input when the writer closes the fifo.
  std::thread reader([&] { read = ReadWholeFile(fifo); });
  EXPECT_EQ(Write(fifo, kNewText), "");
  // The thread fills read, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(read, kNewText);
  EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));
}

// Devices of the test's own, in its scratch folder: the null device and the full one.
TEST(OutputFile, ADeviceIsWrittenDirectlyAndNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const ScratchFolder folder("writer_devices");
  const std::string null = folder.Path("null");
  const std::string full = folder.Path("full");
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
  EXPECT_EQ(Write(null, kNewText), "");
  // The full device answers writes with ENOSPC, which tests a full disk without filling one.
  EXPECT_EQ(Write(full, kNewText), "cannot write " + full + ": " + std::strerror(ENOSPC));
  EXPECT_TRUE(S_ISCHR(Stat(null).st_mode));
  EXPECT_TRUE(S_ISCHR(Stat(full).st_mode));
  EXPECT_EQ(folder.Names(), (Names{"full", "null"}));
}

TEST(OutputFile, AnotherUsersFileKeepsItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const ScratchFolder folder("writer_owner");
  const std::string path = folder.Write("theirs.reg", kOldText);
  constexpr uid_t kOtherUser = 12345;
  constexpr gid_t kOtherGroup = 23456;
  ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  // The test runs as root, so a new file would belong to root unless the writer hands on the owner
  // and group.
  EXPECT_EQ(Write(path, kNewText), "");
  const struct stat info = Stat(path);
  EXPECT_EQ(info.st_uid, kOtherUser);
  EXPECT_EQ(info.st_gid, kOtherGroup);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// An interrupt in mid-write ends the process only once the target is whole.
TEST(OutputFile, AnInterruptWaitsUntilTheTargetIsWhole) {
  const ScratchFolder folder("writer_interrupt");
  const std::string path = folder.Write("key.reg", kOldText);
  // The child takes the signal, so the test program lives on. The hook set there stays in the
  // child's copy of memory.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetWriteStepHook([](WriteStep step) {
      // Interrupts once the text is written but the target is not yet finished. The writer has to
      // hold the signal until it is done.
      if (step == WriteStep::kWritten) raise(SIGINT);
      return true;
    });
    std::string error;
    WriteOutputFile(path, kNewText, &error);
    // _exit skips the exit handlers inherited from the test program. Ending here would make
    // WIFSIGNALED false, so a lost interrupt fails the test.
    _exit(0);  // not reached: the held interrupt ends the child
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(ReadWholeFile(path), kNewText);
  EXPECT_EQ(folder.Names(), (Names{"key.reg"}));
}

TEST(OutputFile, CheckFixMendsTheFileALinkPointsAt) {
  const ScratchFolder folder("writer_fix_link");
  // The file starts with a UTF-8 byte order mark, EF BB BF. Taking out those three bytes is the
  // one fix counted below.
  const std::string target = folder.Write("data.dat", "\xEF\xBB\xBFMemSize=2\n");
  ASSERT_EQ(symlink("data.dat", folder.Path("link.dat").c_str()), 0);
  const ToolRun run = Tool({"check", "--fix", folder.Path("link.dat")});
  EXPECT_NE(run.out.find("fixed: 1 fix applied"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(ReadWholeFile(target), "MemSize=2\n");
  EXPECT_TRUE(S_ISLNK(Stat(folder.Path("link.dat")).st_mode));
}

TEST(OutputFile, ExportNeverWritesOverItsOwnDataFile) {
  const ScratchFolder folder("writer_export_self");
  const std::string data = folder.Write("data.dat", ReadFixture("sample.dat"));
  ASSERT_EQ(symlink("data.dat", folder.Path("link.dat").c_str()), 0);
  // The link is the same file under another name, so comparing the two paths as text would not
  // catch it. The message has to name the output as it was given.
  for (const std::string& out : {data, folder.Path("link.dat")}) {
    const ToolRun run = Tool({"export", data, "--mode", "800x600x72", "--monitor", "Super VGA 800x600", "--memsize",
                              "2", "--membase", "D0000000", "-o", out});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "tq571res: cannot write " + out + ": it is the data file " + data + " itself; nothing was written\n");
  }
  EXPECT_EQ(ReadWholeFile(data), ReadFixture("sample.dat"));
}

#endif

}  // namespace
