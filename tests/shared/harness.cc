/*
 * Runs the toolkit's built programs end to end. Sandbox gives each test a fresh folder in SetUp
 * and removes it in TearDown. run chooses between the Linux build and the Windows build under
 * wine. run_program then forks the program inside the folder: standard input comes from a pipe or
 * /dev/null, and standard output goes to a pipe, /dev/full or a pipe with no reader. Standard
 * error goes to a temporary file outside the folder. Output, error text and exit status are
 * collected into a Result. The free functions read files, build CR LF text, run judge scripts, and
 * check whether root can switch to uid 65534.
 */
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace harness {

namespace {

// A variable set to the empty string counts as unset, so it falls back like an absent one.
const char *env(const char *name) {
  const char *v = getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

// Reads until end of file; a read error ends the string early, with no sign of it.
std::string read_all(int fd) {
  std::string s;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    s.append(buf, (size_t)n);
  return s;
}

}  // namespace

// Decided by MIDIBAS_WINE_BIN alone, even when MIDIBAS_BIN is also set.
bool windows() { return env("MIDIBAS_WINE_BIN") != nullptr; }

std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string crlf(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines)
    s += l + "\r\n";
  return s;
}

bool run_judge(const std::string &command, std::string *report) {
  // 2>&1 makes the judge's error output part of the report too.
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr)
    return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    report->append(buf, n);
  int status = pclose(p);
  // A judge killed by a signal counts as failing.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ordinary_user_available() {
  // A non-root user is taken as it is, since run_program adds setpriv only for root. As root, one
  // trial run of setpriv as uid and gid 65534 decides.
  return geteuid() != 0 ||
         system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") == 0;
}

void Sandbox::SetUp() {
  ASSERT_TRUE(env("MIDIBAS_BIN") || env("MIDIBAS_WINE_BIN"))
      << "MIDIBAS_BIN or MIDIBAS_WINE_BIN names the folder of the programs to test";
  char tmpl[] = "/tmp/midibas-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir = tmpl;
  // mkdtemp makes the folder 0700; without this, an as_user run as 65534 could not write there.
  chmod(dir.c_str(), 0777);  // an ordinary user works here too
}

void Sandbox::TearDown() {
  // Permissions are restored first so that rm -rf can enter folders a test made unreadable or
  // unwritable.
  if (!dir.empty())
    (void)!system(("chmod -R u+rwx '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
}

void Sandbox::put(const std::string &name, const std::string &bytes) const {
  std::ofstream f(path(name), std::ios::binary);
  f.write(bytes.data(), (std::streamsize)bytes.size());
  ASSERT_TRUE(f.good()) << name;
}

bool Sandbox::exists(const std::string &name) const {
  struct stat st;
  // lstat, so a dangling symbolic link still counts as existing.
  return lstat(path(name).c_str(), &st) == 0;
}

std::vector<std::string> Sandbox::files() const {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list.
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..")
        names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result Sandbox::run(const std::string &name, const std::vector<std::string> &args,
                    const Options &o) const {
  if (!windows())
    return run_linux(name, args, o);
  // A wine process can lose its wineserver (one that is shutting down as
  // the next program starts): it says "wine client error" and the run is
  // lost. That is wine's failure, not the program's, so the run is made
  // again, twice at most.
  const std::vector<std::string> command{
      "wine", std::string(env("MIDIBAS_WINE_BIN")) + "/" + name + ".exe"};
  Result r;
  // At most three runs. If the last one still hit the wine error, its result is returned as it is.
  for (int attempt = 0; attempt < 3; attempt++) {
    r = run_program(command, args, o);
    if (r.err.find("wine client error") == std::string::npos)
      break;
  }
  return r;
}

Result Sandbox::run_linux(const std::string &name, const std::vector<std::string> &args,
                          const Options &o) const {
  const char *bin = env("MIDIBAS_BIN");
  // MIDIBAS_LINUX_BIN is the folder fixed at build time, used when MIDIBAS_BIN is unset or empty.
  return run_program({std::string(bin ? bin : MIDIBAS_LINUX_BIN) + "/" + name}, args, o);
}

Result Sandbox::run_program(const std::vector<std::string> &command,
                            const std::vector<std::string> &args, const Options &o) const {
  std::vector<std::string> argv;
  // Only a root test process switches user; as_user otherwise runs as the current user.
  if (o.as_user && geteuid() == 0)
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.insert(argv.end(), command.begin(), command.end());
  argv.insert(argv.end(), args.begin(), args.end());

  // Standard error goes to a file outside the folder, so that the folder
  // holds only what the program wrote there.
  char errname[] = "/tmp/midibas-e2e-err-XXXXXX";
  int errfd = mkstemp(errname);
  int out[2], in[2];
  // Any failure here aborts the whole test process rather than one test.
  if (errfd < 0 || pipe(out) != 0 || pipe(in) != 0)
    abort();
  // Closed before the fork, so neither the parent nor the child holds a read end, and every write
  // to standard output meets a broken pipe.
  if (o.out == Out::ClosedPipe)
    close(out[0]);  // before the program starts: no reader, ever
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(126);
    if (o.input.empty())
      dup2(open("/dev/null", O_RDONLY), 0);
    else
      dup2(in[0], 0);
    if (o.out == Out::DevFull)
      dup2(open("/dev/full", O_WRONLY), 1);
    else
      dup2(out[1], 1);
    dup2(errfd, 2);
    // The child keeps no read end of its own, so a reader can only be the parent.
    if (o.out != Out::ClosedPipe)
      close(out[0]);
    close(out[1]);
    close(in[0]);
    close(in[1]);
    close(errfd);
    if (o.fsize_limit >= 0) {
      // Soft and hard limits are both set, so the program cannot raise its own limit.
      struct rlimit rl = {(rlim_t)o.fsize_limit, (rlim_t)o.fsize_limit};
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    // The parent ignores SIGPIPE (below), and an ignored signal stays ignored across exec; this
    // restores the default so a program that writes to the closed pipe can die of SIGPIPE.
    signal(SIGPIPE, SIG_DFL);
    // Keeps wine's own debug messages out of the captured standard error.
    setenv("WINEDEBUG", "-all", 1);
    std::vector<char *> cargv;
    for (std::string &a : argv)
      cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    execvp(cargv[0], cargv.data());
    // 127 when the program cannot be started, like 126 for a failed chdir, both through the normal
    // exit status.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // A program that exits without reading its input must not kill the test process when the input
  // is written.
  signal(SIGPIPE, SIG_IGN);
  if (!o.input.empty())
    (void)!write(in[1], o.input.data(), o.input.size());
  // Closing the write end gives the program end of file after its input.
  close(in[1]);
  Result r;
  // With ClosedPipe there is no read end left to read.
  if (o.out != Out::ClosedPipe) {
    r.out = read_all(out[0]);
    close(out[0]);
  }
  int ws;
  waitpid(pid, &ws, 0);
  // Follows the shell convention: a death by SIGPIPE (13) gives 141.
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  // The child wrote through the same open file, leaving its offset at the end; the file must be
  // rewound before it can be read.
  lseek(errfd, 0, SEEK_SET);
  r.err = read_all(errfd);
  close(errfd);
  unlink(errname);
  return r;
}

}  // namespace harness
