// A guard over one part of the active manikin's state for the extent of a
// calculation: the constructor takes a snapshot of the part, restore()
// puts it back, and the destructor puts back a snapshot still held.
#ifndef KORVEL_MISC_PROCESS_MIRTH_MIRTHSAVE_H
#define KORVEL_MISC_PROCESS_MIRTH_MIRTHSAVE_H

#include "base/baseutils.h"

class MirthSave {
 public:
  // content: TAC_POSTURE, TAC_RESTRICTIONS, TAC_SKINPOINTS,
  // TAC_BODYMEASURES or TAC_REFPOINTS of the active manikin.  MirthError
  // 20 for TAC_ALL (before the kernel is asked), 19 without an active
  // manikin, 20 when the kernel cannot save.  Nothing is held after a throw.
  explicit MirthSave(long content);
  // The same for a given manikin instead of the active one (MirthError 20
  // also for an unknown manikin).
  MirthSave(long content, long manikin);
  // Restores a snapshot still held; never throws, and a failure is written
  // to the log at "Errors" (the calculation's own error is the one that
  // reaches the caller).
  ~MirthSave();
  MirthSave(const MirthSave&) = delete;
  MirthSave& operator=(const MirthSave&) = delete;

  // Puts the snapshot back and releases it (nothing when none is held).
  // MirthError 21 when the kernel refuses; the snapshot is then still held
  // and the destructor tries once more.
  void restore();

 private:
  void save();

  bool saved_ = false;
  long manikin_ = 0;
  long content_ = 0;
  tDataRecord record_{};
};

#endif  // KORVEL_MISC_PROCESS_MIRTH_MIRTHSAVE_H
