#include "misc/autonom/Activity.h"

#include <cmath>

#include "misc/autonom/ActionSitOn.h"
#include "misc/autonom/ActionWalkTopology.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectTimeManager.h"

CActivity::~CActivity() {
  owner_ = nullptr;
  ani_ = nullptr;
}

ErrorData CActivity::init(CObjectAnimationManager* animation, CObjectTimeManager* time) {
  if (animation == nullptr || time == nullptr) return ED_FALSE;
  ani_ = animation;
  time_ = time;
  time_->addTimeIndex(start_index_);
  return ED_TRUE;
}

bool CActivity::activate(const CVHTime&, std::vector<CMovement*>&) { return true; }

ErrorData CActivity::calcTimeRange() {
  if (owner_ != nullptr && owner_->getImmediate()) {
    duration_.set(1, 0, 0, 0);
  } else {
    duration_ = std_duration_ * speed_;
  }
  end_index_ = start_index_ + duration_;
  return ED_TRUE;
}

bool CActivity::update(const CVHTime& now, std::vector<CMovement*>& movements) {
  bool result = false;
  if (state_ == AA_NEW) {
    calcTimeRange();
    if (time_ != nullptr) time_->addTimeIndex(end_index_);
    if (ani_ != nullptr) ani_->setStandingMarker(false);
    changeState(AA_RUNNING);
  }
  if (state_ == AA_NEW || state_ == AA_RUNNING) {
    if (ani_ != nullptr) ani_->setStandingMarker(false);
    if (start_index_ <= now && now <= end_index_) result = activate(now, movements);
    if (now == end_index_) {
      changeState(AA_TERMINATED);
      if (ani_type_.getValue() == ASE_STANDING && ani_ != nullptr) ani_->setStandingMarker(true);
    }
    if (now < start_index_) changeState(AA_ABORTED);
  }
  if (state_ == AA_ABORTED || state_ == AA_TERMINATED) {
    if (ani_ != nullptr && ani_type_.getValue() == ASE_STANDING) ani_->setStandingMarker(true);
    if (time_ != nullptr) time_->addTimeIndex(now + 1);
    if (ani_ != nullptr) {
      ani_->addToDeleteList(this);
      if (state_ == AA_TERMINATED) {
        const int p = ani_->getCurrentPosture().getValue();
        if (p != ASV_AFTER_HAND_POSITION && p != ASV_AFTER_REACH) ani_->setLastDefinedPosture(p);
      }
    }
  }
  return result;
}

void CActivity::updateFloor() {
  // Standing up from a seat: the manikin stands on the seat's floor.
  if (owner_ != nullptr && owner_->getType().getValue() == ACTION_SIT_ON &&
      type_.getValue() == 1) {
    if (CEnvObject* seat = static_cast<CActionSitOn*>(owner_)->getTopoObject())
      if (seat->getType() == EOT_SEAT) {
        ani_->setFloor(static_cast<CBaseSeat*>(seat)->getBaseFloor());
        return;
      }
  }
  // The end of a climb step: the floor under the foot that stands, the
  // object's end or start floor when it lies within 10 of either.
  const int kind = owner_ != nullptr ? owner_->getType().getValue() : 0;
  if (kind >= ACTION_LADDER_CLIMB_UP && kind <= ACTION_STAIR_CASE_DOWN) {
    auto* climb = static_cast<CActionWalkTopology*>(owner_);
    CEnvObject* object = climb->getTopoObject();
    if (object != nullptr &&
        (object->getType() == EOT_LADDER || object->getType() == EOT_STAIRS)) {
      const auto* ranks = static_cast<CBaseStepBasedObj*>(object);
      ani_->setFloorLevelByFoot(!climb->isCurrentStepLeft());
      CBaseFloor* end = ranks->getEndBaseFloor();
      CBaseFloor* start = ranks->getStartBaseFloor();
      if (end != nullptr && std::fabs(ani_->getFloorLevel() - end->getFloorLevel()) < 10.0)
        ani_->setFloor(end);
      if (start != nullptr && std::fabs(ani_->getFloorLevel() - start->getFloorLevel()) < 10.0)
        ani_->setFloor(start);
      return;
    }
  }
  ani_->resetFloorLevelUpToDate();
}

ErrorData CActivity::changeState(const CAA_State& state) {
  state_ = state;
  const EAA_State s = state.getValue();
  if (s != AA_RUNNING && s != AA_ABORTED && s != AA_TERMINATED) return ED_FALSE;
  if (!reporting_ || ani_ == nullptr) return ED_TRUE;
  if (s == AA_RUNNING) {
    ani_->setActionState(AA_NEW);  // 1: running
    ani_->setCurrentAniType(ani_type_);
    ani_->setCurrentPosture(0);
  } else if (s == AA_ABORTED) {
    ani_->setActionState(AA_UNDEFINED);  // 0: aborted
    ani_->setCurrentAniType(0);
    ani_->setCurrentPosture(0);
  } else {
    ani_->setActionState(AA_WAITING);  // 2: finished
    ani_->setCurrentAniType(0);
    ani_->setCurrentPosture(end_posture_);
    // Seats, stairs and ladders set their floors with their owners' own
    // data; every other standing end looks for the floor again.
    if (end_posture_.getValue() == ASV_STANDING) updateFloor();
  }
  return ED_TRUE;
}

ErrorData CActivity::calcPelvisTransformationUsingAnchor(
    const std::string& anchor, const std::vector<CKeyFrameJointData*>* joints, CAngle3D& rotation,
    CVector3D& shift) {
  if (anchor.empty() || ani_ == nullptr) return ED_FALSE;
  if (anchor == "GHZ") {
    rotation = ani_->getRotation();
    shift = CVector3D();
    return ED_TRUE;
  }
  std::string first = anchor;
  for (int guard = 0; guard < 256; ++guard) {
    const std::string father = ani_->getFatherOf(first);
    if (father.empty()) return ED_FALSE;
    if (father == "GHZ") break;
    first = father;
    if (guard == 255) return ED_FALSE;
  }
  CMatrix4D m1 = CMatrix4D::identity(), m2 = CMatrix4D::identity();
  CVector3D a, b;
  static const std::vector<CKeyFrameJointData*> kNone;
  ani_->getKorvelAnchorInfos(first, anchor, joints != nullptr ? *joints : kNone, m1, a, m2, b);
  // The chain matrices are given in the pelvis element's frame, which the
  // kernel places as F = S * D * R * D: S its fixed start frame, R the
  // global rotation matrix of the pelvis angles (convention 15) and D the
  // half turn about x between the two.  The anchor keeps its orientation,
  // F' * M2 = F * M1, when R' = R * D * M1 * M2^-1 * D.
  const CMatrix4D half_turn(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
  CMatrix4D m2i = m2;
  m2i.invert();
  const CMatrix4D r = ani_->getRotationM() * half_turn * m1 * m2i * half_turn;
  rotation.convert(VHC_ZYX, r);
  CVector3D p1, p2;
  ani_->getKorvelAnchorPosByPelvis(rotation, b, p1);
  ani_->getKorvelAnchorPosByPelvis(ani_->getRotation(), a, p2);
  shift = p2 - p1;
  return ED_TRUE;
}

CMatrix4D CActivity::getRelLO(const std::string& link,
                              const std::vector<CKeyFrameJointData*>* joints) const {
  CMatrix4D m = CMatrix4D::identity();
  if (joints == nullptr) return m;
  for (const CKeyFrameJointData* j : *joints)
    if (j != nullptr && j->name == link) {
      m = CMatrix4D::identity();
      m.createRotationMatrix(j->angles, VHC_XYZ);
    }
  return m;
}
