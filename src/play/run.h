// One run of midibas-play: options, listing, score, sound, file.
#ifndef MIDIBAS_PLAY_RUN_H
#define MIDIBAS_PLAY_RUN_H

#include <string>
#include <vector>

#include "listing.h"
#include "score.h"

namespace play {

enum : int { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// Runs the program on its arguments (without the program's name); returns
// the exit status.
int run(const std::vector<std::string> &args);

// The WAV file's bytes for the score; false, with the reason in words,
// when it cannot be held.
bool sound(const Score &score, long rate, std::string *file, std::string *why);

// What the program says, each line without its prefix and the line end:
// a listing it cannot use, one cut short, and the summary.
extern const char MESSAGE_PREFIX[];  // "midibas-play: "
std::string listing_fault(const std::string &listing, const ListingError &e);
std::string cut_short_warning(const std::string &listing, const Tune &tune);
std::string summary(const Score &score, long rate, const std::string &wav);

}  // namespace play

#endif
