// Translating: gliding the whole manikin, standing, to a point or to an
// environment object (a ladder's or stairs' lowest rank, a seat, a step);
// a manikin that is not standing first stands up.
#ifndef KORVEL_MISC_AUTONOM_ACTIONTRANSLATE_H
#define KORVEL_MISC_AUTONOM_ACTIONTRANSLATE_H

#include <string>

#include "misc/autonom/Action.h"

class CActionTranslate : public CAction {
 public:
  explicit CActionTranslate(CObjectBehaviourManager* manager)
      : CActionTranslate(ACTION_TRANSLATE, manager) {}
  void setTargetPosition(const CVector3D& target) { target_ = target; }
  const CVector3D& getTargetPosition() const { return target_; }
  const std::string& getTargetName() const { return target_name_; }
  CVHTime getApproxDuration() const override;  // 2000 ms

 protected:
  CActionTranslate(CActionType type, CObjectBehaviourManager* manager) : CAction(type, manager) {}
  // TERMINATED within 5.0 of the target; else a move into STANDING, or
  // (standing) the translation activity, awaited.  ED_TRUE.
  ErrorData act(const CVHTime& now) override;
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  // A name is looked up (ED_FALSE, the old name kept, when that fails);
  // without one the record's coordinates are the target.
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  // "TargetName" or "TargetPosition" with one decimal.
  void writeOwn(FILE* file) const override;
  // "TargetPosition" x y z, or "TargetName" name; anything else (also
  // "TargetID": objects are never found by number) is ED_FALSE.
  ErrorData readOwn(FILE* file) override;
  // The target of an environment object: a ladder's or stairs' lowest
  // rank, a seat's or step's own position; ED_FALSE for none, and for
  // another kind (which also terminates the action).
  ErrorData getObjectPosition(const char* name, int number);
  // Beaming stands the manikin at the target from the first tick.
  virtual bool beams() const { return false; }

  CVector3D target_;
  std::string target_name_;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONTRANSLATE_H
