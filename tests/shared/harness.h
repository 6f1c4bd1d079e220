// End-to-end harness: runs a built program of the toolkit in a fresh
// temporary folder with its standard input given, and captures standard
// output, standard error and the exit status.
//
// The programs are found through the environment: MIDIBAS_BIN names the
// folder that holds the Linux programs (midibas, midibas-prep,
// midibas-play); MIDIBAS_WINE_BIN instead names the folder of the Windows
// programs (NAME.exe), each then run under wine. The Linux build's folder
// is also known from the build, so a test under wine can compare the two
// builds' outputs.
#ifndef MIDIBAS_TESTS_HARNESS_H
#define MIDIBAS_TESTS_HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace harness {

// Where the program's standard output goes.
enum class Out { Pipe, DevFull, ClosedPipe };

struct Options {
  std::string input;          // standard input; empty: /dev/null
  Out out = Out::Pipe;
  long fsize_limit = -1;      // RLIMIT_FSIZE in bytes for the program
  bool as_user = false;       // run as an ordinary user (when root)
};

struct Result {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
  int status = -1;  // exit status, or 128 + signal
};

// True when the programs under test are the Windows builds under wine.
bool windows();

// The whole contents of a file ("" when it cannot be read).
std::string slurp(const std::string &path);

// Each line followed by CR LF.
std::string crlf(const std::vector<std::string> &lines);

// Runs a shell command, a judge's script, and collects what it prints on
// both outputs into report; true when it exits with status 0.
bool run_judge(const std::string &command, std::string *report);

// True when an ordinary user can be had for as_user runs.
bool ordinary_user_available();

// A fresh temporary folder per test, removed afterwards.
class Sandbox : public ::testing::Test {
protected:
  std::string dir;

  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string &name) const { return dir + "/" + name; }
  void put(const std::string &name, const std::string &bytes) const;
  std::string get(const std::string &name) const { return slurp(path(name)); }
  bool exists(const std::string &name) const;
  // The names in the folder, sorted.
  std::vector<std::string> files() const;

  // Runs the toolkit's program `name` (midibas, midibas-prep,
  // midibas-play) in the folder with the given arguments.
  Result run(const std::string &name, const std::vector<std::string> &args,
             const Options &o = Options()) const;

  // The same with the Linux build of the program, also when the tests
  // under way are the Windows builds'.
  Result run_linux(const std::string &name, const std::vector<std::string> &args,
                   const Options &o = Options()) const;

private:
  Result run_program(const std::vector<std::string> &command,
                     const std::vector<std::string> &args, const Options &o) const;
};

}  // namespace harness

#endif
