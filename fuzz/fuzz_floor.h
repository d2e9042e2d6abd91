// The floor of a fuzz target: the number of inputs that got through the
// target's set-up into the reader it exists for and were taken by it.  The
// seed replay of the normal build fails when no seed gets that far, so a
// target whose set-up fails on every input, or whose seeds its reader
// refuses, stops the build instead of fuzzing nothing.
#ifndef KORVEL_FUZZ_FUZZ_FLOOR_H
#define KORVEL_FUZZ_FUZZ_FLOOR_H

namespace fuzz_floor {

inline long& Count() {
  static long count = 0;
  return count;
}

// Called by a target once its reader has taken the input.
inline void Reached() { ++Count(); }

}  // namespace fuzz_floor

#endif  // KORVEL_FUZZ_FUZZ_FLOOR_H
