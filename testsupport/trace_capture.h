// Test helper: routes the trace channel of the numeric routines into a
// private file for one scope and sets the message level; Text() returns what
// was written.  Header-only so that it needs only the base library the test
// links anyway.
#ifndef KORVEL_TESTSUPPORT_TRACE_CAPTURE_H
#define KORVEL_TESTSUPPORT_TRACE_CAPTURE_H

#include <string>

#include "base/ftnunits.h"
#include "base/wrunit.h"
#include "testsupport/scoped_env.h"

namespace korvel_test {

class TraceCapture {
 public:
  explicit TraceCapture(int level, int unit = 77) : unit_(unit), file_(dir_.file("trace.txt")) {
    WRUNIT_GetWRUnit(&old_unit_);
    WRUNIT_GetMessageLevel(&old_level_);
    FtnOpenSpec spec;
    spec.action = FtnOpenSpec::kWrite;
    FtnOpen(unit_, file_, spec);
    WRUNIT_SetWRUnit(unit_);
    WRUNIT_SetMessageLevel(level);
  }
  ~TraceCapture() {
    FtnClose(unit_, 1);
    WRUNIT_SetWRUnit(old_unit_);
    WRUNIT_SetMessageLevel(old_level_);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything written so far (the unit is flushed, not closed).
  std::string Text() {
    if (FILE* f = FtnStream(unit_)) std::fflush(f);
    return TempDir::read(file_);
  }

 private:
  int unit_;
  TempDir dir_;
  std::string file_;
  int old_unit_ = 6;
  int old_level_ = 0;
};

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_TRACE_CAPTURE_H
