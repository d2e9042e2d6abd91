// Pushing a button with one hand: the hand takes its pushing shape, then
// the arm reaches to a point at an offset in front of the button's
// contact point along its direction of operation.
#ifndef KORVEL_MISC_AUTONOM_ACTIONPUSHBUTTON_H
#define KORVEL_MISC_AUTONOM_ACTIONPUSHBUTTON_H

#include <string>

#include "misc/autonom/ActionHand.h"

class CEnvObject;

class CActionPushButton : public CActionHand {
 public:
  explicit CActionPushButton(CObjectBehaviourManager* manager);

  // At most 511 characters are kept; "UNDEFINED_NAME" looks the button up
  // by its id.
  void setButtonName(const char* name);
  const std::string& getButtonName() const { return button_name_; }
  void setButtonID(int id) { button_id_ = id; }
  int getButtonID() const { return button_id_; }
  void setButtonOffset(double offset) { offset_ = offset; }
  double getButtonOffset() const { return offset_; }
  int getStep() const { return step_; }
  // Contact point and direction of operation; ED_FALSE for null or
  // another kind of object.
  ErrorData getButtonData(CEnvObject* object);
  CVHTime getApproxDuration() const override;  // 2000 ms

 protected:
  // 0 the button, 1 the hand's shape, 2 a pause, 3 the reach, 4 done.
  ErrorData act(const CVHTime& now) override;
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  void writeOwn(FILE* file) const override;
  ErrorData readOwn(FILE* file) override;

 private:
  std::string button_name_ = "UNDEFINED_NAME";
  int button_id_ = 0;
  CVector3D contact_;
  CVector3D direction_;
  double offset_ = 0.0;
  int step_ = 0;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONPUSHBUTTON_H
