/*
 * Implements the objects of the manikin's environment, which hold a reference name and look up
 * their geometry through it on each query, and the key frames owned by a posture. Links between
 * objects, such as a seat's floor, are kept as names too and resolved through the manager when
 * asked for. load and save handle the reference line and pass the rest to the type's loadData and
 * saveData. The text format is keyword and value in a fixed order, and as keywords are not checked
 * on reading, each loadData must follow the order of its saveData.
 */
#include "misc/autonom/EnvObject.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>

#include "base/baseutils.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/KeyFrame.h"
#include "topocon/CTopoObjReference.h"

const char* const kEnvNoName = "<>";

namespace {

// An empty name would leave a keyword without a value in the saved text and shift what is read
// after it; the placeholder keeps one word there.
std::string OrNoName(const std::string& name) { return name.empty() ? kEnvNoName : name; }

// The reference's geometry: the point for a point (when `point`), the centre
// for a circle (when `circle`), the root point for a plane (when `plane`);
// false and zero otherwise.
bool Resolve(const std::string& reference, bool point, bool circle, bool plane, CBase3D& out) {
  out = CBase3D();
  ScopedGeoObject g;
  if (!CTopoObjReference::resolveObjectReference(reference, &g.r)) return false;
  const t3DPoint* p = nullptr;
  if (point && g.r.type == GT_POINT)
    p = &g.r.data.point;
  else if (circle && g.r.type == GT_CIRCLE)
    p = &g.r.data.circle.center;
  else if (plane && g.r.type == GT_PLANE)
    p = &g.r.data.planePV.point;
  if (p == nullptr) return false;
  // p points into g, so the coordinates are copied out before g leaves scope.
  out = CBase3D(p->x, p->y, p->z);
  return true;
}

// Each reader takes a keyword (not checked) and the values; false, the
// field unchanged, when they do not parse.
bool ReadVector(std::istream& in, CBase3D& v) {
  std::string keyword;
  CBase3D read;
  if (!(in >> keyword >> read.x >> read.y >> read.z)) return false;
  v = read;
  return true;
}

template <class T>
bool ReadValue(std::istream& in, T& v) {
  std::string keyword;
  T read{};
  if (!(in >> keyword >> read)) return false;
  v = read;
  return true;
}

bool ReadName(std::istream& in, std::string& name) {
  std::string keyword, read;
  if (!(in >> keyword >> read)) return false;
  name = read;
  return true;
}

void WriteVector(std::ostream& out, const char* keyword, const CBase3D& v) {
  out << keyword << ' ' << v.x << ' ' << v.y << ' ' << v.z << '\n';
}

}  // namespace

CEnvObject::CEnvObject(const std::string& name, EEnvObjectType type, const std::string& reference)
    : type_(type), name_(name), reference_(OrNoName(reference)) {}

void CEnvObject::setReferenceName(const std::string& reference) {
  reference_ = OrNoName(reference);
}

// An object without a manager of its own falls back on the shared instance, so name lookups work
// for it too.
CEnvObjectManager* CEnvObject::getManager() const {
  return manager_ != nullptr ? manager_ : CEnvObjectManager::getInstance();
}

// Names are read back with >>, which stops at white space: "left seat" would come back as "left",
// and "seat" would be taken for the next keyword. The loop uses unsigned char because isspace is
// undefined for negative values.
bool CEnvObject::isWritableName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (std::isspace(c) || c == '\0') return false;
  return true;
}

bool CEnvObject::load(std::istream& in) {
  std::string keyword, reference;
  if (!(in >> keyword >> reference)) return false;
  // The reference is replaced before the type's own data is read, so a false from loadData leaves
  // the new reference in place.
  reference_ = reference;
  return loadData(in);
}

// False may come after the reference line has been written, because saveData checks the names it
// writes itself.
bool CEnvObject::save(std::ostream& out) const {
  if (!isWritableName(reference_)) return false;
  out << "reference " << reference_ << '\n';
  return saveData(out);
}

// Accepts a circle or a plane; a point reference, like one that does not resolve, gives the
// origin. getFloorLevel is then 0, the same as for a floor at height 0.
CBase3D CBaseFloor::getTranslation() const {
  CBase3D p;
  Resolve(getReferenceName(), false, true, true, p);
  return p;
}

double CBaseFloor::getFloorLevel() const { return getTranslation().z; }

CBase3D CBaseButton::getContact() const {
  CBase3D p;
  Resolve(getReferenceName(), true, true, false, p);
  return p;
}

bool CBaseButton::loadData(std::istream& in) { return ReadVector(in, dir_of_op_); }

bool CBaseButton::saveData(std::ostream& out) const {
  WriteVector(out, "operation", dir_of_op_);
  return true;
}

CBase3D CBaseRanks::getCenterOfStepArea() const {
  CBase3D p;
  Resolve(getReferenceName(), true, false, false, p);
  return p;
}

bool CBaseRanks::loadData(std::istream& in) {
  // Reading stops at the first value that does not parse; the fields before it keep what was just
  // read.
  return ReadVector(in, normal_) && ReadVector(in, down_course_) && ReadValue(in, width_) &&
         ReadValue(in, depth_);
}

bool CBaseRanks::saveData(std::ostream& out) const {
  WriteVector(out, "normal", normal_);
  WriteVector(out, "orientation", down_course_);
  out << "width " << width_ << '\n' << "depth " << depth_ << '\n';
  return true;
}

CBase3D CBaseSeat::getSitOnPosition() const {
  CBase3D p;
  Resolve(getReferenceName(), true, true, false, p);
  return p;
}

bool CBaseSeat::setBaseFloor(const std::string& name) {
  base_floor_ = OrNoName(name);
  return true;
}

CBaseFloor* CBaseSeat::getBaseFloor() const {
  // The cast gives null when the name belongs to an object of another kind, so callers have to
  // test the result.
  return dynamic_cast<CBaseFloor*>(getManager()->getEnvObject(base_floor_));
}

bool CBaseSeat::loadData(std::istream& in) {
  return ReadVector(in, offset_) && ReadVector(in, normal_) && ReadVector(in, orientation_) &&
         ReadName(in, base_floor_);
}

bool CBaseSeat::saveData(std::ostream& out) const {
  // The check comes before the first line of the seat's data, so a refused name leaves none of
  // that data in the stream. The placeholder has no white space and passes.
  if (!isWritableName(base_floor_)) return false;
  WriteVector(out, "offset", offset_);
  WriteVector(out, "normal", normal_);
  WriteVector(out, "orientation", orientation_);
  out << "base " << base_floor_ << '\n';
  return true;
}

// The position is that of the lowest rank's step area; without such a rank it is the origin.
CBase3D CBaseStepBasedObj::getTranslation() const {
  const CBaseRanks* rank = getLowestRank();
  return rank != nullptr ? rank->getCenterOfStepArea() : CBase3D();
}

bool CBaseStepBasedObj::setRank(const std::string& name) {
  rank_ = OrNoName(name);
  return true;
}

bool CBaseStepBasedObj::setStartBaseFloor(const std::string& name) {
  start_floor_ = OrNoName(name);
  return true;
}

bool CBaseStepBasedObj::setEndBaseFloor(const std::string& name) {
  end_floor_ = OrNoName(name);
  return true;
}

CBaseRanks* CBaseStepBasedObj::getLowestRank() const {
  return dynamic_cast<CBaseRanks*>(getManager()->getEnvObject(rank_));
}

CBaseFloor* CBaseStepBasedObj::getStartBaseFloor() const {
  return dynamic_cast<CBaseFloor*>(getManager()->getEnvObject(start_floor_));
}

CBaseFloor* CBaseStepBasedObj::getEndBaseFloor() const {
  return dynamic_cast<CBaseFloor*>(getManager()->getEnvObject(end_floor_));
}

bool CBaseStepBasedObj::loadData(std::istream& in) {
  return ReadVector(in, course_) && ReadValue(in, distance_) && ReadValue(in, count_) &&
         ReadName(in, rank_) && ReadName(in, start_floor_) && ReadName(in, end_floor_);
}

bool CBaseStepBasedObj::saveData(std::ostream& out) const {
  if (!isWritableName(rank_) || !isWritableName(start_floor_) || !isWritableName(end_floor_))
    return false;
  WriteVector(out, "orientation", course_);
  // The start floor goes out as upperFloor and the end floor as lowerFloor; loadData relies on
  // this order, not on the words.
  out << "distance " << distance_ << '\n'
      << "size " << count_ << '\n'
      << "step " << rank_ << '\n'
      << "upperFloor " << start_floor_ << '\n'
      << "lowerFloor " << end_floor_ << '\n';
  return true;
}

// The caller receives a new object to own, or null for a type not listed, so the result needs a
// test before use.
CEnvObject* CreateEnvObject(const std::string& name, int type) {
  switch (type) {
    case EOT_FLOOR:
      return new CBaseFloor(name);
    case EOT_LADDER:
      return new CBaseLadder(name);
    case EOT_SEAT:
      return new CBaseSeat(name);
    case EOT_STAIRS:
      return new CBaseStairs(name);
    case EOT_STEP:
      return new CBaseRanks(name);
    case EOT_BUTTON:
      return new CBaseButton(name);
    default:
      return nullptr;
  }
}

// Reduces the posture to its first key frame and gives that frame copies of the records, skipping
// null ones. The records may be the first frame's own joints, since they are copied before the old
// ones are deleted, but must not belong to a later frame, which is gone by then. Without a first
// frame nothing changes.
void CPosture::replaceFirstKeyFrameJoints(const std::vector<CKeyFrameJointData*>& records) {
  if (frames_.empty() || frames_.front() == nullptr) return;
  for (size_t i = 1; i < frames_.size(); ++i) {
    if (frames_[i] == nullptr) continue;
    for (CKeyFrameJointData* joint : frames_[i]->getJointDataVec()) delete joint;
    delete frames_[i];
  }
  frames_.resize(1);
  CKeyFrame* first = frames_.front();
  // A copy of the list, not a reference, so the old pointers can still be deleted after
  // setJointDataVec has replaced them.
  const std::vector<CKeyFrameJointData*> old = first->getJointDataVec();
  std::vector<CKeyFrameJointData*> copies;
  for (const CKeyFrameJointData* r : records)
    if (r != nullptr) copies.push_back(new CKeyFrameJointData(*r));
  first->setJointDataVec(copies);
  for (CKeyFrameJointData* joint : old) delete joint;
}

// The posture owns the frames and their joint records; the joints go first because their list is
// reached through the frame.
CPosture::~CPosture() {
  for (CKeyFrame* frame : frames_) {
    if (frame == nullptr) continue;
    for (CKeyFrameJointData* joint : frame->getJointDataVec()) delete joint;
    delete frame;
  }
}
