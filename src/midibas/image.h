// The input image and the run's settings: the loaded bytes of the MIDI file
// and where the reading stands in them. The driver fills them; the
// converter reads them and moves POS on.
#ifndef MIDIBAS_IMAGE_H
#define MIDIBAS_IMAGE_H

#include <stdint.h>

enum : unsigned { BUFSIZE = 60001 };

// The input image: the first bytes of the input file, zero beyond them.
extern uint8_t BUF[BUFSIZE];
extern uint16_t NUMREAD;  // bytes loaded, 0 to 60001
extern uint16_t POS;      // read position; the status byte after the search

extern int16_t ELTOLAS;   // transpose in semitones
extern uint8_t TRCK;      // the status byte that opens the note stream

// The byte at position i; any position outside BUF reads as 0.
uint8_t BYTEAT(long i);

#endif
