/*
 * Turns key frames, keyed 3D values and polylines into lists of CStdKey, and turns the
 * interpolated numbers back into joints, vectors or positions. The key frame and polyline init
 * methods end in initInterpolator, which installs a new interpolator only once it has accepted the
 * keys. Values travel as flat lists of x, y, z triples, so their position in the list is their
 * only identity; for key frames the reference list says which joint a triple belongs to. Queries
 * need a successful init first: without one, key frames and polylines answer ED_FALSE, while the
 * 3D variant throws.
 */
#include "misc/autonom/InterpolationInterface.h"

#include <cstdio>

#include "misc/autonom/CSplineInterpolator.h"
#include "misc/process/errors.h"

namespace {

// Runs an interpolator's step; keys it cannot take (none, or two at one
// time) or a time outside them are reported and give false instead of an
// exception.
template <class Init>
bool Built(Init init) {
  // Only CSException becomes false; anything else, such as std::bad_alloc, still reaches the
  // caller.
  try {
    init();
    return true;
  } catch (const CSException& e) {
    std::fprintf(stderr, "Interpolation failed:%s", e.getMessage().c_str());
    return false;
  }
}

}  // namespace

ErrorData CInterpolationInterface::initInterpolator(int type, const std::vector<CStdKey>& keys) {
  // Built in a local pointer, so that a refused type or key list leaves the previous interpolator_
  // and type_ in use.
  std::unique_ptr<CInterpolator> made;
  if (type == IT_LINEAR)
    made.reset(new CLinearInterpolator);
  else if (type == IT_SPLINE)
    made.reset(new CSplineInterpolator);
  else
    return ED_FALSE;
  if (!Built([&] { made->init(keys); })) return ED_FALSE;
  type_ = static_cast<EInterpolationType>(type);
  interpolator_ = std::move(made);
  return ED_TRUE;
}

ErrorData CInterpolationInterface::initInterpolator(int type, const std::vector<CStdKey>& keys,
                                                    const std::vector<CVector3D>& directions) {
  if (type != IT_LINEAR) return ED_FALSE;
  std::unique_ptr<CInterpolator> made(new CLinearInterpolator);
  if (!Built([&] { made->init(keys, directions); })) return ED_FALSE;
  type_ = IT_LINEAR;
  interpolator_ = std::move(made);
  return ED_TRUE;
}

// The reference records belong to this object, unlike the records of a key frame, so they are
// deleted before the list is emptied or refilled.
void CInterpolationIOKeyFrame::clearReference() {
  for (CKeyFrameJointData* r : reference_) delete r;
  reference_.clear();
}

ErrorData CInterpolationIOKeyFrame::saveReferenceKeyFrameJointData(const CKeyFrame& frame) {
  clearReference();
  for (const CKeyFrameJointData* j : frame.getJointDataVec()) {
    // Null entries are skipped, which makes the reference shorter than the frame's list. The size
    // test in checkGradingKeyFrameJointData then fails for that frame, and the sort rebuilds its
    // list without the nulls.
    if (j == nullptr) continue;
    auto* r = new CKeyFrameJointData;
    r->name = j->name;
    r->priority = j->priority;
    reference_.push_back(r);
  }
  return ED_TRUE;
}

ErrorData CInterpolationIOKeyFrame::checkGradingKeyFrameJointData(const CKeyFrame& frame) const {
  const auto& joints = frame.getJointDataVec();
  // Compares names and order only; priorities are compared just in
  // sortCheckIntegrityKeyFrameJointData.
  if (joints.size() != reference_.size()) return ED_FALSE;
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i] == nullptr || joints[i]->name != reference_[i]->name) return ED_FALSE;
  return ED_TRUE;
}

ErrorData CInterpolationIOKeyFrame::sortCheckIntegrityKeyFrameJointData(CKeyFrame& frame) const {
  const std::vector<CKeyFrameJointData*> joints = frame.getJointDataVec();
  std::vector<CKeyFrameJointData*> sorted;
  for (const CKeyFrameJointData* r : reference_) {
    CKeyFrameJointData* found = nullptr;
    for (CKeyFrameJointData* j : joints)
      if (j != nullptr && j->name == r->name) {
        found = j;
        break;
      }
    // Leaves before anything is freed or reordered, so a frame that does not match keeps its list
    // as it was.
    if (found == nullptr || found->priority != r->priority) return ED_FALSE;
    sorted.push_back(found);
  }
  // With an empty reference, only a frame without joints matches.
  if (sorted.empty()) return joints.empty() ? ED_TRUE : ED_FALSE;
  // The records not picked are freed here because the new list drops their pointers; pointers to
  // them held elsewhere become invalid. For a reference A, B and a frame B, C, A the list becomes
  // A, B and C is deleted.
  for (CKeyFrameJointData* j : joints) {
    bool kept = false;
    for (const CKeyFrameJointData* s : sorted) kept = kept || s == j;
    if (!kept) delete j;
  }
  frame.setJointDataVec(sorted);
  return ED_TRUE;
}

ErrorData CInterpolationIOKeyFrame::init(int type, const std::vector<CKeyFrame*>& frames,
                                         CActivity*) {
  if (frames.empty() || frames.front() == nullptr) return ED_FALSE;
  saveReferenceKeyFrameJointData(*frames.front());
  // The first frame is checked too. Frames already reordered stay so when a later one fails.
  for (CKeyFrame* frame : frames) {
    if (frame == nullptr) return ED_FALSE;
    if (checkGradingKeyFrameJointData(*frame) != ED_TRUE &&
        sortCheckIntegrityKeyFrameJointData(*frame) != ED_TRUE)
      return ED_FALSE;
  }
  std::vector<CStdKey> keys;
  keys.reserve(frames.size());
  for (const CKeyFrame* frame : frames) {
    // All frames now share the reference order and hold no null records, so joint k has its angles
    // at 3k to 3k + 2 in each key: the second joint's are values 3, 4 and 5.
    std::vector<double> values;
    for (const CKeyFrameJointData* j : frame->getJointDataVec()) {
      values.push_back(j->angles.x);
      values.push_back(j->angles.y);
      values.push_back(j->angles.z);
    }
    CStdKey key;
    key.setKeyValues(frame->getTimeIndex(), values);
    keys.push_back(key);
  }
  return initInterpolator(type, keys);
}

ErrorData CInterpolationIOKeyFrame::getValueAt(double t,
                                               std::vector<CKeyFrameJointData*>& out) const {
  if (!interpolator_) return ED_FALSE;
  std::vector<double> values;
  if (!Built([&] { values = interpolator_->GetValuesAt(t); })) return ED_FALSE;
  size_t i = 0;
  // Stops before an incomplete triple: with 7 values and enough reference joints, two records are
  // appended, i ends at 6 and the result is ED_FALSE.
  for (; i + 3 <= values.size(); i += 3) {
    const size_t joint = i / 3;
    if (joint >= reference_.size()) return ED_FALSE;
    auto* r = new CKeyFrameJointData;
    r->name = reference_[joint]->name;
    r->priority = reference_[joint]->priority;
    r->angles.setG(values[i], values[i + 1], values[i + 2]);
    out.push_back(r);
  }
  return i == values.size() ? ED_TRUE : ED_FALSE;
}

ErrorData CInterpolationIOBase3D::convertKeyToStandard(const std::vector<const CKey*>& keys,
                                                       std::vector<CStdKey>& out) {
  for (const CKey* k : keys) {
    // The cast gives null for a null pointer or another key type. Such keys are left out and the
    // result is still ED_TRUE, so `out` can grow by fewer entries than `keys` has.
    const auto* key = dynamic_cast<const CBase3DKey*>(k);
    if (key == nullptr) continue;
    const CBase3D v = key->getKeyValue();
    CStdKey s;
    s.setKeyValues(key->getTimeIndex(), {v.x, v.y, v.z});
    out.push_back(s);
  }
  return ED_TRUE;
}

ErrorData CInterpolationIOBase3D::getValueAt(double t, CBase3D& out) const {
  // No interpolator gives an empty list, on which at(0) throws std::out_of_range. Exceptions of
  // GetValuesAt are not caught here either. `out` is assigned only after all three values were
  // found.
  const std::vector<double> values =
      interpolator_ ? interpolator_->GetValuesAt(t) : std::vector<double>();
  out = CBase3D(values.at(0), values.at(1), values.at(2));
  return ED_TRUE;
}

ErrorData CInterpolatorIOLinear::init(const std::vector<CVector3D>& points,
                                      const std::vector<CVector3D>& directions) {
  length_ = 0.0;
  // Equal consecutive points would give two keys at the same time.
  std::vector<CVector3D> kept;
  std::vector<CVector3D> kept_directions;
  for (size_t i = 0; i < points.size(); ++i) {
    // Compares with the last point kept and drops the direction along with the point, so both
    // lists stay index to index. Points A, A, B with directions d0, d1, d2 leave A, B with d0, d2.
    if (!kept.empty() && points[i] == kept.back()) continue;
    kept.push_back(points[i]);
    kept_directions.push_back(i < directions.size() ? directions[i] : CVector3D());
  }
  std::vector<double> s(kept.size(), 0.0);
  // Running length up to each point: segments of 3 and 4 give s = 0, 3, 7 and key times 0, about
  // 0.429, and 1.
  for (size_t i = 1; i < kept.size(); ++i) s[i] = s[i - 1] + (kept[i] - kept[i - 1]).length();
  // The size test comes first because back() needs a non-empty list. The negated comparison also
  // turns away a NaN length, and the division below needs one above zero.
  if (kept.size() < 2 || !(s.back() > 0.0)) return ED_FALSE;
  length_ = s.back();
  std::vector<CStdKey> keys(kept.size());
  for (size_t i = 0; i < kept.size(); ++i)
    keys[i].setKeyValues(s[i] / length_, {kept[i].x, kept[i].y, kept[i].z});
  return initInterpolator(IT_LINEAR, keys, kept_directions);
}

ErrorData CInterpolatorIOLinear::getValueAtDistance(double d, double& x, double& y, double& z,
                                                    double& dx, double& dy, double& dz) const {
  if (!interpolator_ || !(length_ > 0.0)) return ED_FALSE;
  CVector3D direction;
  // Scales by the same length as the keys: on a path of length 7, distance 3 asks for time 0.429,
  // the second key. This call is not wrapped in Built, so its exceptions reach the caller.
  const std::vector<double> values = interpolator_->GetValuesAt(d / length_, direction, true);
  if (values.size() < 3 || values.size() % 3 != 0) return ED_FALSE;
  x = values[0];
  y = values[1];
  z = values[2];
  dx = direction.x;
  dy = direction.y;
  dz = direction.z;
  return ED_TRUE;
}
