/*
 * Keeps one manikin of the KVS kernel in step with the running activities and remembers the
 * postures it can return to. init supplies the manager and file names, and initManikin must follow
 * it, since it loads those files and reads the joint names that later calls use. On each update
 * the activities hand over movements, moveLink turns them into kernel calls by joint or body point
 * name, and notify tells the manager that the picture is out of date. Heading and floor level are
 * kept in members with up-to-date flags, and the methods that move or reset the manikin clear
 * these flags where needed.
 */
#include "misc/autonom/ObjectAnimationManager.h"

#include "misc/autonom/ObjectBehaviourManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/ObjectAnimationManagerInternal.h"
#include "misc/autonom/proc_base.h"
#include "ngkernel/flat_interface/kvs.h"

using autonom_animation::StoredPostureData;

// Gives the private nested type the data of StoredPostureData, so that the header needs only a
// declaration. It serves both for the posture put aside by storePosture and for the cached null
// posture.
struct CObjectAnimationManager::StoredPosture : StoredPostureData {};

namespace autonom_animation {

// The kernel fills the joint list and this releases it, so deleting a stored posture is enough on
// every path, including the failed ones.
StoredPostureData::~StoredPostureData() { DestroyListObjectCont(&joints, LT_JOINTS); }

// Result 1902 is accepted like KVSERR_OK, so storing and restoring a posture go on when a sight
// call returns it.
bool SightOk(long result) { return result == KVSERR_OK || result == 1902; }

}  // namespace autonom_animation

using autonom_animation::SightOk;

CObjectAnimationManager::CObjectAnimationManager() : stored_(nullptr), null_posture_(nullptr) {}

CObjectAnimationManager::~CObjectAnimationManager() {
  try {
    freeStored();
    freeNull();
    if (manikin_ >= 0) KVS_DelAllRefPoints(manikin_);
    notify();
  } catch (...) {
    // Nothing leaves a destructor: the callback is the GUI program's.
  }
  // This stands outside the try block, so the activities and postures are released even when the
  // callback throws.
  for (CActivity* a : activities_) delete a;
  activities_.clear();
  delete_list_.clear();
  clearPostures();
}

// Does nothing until init has supplied a manager.
void CObjectAnimationManager::notify() const {
  if (manager_ != nullptr) manager_->notify(MODE_NEEDS_UPDATE);
}

void CObjectAnimationManager::freeStored() {
  delete stored_;
  stored_ = nullptr;
}

// The list of clipped joints describes the cached null posture, so the two are dropped together.
void CObjectAnimationManager::freeNull() {
  delete null_posture_;
  null_posture_ = nullptr;
  null_clipped_.clear();
}

void CObjectAnimationManager::clearPostures() {
  for (CPosture* p : postures_) delete p;
  postures_.clear();
}

bool CObjectAnimationManager::hasStoredPosture() const { return stored_ != nullptr; }

ErrorData CObjectAnimationManager::init(CAutonomObjectManager* manager,
                                        const std::string& last_postures_file,
                                        const std::string& null_posture_file,
                                        const std::string& hypermobility_file) {
  manager_ = manager;
  last_postures_file_ = last_postures_file;
  null_posture_file_ = null_posture_file;
  hypermobility_file_ = hypermobility_file;
  // With the initial posture switch on, the manikin counts as standing easy from the start;
  // resetState makes the same choice.
  current_posture_ = initial_posture_switch_ ? ASV_EASY_STANDING : ASV_STANDING;
  action_state_ = AA_WAITING;
  return ED_TRUE;
}

// Brings posture, heading, floor and activities back to their starting values, but leaves the
// manikin number, the file names and the stored postures alone; initManikin deals with those.
void CObjectAnimationManager::resetState() {
  current_posture_ = initial_posture_switch_ ? ASV_EASY_STANDING : ASV_STANDING;
  action_state_ = AA_WAITING;
  last_posture_ = ASV_STANDING;
  last_anchor_.clear();
  heading_ = CVector3D();
  heading_up_to_date_ = false;
  floor_level_ = 0.0;
  floor_level_up_to_date_ = false;
  floor_ = nullptr;
  last_position_ = CVector3D();
  matrix_ = CMatrix4D::identity();
  deleteVec();
}

// Binds this object to a manikin and may be called again for another one. Everything taken from
// the previous manikin is dropped first, then the joint names are read, then the current angles
// are saved, which needs those names. The return value tells which step failed:
// ED_POSTURE_NOT_LOADED for the hypermobility file, ED_REFPOINTS_NOT_LOADED for the reference
// points, ED_FAILED otherwise.
ErrorData CObjectAnimationManager::initManikin(long manikin, const std::string& refpoints_file) {
  // A negative number means that no manikin was bound yet, so there is no earlier state to reset.
  if (manikin_ >= 0) resetState();
  manikin_ = manikin;
  freeStored();
  freeNull();
  // The two save calls below append to these angle lists, so they must be empty here or the old
  // manikin's angles would stay in front.
  links_.clear();
  last_angles_.clear();
  last_standing_angles_.clear();
  clearPostures();
  getKorvelLinkIDs();
  if (saveLastDefinedPosture() != ED_TRUE || saveLastDefinedStandingPosture() != ED_TRUE ||
      initLastPostures(last_postures_file_) != ED_TRUE) {
    std::printf("Error...\n");
    return ED_FAILED;
  }
  if (KVS_LoadDataSet(manikin_, hypermobility_file_.c_str(), 20012) != KVSERR_OK)
    return ED_POSTURE_NOT_LOADED;
  if (KVS_LoadDataSet(manikin_, refpoints_file.c_str(), DST_REFPOINTS) != KVSERR_OK)
    return ED_REFPOINTS_NOT_LOADED;
  tManState state{};
  if (KVS_GetManState(manikin_, &state) != KVSERR_OK) return ED_FAILED;
  // The shoe model is the state's only text.
  const bool named = state.shoeModel != nullptr && state.shoeModel[0] != '\0';
  // The shoe text is released here, which is why `named` is worked out before; the offset below
  // needs only that flag and the gender.
  kvsFreeString(&state.shoeModel);
  // Key frames and computed postures give the ankles from standing; the
  // kernel's foot points down along the shank at 0 and stands flat at 90
  // degrees about z.  Shoes tilt the standing foot further.
  ankle_offset_ = kStandingAnkle + (!named ? 0.0 : state.gender == GENDER_WOMAN ? -15.2 : -2.9);
  // A level found for an earlier floor does not hold for this manikin; the next getFloorLevel
  // works it out again.
  floor_ = nullptr;
  floor_level_ = 0.0;
  floor_level_up_to_date_ = false;
  notify();
  return ED_OK;
}

// Refills links_ with the generic names of the joints, in the order of the kernel's list. It stops
// at the first joint that has no name and returns ED_FALSE, with the names found so far kept.
ErrorData CObjectAnimationManager::getKorvelLinkIDs() {
  links_.clear();
  tListObject object{};
  if (KVS_GetJointAngleList(manikin_, &object.joints) != KVSERR_OK) {
    DestroyListObjectCont(&object, LT_JOINTS);
    return ED_FALSE;
  }
  ErrorData result = ED_TRUE;
  for (int i = 0; i < object.joints.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikin_, MPM_JOINT, object.joints.ids[i], OF_GENERIC, &name) != KVSERR_OK ||
        name == nullptr) {
      kvsFreeString(&name);
      result = ED_FALSE;
      break;
    }
    links_.emplace_back(name);
    kvsFreeString(&name);
  }
  DestroyListObjectCont(&object, LT_JOINTS);
  return result;
}

// Reads the names on first use. The reference points at the member itself, so its contents change
// when the manikin is initialised again.
const std::vector<std::string>& CObjectAnimationManager::getLinkIDVec() {
  if (links_.empty()) getKorvelLinkIDs();
  return links_;
}

// Reads the list of master postures: the two header keywords, then any number of entries made of
// "Posture", a posture type and a key frame file name relative to the key frame folder. The first
// other token, or the end of the file, closes the list normally. ED_FALSE comes back when the file
// cannot be opened, a header keyword is missing or an entry is broken; postures read before a
// broken entry stay in postures_.
ErrorData CObjectAnimationManager::initLastPostures(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) return ED_FALSE;
  ErrorData result = ED_FALSE;
  char token[KAE_TOKEN_MAX + 1];
  if (gReadParameter(f, "MasterPostureFiles") == ED_TRUE &&
      gReadParameter(f, "PostureStart") == ED_TRUE) {
    result = ED_TRUE;
    const std::string folder = manager_ != nullptr ? manager_->getKeyFramePathName() : ".";
    for (;;) {
      // Cleared before each read so that a failed read cannot leave the previous token to be taken
      // for a new one.
      token[0] = '\0';
      if (gReadSTRING(f, token) != ED_TRUE || std::strcmp(token, "Posture") != 0) break;
      CAniStateVertexType type;
      if (type.read(f) != ED_TRUE) {
        result = ED_FALSE;
        break;
      }
      token[0] = '\0';
      if (gReadSTRING(f, token) != ED_TRUE || token[0] == '\0') {
        result = ED_FALSE;
        break;
      }
      auto* posture = new CPosture;
      posture->setPostureType(type);
      auto* frame = new CKeyFrame;
      const ErrorData loaded = frame->loadKeyFrame(folder + ProcBase::getFileSeperator() + token);
      // The records read belong to the posture either way.
      posture->addKeyFrame(frame);
      if (loaded != ED_TRUE) {
        delete posture;
        result = ED_FALSE;
        break;
      }
      // Only a posture whose key frame loaded gets into the list; from here clearPostures owns the
      // deletion.
      postures_.push_back(posture);
    }
    // Sitting down stores its end posture as the sitting posture: an empty
    // one is kept for it unless the file gave one (two would leave the
    // return to the last defined posture with the empty one).
    bool sitting_listed = false;
    for (const CPosture* p : postures_)
      sitting_listed = sitting_listed || p->getPostureType() == ASV_SITTING;
    if (result == ED_TRUE && !sitting_listed) {
      auto* sitting = new CPosture;
      sitting->setPostureType(ASV_SITTING);
      sitting->addKeyFrame(new CKeyFrame);
      postures_.push_back(sitting);
    }
  }
  std::fclose(f);
  return result;
}

// Deletes the activities and also forgets those marked as ended, whereas resetActivities leaves
// delete_list_ as it is.
ErrorData CObjectAnimationManager::deleteVec() {
  for (CActivity* a : activities_) delete a;
  activities_.clear();
  delete_list_.clear();
  return ED_TRUE;
}

ErrorData CObjectAnimationManager::resetActivities() {
  for (CActivity* a : activities_) delete a;
  activities_.clear();
  return ED_TRUE;
}

// Takes ownership of the activity and returns its new number. Numbers count up from
// activity_counter_, which is not set back when activities are deleted, so a removed activity's
// number is not given out again. A null activity adds nothing and returns the last number.
int CObjectAnimationManager::addActivity(CActivity* activity) {
  if (activity == nullptr) return activity_counter_;
  activities_.push_back(activity);
  activity->setID(++activity_counter_);
  return activity_counter_;
}

CActivity* CObjectAnimationManager::getActivity(int number) const {
  for (CActivity* a : activities_)
    if (a->getID() == number) return a;
  // Null tells the caller that no listed activity has this number, for instance because it has
  // ended and been removed.
  return nullptr;
}

// One step of the animation: every activity is updated and its movements are carried out at once,
// before the next activity is updated, so a later one sees the manikin already moved. Ended
// activities are removed only after the walk.
ErrorData CObjectAnimationManager::update(const CVHTime& now, bool) {
  bool moved = false;
  // An activity may add to the list while it is updated: walk by index.
  for (size_t i = 0; i < activities_.size(); ++i) {
    // The size is checked anew on each turn, so an activity added during the walk is updated in
    // this same step.
    CActivity* activity = activities_[i];
    std::vector<CMovement*> movements;
    activity->update(now, movements);
    if (!movements.empty()) moved = true;
    for (CMovement* m : movements) {
      // The movements belong to this loop once update has returned them, and each is deleted after
      // use.
      moveLink(m->link, *m);
      delete m;
    }
  }
  // Deleting during the walk above would shift the indices and skip an activity, hence the
  // separate list. An entry is deleted only when it is found among the activities, so one listed
  // twice is deleted once.
  for (CActivity* ended : delete_list_) {
    for (size_t i = 0; i < activities_.size(); ++i)
      if (activities_[i] == ended) {
        activities_.erase(activities_.begin() + static_cast<long>(i));
        delete ended;
        break;
      }
  }
  delete_list_.clear();
  // The moved flag is set on every update, while notify runs only when some activity returned a
  // movement.
  if (manager_ != nullptr && manager_->getObjBehManager() != nullptr)
    manager_->getObjBehManager()->setMovedFlag(true);
  if (moved) notify();
  return ED_TRUE;
}

// Saves the position and the angles of each joint but GHZ, whose place is covered by
// last_position_. The angles are appended, so the caller empties last_angles_ first, as
// initManikin does.
ErrorData CObjectAnimationManager::saveLastDefinedPosture() {
  last_position_ = getPosition();
  for (const std::string& link : getLinkIDVec())
    if (link != "GHZ") last_angles_.push_back({link, getKorvelJointAngles(link)});
  return ED_TRUE;
}

ErrorData CObjectAnimationManager::saveLastDefinedStandingPosture() {
  for (const std::string& link : getLinkIDVec())
    if (link != "GHZ") last_standing_angles_.push_back({link, getKorvelJointAngles(link)});
  return ED_TRUE;
}

// Puts the joint angles, line of sight and position aside for restorePosture. A posture already
// stored is kept and the call still returns ED_OK, so of two calls in a row the first one counts.
// An empty joint list stores nothing and is no error either; hasStoredPosture tells the
// difference.
ErrorData CObjectAnimationManager::storePosture() {
  if (stored_ != nullptr) return ED_OK;
  auto* s = new StoredPosture;
  if (KVS_GetJointAngleList(manikin_, &s->joints.joints) != KVSERR_OK ||
      !SightOk(KVS_GetSightInfo(manikin_, &s->eye, &s->sight_angles, &s->sight_length))) {
    delete s;
    return ED_FAILED;
  }
  s->position = getKorvelPosition();
  if (s->joints.joints.count == 0) {
    delete s;
    return ED_OK;
  }
  stored_ = s;
  return ED_OK;
}

// Puts back what storePosture saved: the angles, then the line of sight, then the position, each
// only if the step before succeeded. Without a stored posture there is nothing to do and the
// result is ED_OK.
ErrorData CObjectAnimationManager::restorePosture() {
  if (stored_ == nullptr) return ED_OK;
  ErrorData result = ED_OK;
  if (KVS_SetJointAngles(manikin_, &stored_->joints.joints, 0, nullptr) != KVSERR_OK)
    result = ED_FAILED;
  else if (!SightOk(KVS_MoveLineOfSight(manikin_, stored_->sight_length, AM_ABSOLUTE,
                                        &stored_->sight_angles, AM_ABSOLUTE)))
    result = ED_FAILED;
  else
    setKorvelPosition(stored_->position);
  // The stored posture is used up even after a failure, so a second call does not try again and a
  // new storePosture can take effect.
  freeStored();
  return result;
}

// The first call loads the data set and reads the resulting angles back into a cache; later calls
// set the cached angles without touching the file. The cache holds for one manikin, and
// initManikin drops it.
ErrorData CObjectAnimationManager::setNullPosture() {
  if (null_posture_ != nullptr)
    return KVS_SetJointAngles(manikin_, &null_posture_->joints.joints, 0, nullptr) == KVSERR_OK
               ? ED_OK
               : ED_FAILED;
  // A woman with a shoe model uses a file of her own, named by appending the suffix. If the state
  // cannot be read, the plain file is used.
  std::string file = null_posture_file_;
  tManState state{};
  if (KVS_GetManState(manikin_, &state) == KVSERR_OK) {
    if (state.gender == GENDER_WOMAN && state.shoeModel != nullptr && state.shoeModel[0] != '\0')
      file += ".Female.Pelko";
    kvsFreeString(&state.shoeModel);
  }
  if (KVS_LoadDataSet(manikin_, file.c_str(), DST_POSTURE) != KVSERR_OK) return ED_FAILED;
  // The angles are read back from the kernel rather than taken from the file, because the joints
  // may have been held at their limits.
  auto* cached = new StoredPosture;
  if (KVS_GetJointAngleList(manikin_, &cached->joints.joints) != KVSERR_OK) {
    delete cached;
    return ED_FAILED;
  }
  null_posture_ = cached;
  // Every angle the data set leaves off 0 is a limit the joint holds it at.
  null_clipped_.clear();
  const tJointAngleList& list = cached->joints.joints;
  for (int j = 0; j < list.count; ++j) {
    if (list.angles[j][0] == 0.0 && list.angles[j][1] == 0.0 && list.angles[j][2] == 0.0) continue;
    char* name = nullptr;
    if (KVS_MapId2Name(manikin_, MPM_JOINT, list.ids[j], OF_GENERIC, &name) == KVSERR_OK && name)
      null_clipped_.push_back(name);
    kvsFreeString(&name);
  }
  return ED_OK;
}

// An empty joint list means no posture at all: position and rotation are then ignored too.
ErrorData CObjectAnimationManager::setPosture(const std::vector<CKeyFrameJointData*>& joints,
                                              const CVector3D& position, const CAngle3D& rotation) {
  if (joints.empty()) return ED_OK;
  for (const CKeyFrameJointData* j : joints)
    if (j != nullptr) setKorvelJointAngles(j->name, j->angles);
  // Position and rotation come after the joints, so they decide where the manikin ends up even if
  // the list has an entry for GHZ.
  setKorvelPosition(position);
  setKorvelRotation(rotation);
  return ED_OK;
}

// Translates a joint name into the kernel's number, or -1 if the name is unknown; callers test for
// a negative id before they go on.
long CObjectAnimationManager::jointId(const std::string& name) const {
  long id = -1;
  if (KVS_MapName2Id(manikin_, MPM_JOINT, name.c_str(), &id) != KVSERR_OK) return -1;
  return id;
}

// Body points have names of their own kind, so a name found by jointId need not be found here, and
// the other way round.
long CObjectAnimationManager::pointId(const std::string& name) const {
  long id = -1;
  if (KVS_MapName2Id(manikin_, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK) return -1;
  return id;
}

CVector3D CObjectAnimationManager::getKorvelAbsJointPosition(const std::string& joint) const {
  t3DPoint p{};
  const long id = jointId(joint);
  if (id < 0 || KVS_GetBodyPointCoords(manikin_, id, &p) != KVSERR_OK) {
    std::printf("getKorvelJointPos Error...\n");
    // The zero vector stands for a failure, which a caller cannot tell from a joint at the origin.
    return CVector3D();
  }
  return CVector3D(p.x, p.y, p.z);
}

CAngle3D CObjectAnimationManager::getKorvelJointAngles(const std::string& joint) const {
  t3DAngle a = {0, 0, 0};
  const long id = jointId(joint);
  if (id < 0 || KVS_GetJointAngles(manikin_, id, &a) != KVSERR_OK) {
    std::printf("getKorvelJointAngles Error...\n");
    return CAngle3D();
  }
  return CAngle3D(a[0], a[1], a[2]);
}

ErrorData CObjectAnimationManager::setKorvelJointAngles(const std::string& joint,
                                                        const CAngle3D& angles) {
  const t3DAngle a = {angles.x, angles.y, angles.z};
  const long id = jointId(joint);
  if (id < 0 || KVS_MoveJoint(manikin_, id, &a, AM_ABSOLUTE) != KVSERR_OK) {
    std::printf("setKorvelJointAngles Error...\n");
    return ED_FALSE;
  }
  return ED_TRUE;
}

// Adds the change to the current angles, axis by axis, and sets the sum as absolute angles: 30
// degrees with a change of -10 is set as 20.
ErrorData CObjectAnimationManager::setKorvelJointAnglesRel(const std::string& joint,
                                                           const CAngle3D& change) {
  t3DAngle a = {0, 0, 0};
  const long id = jointId(joint);
  if (id < 0 || KVS_GetJointAngles(manikin_, id, &a) != KVSERR_OK) {
    std::printf("setKorvelJointAngles Error...\n");
    return ED_FALSE;
  }
  return setKorvelJointAngles(joint, CAngle3D(a[0] + change.x, a[1] + change.y, a[2] + change.z));
}

CMatrix4D CObjectAnimationManager::getRotationM() const {
  const CAngle3D a = getKorvelRotation();
  const double f = M_PI / 180.0;
  CMatrix4D m = CMatrix4D::identity();
  // The kernel's rotation is in degrees and the builder wants radians. VHC_ZYX yields R_X * R_Y *
  // R_Z, so the turn about Z acts first.
  m.createRotationMatrix(a.x * f, a.y * f, a.z * f, VHC_ZYX);
  return m;
}

// The place of the joint GHZ as the kernel has it; getPosition adds the manager's stored position
// when the initial posture switch is on.
CVector3D CObjectAnimationManager::getKorvelPosition() const {
  t3DPoint p{};
  const long id = jointId("GHZ");
  if (id < 0 || KVS_GetBodyPointCoords(manikin_, id, &p) != KVSERR_OK) {
    std::printf("getFirstLinkAbsJointPos Error...\n");
    return CVector3D();
  }
  return CVector3D(p.x, p.y, p.z);
}

CVector3D CObjectAnimationManager::getPosition() const {
  CVector3D p = getKorvelPosition();
  if (initial_posture_switch_ && manager_ != nullptr) p += manager_->getStoredPosition();
  return p;
}

// Translates the whole manikin so that the given body point comes to the position; the posture
// does not change. The name is looked up as a body point, whereas moveKorvelJointRel looks up a
// joint.
ErrorData CObjectAnimationManager::moveKorvelJoint(const std::string& point,
                                                   const CVector3D& position) {
  const long id = pointId(point);
  const t3DPoint p = {position.x, position.y, position.z};
  if (id < 0 || KVS_TranslateManikin(manikin_, AM_ABSOLUTE, &p, id) != KVSERR_OK) return ED_FALSE;
  return ED_TRUE;
}

ErrorData CObjectAnimationManager::moveKorvelJointRel(const std::string& joint,
                                                      const CVector3D& offset) {
  const long id = jointId(joint);
  const t3DPoint p = {offset.x, offset.y, offset.z};
  if (id < 0 || KVS_TranslateManikin(manikin_, AM_INCREMENTAL, &p, id) != KVSERR_OK)
    return ED_FALSE;
  return ED_TRUE;
}

ErrorData CObjectAnimationManager::getKorvelRefPointPos(const std::string& point,
                                                        CVector3D& position) const {
  t3DPoint p{};
  const long id = pointId(point);
  // The output is written only on success, so after ED_FAILED the caller's vector still has its
  // old value.
  if (id < 0 || KVS_GetBodyPointCoords(manikin_, id, &p) != KVSERR_OK) return ED_FAILED;
  position = CVector3D(p.x, p.y, p.z);
  return ED_OK;
}

// Finds the joint one step nearer the root: from a joint through its incoming element, from a body
// point through the element that carries it, and then to that element's start joint. The result is
// empty when the name is unknown or one of the steps fails, so callers can use that to end a walk
// up the chain.
std::string CObjectAnimationManager::getFatherOf(const std::string& name) const {
  char* element = nullptr;
  const long joint = jointId(name);
  if (joint >= 0) {
    if (KVS_GetIncomingElement(manikin_, joint, &element) != KVSERR_OK) element = nullptr;
  } else if (pointId(name) >= 0) {
    long type = 0;
    if (KVS_MapElement2Type(manikin_, name.c_str(), &element, &type) != KVSERR_OK)
      element = nullptr;
  }
  std::string result;
  long start = -1;
  char* generic = nullptr;
  if (element != nullptr && KVS_GetStartJoint(manikin_, element, &start) == KVSERR_OK &&
      KVS_MapId2Name(manikin_, MPM_JOINT, start, OF_GENERIC, &generic) == KVSERR_OK &&
      generic != nullptr)
    result = generic;
  kvsFreeString(&generic);
  kvsFreeString(&element);
  return result;
}

// Notifies at once, unlike moveLink, whose caller update gathers the movements and notifies once
// at the end. ED_TRUE is returned even if the joint was not found.
ErrorData CObjectAnimationManager::setLinkAngle(const std::string& link, const CAngle3D& angles) {
  setKorvelJointAngles(link, angles);
  notify();
  return ED_TRUE;
}

// Carries out one movement; a rotation takes precedence over a translation. False means only that
// the movement held neither, since the results of the kernel calls are not passed on.
bool CObjectAnimationManager::moveLink(const std::string& link, const CMovement& movement) {
  if (movement.rotation) {
    if (link == "GHZ") {
      // Turning the root turns the whole body, so the remembered heading no longer holds.
      heading_up_to_date_ = false;
      // With the initial posture switch on, the root stays where it is in the kernel; the movement
      // counts as done.
      if (initial_posture_switch_) return true;
    }
    if (movement.relative)
      setKorvelJointAnglesRel(link, movement.angles);
    else
      setKorvelJointAngles(link, movement.angles);
    return true;
  }
  if (!movement.translation_valid) return false;
  if (link == "GHZ" && initial_posture_switch_) {
    heading_up_to_date_ = false;
    return true;
  }
  if (movement.relative)
    moveKorvelJointRel(link, movement.translation);
  else
    moveKorvelJoint(link, movement.translation);
  return true;
}

// Works the heading out anew on each call, without looking at heading_up_to_date_. All heading
// methods share heading_, so the last call decides what it holds.
CVector3D CObjectAnimationManager::getHeading(bool use_head) {
  if (use_head)
    updateHeadHeading();
  else
    updateHeading();
  return heading_;
}

CVector3D CObjectAnimationManager::getPelvisHeading(const std::string& link) {
  updatePelvisHeading(link);
  return heading_;
}

// The z part is dropped, so the heading lies level however the pelvis is tilted. If the kernel
// call fails, heading_ keeps its former value.
ErrorData CObjectAnimationManager::updateHeading() {
  long id = -1;
  t3DPoint origin{};
  t3DVector x{}, y{}, z{};
  if (KVS_MapName2Id(manikin_, MPM_ELEMENT, "BEC", &id) != KVSERR_OK ||
      KVS_GetElementCoordSys(manikin_, id, &origin, &x, &y, &z) != KVSERR_OK)
    return ED_FAILED;
  // The pelvis frame's y axis points backwards (the kernel's start frame:
  // x up, y back, z to the right).
  heading_ = CVector3D(-y.x, -y.y, 0.0);
  heading_.normalize();
  heading_up_to_date_ = true;
  return ED_TRUE;
}

ErrorData CObjectAnimationManager::updateHeadHeading() {
  tEyeCoordInfo info{};
  KVS_GetCurEyeCoordInfo(manikin_, &info);
  // The direction from the eye to the fixation point; unlike the pelvis heading it keeps its z
  // part, so looking down gives a heading that points down.
  heading_ = CVector3D(info.fixation.x - info.eye.x, info.fixation.y - info.eye.y,
                       info.fixation.z - info.eye.z);
  heading_.normalize();
  heading_up_to_date_ = true;
  return ED_TRUE;
}

// Links other than GHUL and GHUR leave heading_ as it was and still return ED_TRUE.
ErrorData CObjectAnimationManager::updatePelvisHeading(const std::string& link) {
  double up = 0.0;
  if (link == "GHUL")
    up = 1.0;
  else if (link == "GHUR")
    up = -1.0;
  else
    return ED_TRUE;
  updateHeading();
  // Based on the fresh pelvis heading from updateHeading; the two links differ only in the sign of
  // the up vector.
  heading_ = CVector3D(0, 0, up) | heading_;
  heading_.normalize();
  return ED_TRUE;
}

// The floor is only referred to here and is not deleted by this class. Without a floor the level
// is worked out from the legs at once.
void CObjectAnimationManager::setFloor(CBaseFloor* floor) {
  floor_ = floor;
  if (floor_ != nullptr) {
    floor_level_ = floor_->getFloorLevel();
    floor_level_up_to_date_ = true;
  } else {
    resetFloorLevelUpToDate();
  }
}

// Returns the remembered level while its flag is set. Otherwise a given floor decides, and without
// one the level lies below the pelvis by the longer leg: a height of 100 with legs of 90 and 85
// gives 10. The longer leg is taken because a bent or lifted one does not reach the ground.
double CObjectAnimationManager::getFloorLevel() {
  if (floor_level_up_to_date_) return floor_level_;
  if (floor_ != nullptr) {
    floor_level_ = floor_->getFloorLevel();
  } else {
    double left = 0.0, right = 0.0;
    getKorvelLeftLegLength(left);
    getKorvelRightLegLength(right);
    floor_level_ = getPosition().z - (left > right ? left : right);
  }
  floor_level_up_to_date_ = true;
  return floor_level_;
}

// Clears the flag and calculates again immediately, so the level is that of the present posture
// and not of the next query.
void CObjectAnimationManager::resetFloorLevelUpToDate() {
  floor_level_up_to_date_ = false;
  getFloorLevel();
}

// Takes the height of one foot's reference point as the floor, or 0 when the point cannot be read.
// Dropping floor_ and setting the flag make this level hold until it is reset or another floor is
// set.
void CObjectAnimationManager::setFloorLevelByFoot(bool left) {
  CVector3D p;
  floor_level_ =
      getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_BOF" : "AUTONOM_RP_RIGHT_BOF", p) == ED_OK ? p.z
                                                                                              : 0.0;
  floor_ = nullptr;
  floor_level_up_to_date_ = true;
}
