// tune-features: the tune score's measures of every channel of MIDI files,
// for fitting its model (tools/tune_fit.py) and for make eval.
//
//   tune-features FILE...
//
// Prints a tab-separated line per channel: the file, the channel, its
// score, its words (WORDS_ bits), the music's log-odds, then the measures
// in the model's order.
#include <stdio.h>

#include <string>

#include "prepare.h"
#include "tune.h"

int main(int argc, char **argv) {
  int status = 0;
  for (int i = 1; i < argc; i++) {
    FILE *f = fopen(argv[i], "rb");
    if (f == nullptr) {
      perror(argv[i]);
      status = 1;
      continue;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
      bytes.append(buf, n);
    fclose(f);
    prep::Loaded l = prep::load(bytes);
    if (!l.read.ok) {
      fprintf(stderr, "%s: %s\n", argv[i], l.read.error.c_str());
      status = 1;
      continue;
    }
    for (const prep::TuneChannel &t : prep::tune_channels(l.read.song, l.notes, prep::Window())) {
      printf("%s\t%d\t%d\t%u\t%.6f", argv[i], t.channel, t.score, t.words, t.music);
      for (double v : t.features)
        printf("\t%.6f", v);
      printf("\n");
    }
  }
  return status;
}
