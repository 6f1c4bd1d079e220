/*
 * Turns numbers into names shown to the user. A program number indexes a fixed table of the 128
 * General MIDI instrument names in program order. A MIDI key becomes a step name plus an octave
 * number, as the table writes notes.
 */
#include "names.h"

namespace prep {

const char *instrument_name(int program) {
  // The table is filled once, and each entry's position is its program number, so the order of the
  // strings must not change.
  static const char *const names[128] = {
      "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano",
      "Honky-tonk Piano", "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
      "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone",
      "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ",
      "Church Organ", "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
      "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
      "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
      "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)",
      "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1",
      "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings",
      "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
      "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs",
      "Synth Voice", "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
      "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2", "Soprano Sax",
      "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
      "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi",
      "Whistle", "Ocarina", "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)",
      "Lead 4 (chiff)", "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)",
      "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)",
      "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
      "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
      "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar",
      "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell",
      "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
      "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
      "Telephone Ring", "Helicopter", "Applause", "Gunshot",
  };
  // A program outside 0 to 127 gives an empty string instead of reading past the table.
  return program >= 0 && program < 128 ? names[program] : "";
}

std::string note_name(int key) {
  // The twelfth step, the one just below C, is written H, and there is no B among these names.
  static const char *const steps[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                        "F#", "G",  "G#", "A",  "A#", "H"};
  // The octave counts key 0 as octave -2. Key 60 gives step 60 % 12 = 0, C, and octave 60 / 12 - 2
  // = 3, so C3. Key 59 gives step 11, H, and octave 4 - 2 = 2, so H2.
  return std::string(steps[key % 12]) + std::to_string(key / 12 - 2);
}

}  // namespace prep
