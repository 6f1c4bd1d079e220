// ptime: the median wall time of commands run alternately.
//
//   ptime RUNS OUT_FILE -- COMMAND... [-- COMMAND...]...
//
// Each command runs RUNS times, in turn with the others, standard input
// from /dev/null and standard output into OUT_FILE (truncated each run).
// Prints each command's median in milliseconds, one per line.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

static double now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

static double run(char **argv, const char *out) {
  double start = now();
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(1);
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0)
      _exit(126);
    execv(argv[0], argv);
    _exit(127);
  }
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "ptime: %s failed\n", argv[0]);
    exit(1);
  }
  return now() - start;
}

int main(int argc, char **argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: ptime RUNS OUT_FILE -- COMMAND... [-- COMMAND...]...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  std::vector<std::vector<char *>> cmds;
  for (int i = 3; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) {
      cmds.emplace_back();
      continue;
    }
    cmds.back().push_back(argv[i]);
  }
  for (auto &c : cmds)
    c.push_back(nullptr);
  std::vector<std::vector<double>> times(cmds.size());
  for (auto &c : cmds)
    run(c.data(), argv[2]);  // warm the caches once
  for (int r = 0; r < runs; r++)
    for (size_t i = 0; i < cmds.size(); i++)
      times[i].push_back(run(cmds[i].data(), argv[2]));
  for (auto &t : times) {
    std::sort(t.begin(), t.end());
    printf("%.2f\n", t[t.size() / 2]);
  }
  return 0;
}
