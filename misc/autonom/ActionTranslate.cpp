/*
 * Brings the manikin to a target point over several act calls: one may be needed to get it into
 * STANDING, one starts the glide, and one finds it near enough and ends the action. The target is
 * given as coordinates or taken from an environment object, which is looked up when the record or
 * file is read and not again while moving. A non-empty target_name_ makes records and files carry
 * the name instead of the coordinates.
 */
#include "misc/autonom/ActionTranslate.h"

#include "base/str.h"
#include "misc/anthro/kaeutils.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/AcvTranslate.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"

CVHTime CActionTranslate::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

ErrorData CActionTranslate::act(const CVHTime& now) {
  if (ani_ == nullptr) return ED_FALSE;
  // Tested before the posture, so a manikin already near the target ends here without standing up.
  // Being 3 off in x and 4 in y is a distance of 5.0 and still counts as arrived.
  if ((target_ - ani_->getPosition()).length() <= 5.0) {
    state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  if (ani_->getCurrentPosture().getValue() == ASV_STANDING) {
    auto* glide = new CAcvTranslate(this);
    glide->setTargetPosition(target_);
    if (beams()) glide->setBeamFactor(true);
    initAcv(glide, now);
    setDependencyOnActivity(addActivity(glide));
    return ED_TRUE;
  }
  QueueMoveIntoPosture(*this, now, ASV_STANDING, speed_);
  return ED_TRUE;
}

ErrorData CActionTranslate::initData(const CAction& other) {
  target_ = static_cast<const CActionTranslate&>(other).target_;
  return ED_TRUE;
}

ErrorData CActionTranslate::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomBeamData& d = record->data.beam;
  if (target_name_.empty()) {
    d.target_position[0] = target_.x;
    d.target_position[1] = target_.y;
    d.target_position[2] = target_.z;
    d.target_name = nullptr;
    return ED_TRUE;
  }
  // Name and coordinates exclude each other: the zeros are only filler, since setVHBOwn looks the
  // name up again whenever there is one.
  d.target_position[0] = d.target_position[1] = d.target_position[2] = 0.0;
  d.target_name = StrNewF2(target_name_.c_str(), __FILE__, __LINE__);
  return d.target_name != nullptr ? ED_TRUE : ED_FALSE;
}

ErrorData CActionTranslate::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomBeamData& d = record->data.beam;
  if (d.target_name != nullptr) {
    if (getObjectPosition(d.target_name, 0) != ED_TRUE) return ED_FALSE;
    target_name_ = d.target_name;
    return ED_TRUE;
  }
  target_ = CVector3D(d.target_position[0], d.target_position[1], d.target_position[2]);
  target_name_.clear();
  return ED_TRUE;
}

void CActionTranslate::writeOwn(FILE* file) const {
  if (!target_name_.empty())
    std::fprintf(file, "TargetName\t%s\n", target_name_.c_str());
  else
    std::fprintf(file, "TargetPosition\t%.1f %.1f %.1f\n", target_.x, target_.y, target_.z);
}

ErrorData CActionTranslate::readOwn(FILE* file) {
  const std::string token = autonom_keyword::ReadTokenOrEnd(file);
  if (token == "TargetPosition") {
    // Read into a local, so a triple that breaks off after y leaves the old target and name in
    // force.
    CVector3D p;
    if (!autonom_keyword::ReadNumber(file, p.x) || !autonom_keyword::ReadNumber(file, p.y) ||
        !autonom_keyword::ReadNumber(file, p.z))
      return ED_FALSE;
    target_ = p;
    target_name_.clear();
    return ED_TRUE;
  }
  if (token == "TargetName") {
    const std::string name = autonom_keyword::ReadTokenOrEnd(file);
    if (name.empty() || getObjectPosition(name.c_str(), 0) != ED_TRUE) return ED_FALSE;
    target_name_ = name;
    return ED_TRUE;
  }
  if (token == "TargetID") {
    const int number = gReadINT(file);
    return getObjectPosition(nullptr, number);
  }
  return ED_FALSE;
}

ErrorData CActionTranslate::getObjectPosition(const char* name, int number) {
  CEnvObject* object = getTopologyObject(name, number);
  if (object == nullptr) return ED_FALSE;
  switch (object->getType()) {
    case EOT_LADDER:
    case EOT_STAIRS: {
      // Without ranks there is no lowest one; the lookup fails and the old target stays.
      const CBaseRanks* lowest = static_cast<CBaseStepBasedObj*>(object)->getLowestRank();
      if (lowest == nullptr) return ED_FALSE;
      target_ = lowest->getTranslation();
      return ED_TRUE;
    }
    case EOT_SEAT:
    case EOT_STEP:
      target_ = object->getTranslation();
      return ED_TRUE;
    default:
      state_ = AA_TERMINATED;
      return ED_FALSE;
  }
}
