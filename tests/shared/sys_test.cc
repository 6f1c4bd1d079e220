// The companion programs' system layer on POSIX: whole-file reads and
// writes that leave nothing half done.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "sys.h"

namespace {

// A bare temporary folder per test, since these tests call the system layer directly and run no
// program.
class Sys : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/midibas-sys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Permissions are restored before removal, so that entries a test made inaccessible can still be
  // deleted.
  void TearDown() override {
    (void)!system(("chmod -R u+rwx '" + dir + "'; rm -rf '" + dir + "'").c_str());
  }
  // Lists the folder through ls -A so that hidden names count too, one name per line with its
  // newline removed; an empty list comes back if the command cannot start.
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    std::string cmd = "ls -A '" + dir + "'";
    FILE *p = popen(cmd.c_str(), "r");
    char line[512];
    while (p != nullptr && fgets(line, sizeof line, p) != nullptr)
      v.push_back(std::string(line, strcspn(line, "\n")));
    if (p != nullptr)
      pclose(p);
    return v;
  }
};

TEST_F(Sys, WritesWholeAndReadsBack) {
  // An embedded NUL and a CR LF check that bytes pass through unchanged; the 200000 filler bytes
  // make the new contents far longer than the old.
  std::string bytes("a\0b\r\n", 5);
  bytes += std::string(200000, 'x');
  std::string path = dir + "/out.bin";
  // A file already exists, so the second write replaces it rather than creating it.
  ASSERT_TRUE(sys::write_file_whole(path, "older").ok);
  sys::Status s = sys::write_file_whole(path, bytes);
  ASSERT_TRUE(s.ok) << s.why;
  EXPECT_EQ(harness::slurp(path), bytes);
  EXPECT_EQ(names(), std::vector<std::string>{"out.bin"});  // no temporary left
  std::string back;
  ASSERT_TRUE(sys::read_file(path, &back).ok);
  EXPECT_EQ(back, bytes);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and then restored.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // as any new file, not private
}

TEST_F(Sys, FailuresLeaveTheOldFile) {
  std::string path = dir + "/out.bin";
  ASSERT_TRUE(sys::write_file_whole(path, "older").ok);
  // A file-size limit below the new contents: the write fails part way.
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit rl = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &rl);
    sys::console_init();  // SIGXFSZ ignored: the write fails with EFBIG
    sys::Status s = sys::write_file_whole(path, std::string(5000, 'n'));
    // The child's exit status carries the verdict: 0 only for a failed write with exactly this
    // reason.
    _exit(!s.ok && s.why == "too large for the file-size limit" ? 0 : 1);
  }
  int ws;
  waitpid(pid, &ws, 0);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  // The failed write left the old contents and no temporary file beside them.
  EXPECT_EQ(harness::slurp(path), "older");
  EXPECT_EQ(names(), std::vector<std::string>{"out.bin"});

  sys::Status s = sys::write_file_whole(dir + "/no-such-folder/out.bin", "x");
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.why, "no such file or folder");
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0777), 0);
  // Writing to a path that names a folder is refused with its own reason.
  s = sys::write_file_whole(dir + "/sub", "x");
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.why, "is a folder");
}

TEST_F(Sys, ReadFailures) {
  std::string bytes;
  sys::Status s = sys::read_file(dir + "/missing", &bytes);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.why, "no such file or folder");
  s = sys::read_file(dir, &bytes);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.why, "is a folder");
}

TEST_F(Sys, SameFile) {
  std::string a = dir + "/a.mid", b = dir + "/b.mid";
  ASSERT_TRUE(sys::write_file_whole(a, "x").ok);
  ASSERT_TRUE(sys::write_file_whole(b, "x").ok);
  // Compares the files themselves, not their path strings: a path through "./" and a hard link
  // match, and two files with the same contents do not. A missing file matches nothing.
  EXPECT_TRUE(sys::same_file(a, a));
  EXPECT_TRUE(sys::same_file(a, dir + "/./a.mid"));
  EXPECT_FALSE(sys::same_file(a, b));
  ASSERT_EQ(link(a.c_str(), (dir + "/c.mid").c_str()), 0);
  EXPECT_TRUE(sys::same_file(a, dir + "/c.mid"));
  EXPECT_FALSE(sys::same_file(a, dir + "/missing.mid"));
}

}  // namespace
