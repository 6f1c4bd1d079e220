// Names shown to the user: General MIDI instruments and note names.
#ifndef MIDIBAS_PREP_NAMES_H
#define MIDIBAS_PREP_NAMES_H

#include <string>

namespace prep {

// The General MIDI name of a program, 0 to 127.
const char *instrument_name(int program);

// A MIDI note's name as the table writes it: note 60 is C3, H for the note
// below C, sharps with #.
std::string note_name(int key);

}  // namespace prep

#endif
