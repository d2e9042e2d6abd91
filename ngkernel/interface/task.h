// The object-interface facade of a manikin's task (its restriction set).
// The facade never deletes the set.  An undestroyable facade (handed out by
// the kernel, which keeps it alive) may be neither copied nor destroyed by
// its user: copying it throws, destroying or assigning over it writes a
// warning to the standard error stream.
#ifndef KORVEL_NGKERNEL_INTERFACE_TASK_H
#define KORVEL_NGKERNEL_INTERFACE_TASK_H

#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"

namespace NSKorvel {
namespace NSInterface {

class Task {
 public:
  Task(NSCommonCode::NSPosturePrediction::RestrSet* set, bool undestroyable)
      : set_(set), undestroyable_(undestroyable) {}
  // InterfaceException 20003 when `other` is undestroyable.
  Task(const Task& other);
  // Self-assignment does nothing.  Over an undestroyable target: the
  // warning; from an undestroyable source: InterfaceException 20003 and the
  // target keeps its fields.
  Task& operator=(const Task& other);
  virtual ~Task();

  NSCommonCode::NSPosturePrediction::RestrSet* getObject() const { return set_; }
  bool isValid() const { return set_ != nullptr; }
  bool isUndestroyable() const { return undestroyable_; }

 private:
  NSCommonCode::NSPosturePrediction::RestrSet* set_;
  bool undestroyable_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_TASK_H
