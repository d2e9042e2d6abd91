/*
 * Helpers on manikins and their parts: setting or testing one degree of freedom, finding a joint
 * by identifier, mapping a render-line name to its body part, checking acceleration years, and
 * switching or unnaming skin points. They keep no state of their own and work through the facades
 * passed in. Only the joint lookup goes beyond the given manikin, by way of the KvsInterf
 * registry. It also raises when it fails, whereas the other lookups and checks answer with false
 * or an invalid body part.
 */
#include "ngkernel/flat_interface/kvs_shared.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/if_util.h"

using namespace NSKorvel::NSInterface;

namespace {

constexpr double kJointTolerance = 0.0017453293;  // 0.1 degree
// Measured in the unit of the object's own limits; joints use the tolerance above instead.
constexpr double kSnapTolerance = 0.001;

// The limited value, or false when it lies too far outside.
template <class Object>
bool setSnapped(Object& object, int dof, double value, bool check_only) {
  // A value that is no number passes neither comparison below.
  if (!std::isfinite(value)) return false;
  double lower = 0.0;
  double upper = 0.0;
  object.getLimits(dof, lower, upper);
  // A value just outside is pulled onto the limit, one at or beyond the tolerance is refused. With
  // limits 0 and 10, 10.0005 becomes 10 and 10.002 returns false.
  if (value < lower) {
    if (lower - value >= kSnapTolerance) return false;
    value = lower;
  } else if (value > upper) {
    if (value - upper >= kSnapTolerance) return false;
    value = upper;
  }
  // A check-only call gives the same verdict as a real one but leaves the object unchanged.
  if (!check_only) object.setCurrentValue(dof, value);
  return true;
}

}  // namespace

// Limits are consulted only for a check. When setting, the value goes to the joint as it is and
// the result is true, so a caller that needs the verdict has to ask with check_only first.
bool kvs_set_current_value(IJoint& joint, int dof, double value, bool check_only) {
  if (!check_only) {
    joint.setCurrentValue(dof, value);
    return true;
  }
  double lower = 0.0;
  double upper = 0.0;
  joint.getLimits(dof, lower, upper);
  // Both bounds are inclusive and nothing is snapped. A NaN fails the comparisons and gives false.
  return value >= lower - kJointTolerance && value <= upper + kJointTolerance;
}

bool kvs_set_current_value(BodyPart& part, int dof, double value, bool check_only) {
  return setSnapped(part, dof, value, check_only);
}

bool kvs_set_current_value(ISkinSlice& slice, int dof, double value, bool check_only) {
  return setSnapped(slice, dof, value, check_only);
}

IJoint kvs_joint(KvsMan& manikin, long joint_id, bool same_manikin) {
  IJoint joint = KvsId::getJoint(manikin, joint_id);
  if (joint.isValid()) return joint;
  // Identifiers are resolved among live objects only: another manikin's
  // joint is found among that manikin's.
  KvsInterf& registry = KvsInterf::getInstance();
  for (long id : registry.getAllManikinIds()) {
    KvsMan& other = registry.getKvsManikin(id);
    // This manikin was already searched above.
    if (&other == &manikin) continue;
    IJoint foreign = KvsId::getJoint(other, joint_id);
    if (!foreign.isValid()) continue;
    // The flag decides what a foreign joint means: an error of its own, distinct from an unknown
    // identifier, or a valid result.
    if (same_manikin) {
      KVS_RAISE("kvsfunc", NSKorvel::NSInterface::InterfaceException::NOT_THAT_MANIKIN);
    }
    return foreign;
  }
  KVS_RAISE("kvsfunc", NSKorvel::NSInterface::InterfaceException::INVALID_JOINT_ID);
}

// Splits "RL_<element>_<index>" at the last underscore, so the element may contain underscores
// itself. "RL_InnerModel_12" gives the element "InnerModel" and the body part at index 12.
// is_inner_model is written as soon as the name is split, even if the lookup then fails; a name
// rejected earlier leaves it untouched.
NSKorvel::NSInterface::BodyPart kvs_is_render_line(const std::string& name,
                                                   NSKorvel::NSInterface::Manikin manikin,
                                                   bool& is_inner_model) {
  using NSKorvel::NSInterface::BodyPart;
  const BodyPart none(nullptr, false);
  if (name.size() < 4 || name.compare(0, 3, "RL_") != 0) return none;
  const std::size_t last = name.rfind('_');
  // The only underscore is the one of the prefix, as in "RL_5", so there is no element.
  if (last == 2) return none;
  const std::string element = name.substr(3, last - 3);
  is_inner_model = element == "InnerModel";
  const std::string digits = name.substr(last + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return none;
  const auto renderable = manikin.findRenderable(element);
  if (!renderable.isValid()) return none;
  std::vector<NSKorvel::NSInterface::IConstLine3d> lines;
  std::vector<BodyPart> parts;
  // The list of parts is what the index selects from; the lines themselves are not used.
  renderable.getLines(lines, &parts, nullptr);
  // Compared as text first: an index too long for any number is beyond
  // every list.
  if (digits.size() > 9) return none;
  // At most nine digits remain, so the value fits an unsigned long of 32 bits and stoul cannot
  // throw.
  const std::size_t index = std::stoul(digits);
  return index < parts.size() ? parts[index] : none;
}

bool kvs_check_acceleration_year(long nation, int year) {
  int first = 0;
  int last = 0;
  int reference = 0;
  // Must come before the cast below, so that only a known constant is turned into a tNation.
  if (!KvsEnum::getInstance().isConstantOf(nation, "NATION_")) return false;
  const std::string name = IfUtil::mapNation(static_cast<tNation>(nation));
  if (!IfUtil::getNationAccelerationRange(name, GENDER_MAN, first, last, reference)) return false;
  return kvs_year_in_range(year, first, last, reference);
}

bool kvs_year_in_range(int year, int first, int last, int reference) {
  // The reference year counts even outside the range: with 1950 to 2000 and reference 2010, 2010
  // passes and 2005 does not.
  return year == reference || (year >= first && year <= last);
}

void kvs_activate_skin_points(KvsMan& kvs_manikin) {
  Manikin manikin = kvs_manikin.getManikin();
  std::vector<ISkinPoint> points;
  manikin.getListOfSkinPoints(kvs_manikin.getElementNames(KvsMan::EC_SLICED_SKIN), points,
                              Manikin::ALL_POINTS);
  for (ISkinPoint& point : points) point.setActivity(IBodyPoint::ACTIVE);
}

void kvs_deactivate_skin_points(KvsMan& kvs_manikin) {
  Manikin manikin = kvs_manikin.getManikin();
  std::vector<IBodyPoint> points;
  // Asks for active points only, as the others need no change.
  manikin.getListOfBodyPoints(kvs_manikin.getElementNames(KvsMan::EC_SLICED_SKIN), points,
                              Manikin::ACTIVE_POINTS);
  for (IBodyPoint& point : points) point.setActivity(IBodyPoint::INACTIVE);
}

void kvs_remove_userdef_skin_point_names(KvsMan& kvs_manikin) {
  Manikin manikin = kvs_manikin.getManikin();
  std::vector<ISkinPoint> points;
  manikin.getListOfSkinPoints(kvs_manikin.getElementNames(KvsMan::EC_SLICED_SKIN), points,
                              Manikin::NAMED_POINTS);
  std::set<std::string> generic;
  for (const ISkinPoint& point : points) {
    // The table may hold a point's generic name in either form: as the
    // point's own name or qualified with its owner.
    const std::string name = manikin.getGenName(point);
    generic.insert(name);
    generic.insert(manikin.mapNameToGenName(name));
  }
  std::map<std::string, std::string> user_names;
  // The names are copied into a local map first, so removing them from the manikin does not
  // disturb the loop.
  manikin.getUserDefNames(user_names);
  for (const auto& [user, gen] : user_names) {
    // User names that stand for anything other than the collected points are kept.
    if (generic.count(gen)) manikin.removeUserdefName(user);
  }
}
