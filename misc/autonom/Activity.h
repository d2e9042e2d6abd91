// An elementary activity of the autonomous manikin, as the animation
// manager runs it, and the movement record that activities hand it.
#ifndef KORVEL_MISC_AUTONOM_ACTIVITY_H
#define KORVEL_MISC_AUTONOM_ACTIVITY_H

#include <string>
#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/Angle3D.h"
#include "misc/autonom/AniState.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/autonom/VHTime.h"
#include "misc/autonom/Vector3D.h"

// One movement of a link: a rotation of the joint (absolute or relative),
// or a translation that puts the named point at (or moves it by) a vector.
struct CMovement {
  std::string link;
  bool relative = false;
  bool rotation = false;
  CAngle3D angles;
  CMatrix4D matrix = CMatrix4D::identity();
  bool translation_valid = false;
  CVector3D translation;
  int count = 1;
};

class CActivity {
 public:
  virtual ~CActivity() = default;

  int getID() const { return id_; }
  void setID(int id) { id_ = id; }
  CAA_State getState() const { return state_; }
  void setState(CAA_State state) { state_ = state; }

  // Advances the activity to `now` and appends the movements of that time
  // (owned by the caller from then on); true when it appended any.
  virtual bool update(const CVHTime& now, std::vector<CMovement*>& movements) = 0;

 protected:
  int id_ = 0;
  CAA_State state_ = AA_NEW;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIVITY_H
