// The states of the autonomous manikin's actions and activities as keyword
// values.
#ifndef KORVEL_MISC_AUTONOM_ACTION_H
#define KORVEL_MISC_AUTONOM_ACTION_H

#include <cstdio>
#include <string>

#include "misc/autonom/ErrorData.h"

enum EAA_State {
  AA_UNDEFINED = 0,
  AA_NEW = 1,
  AA_WAITING = 2,
  AA_RUNNING = 3,
  AA_ABORTED = 4,
  AA_TERMINATED = 5
};

class CAA_State {
 public:
  CAA_State() = default;
  CAA_State(EAA_State value) : value_(value) {}
  CAA_State& operator=(EAA_State value) {
    value_ = value;
    return *this;
  }
  // "NEW", "WAITING", "RUNNING", "ABORTED", "TERMINATED" (after an
  // optional prefix "AA_STATE_"); anything else is 0.
  CAA_State& operator=(const char* text);
  CAA_State& operator=(const std::string& text) { return *this = text.c_str(); }
  // "New", "Waiting", "Running", "Aborted", "Terminated" or "Undefined"
  // (at most 11 bytes with the NUL).
  void t2s(char* buffer) const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "AA_State"); }
  ErrorData readP(FILE* file, const char* name);
  EAA_State getValue() const { return value_; }
  bool operator==(const CAA_State& o) const { return value_ == o.value_; }
  bool operator!=(const CAA_State& o) const { return value_ != o.value_; }

 private:
  EAA_State value_ = AA_UNDEFINED;
};

#endif  // KORVEL_MISC_AUTONOM_ACTION_H
