/*
 * Parses a binary restriction file, a run of records framed by their byte length before and after,
 * and recreates its contents as restrictions on a manikin. readFile drives the order: the header
 * comes first because it fixes the name widths from which later record lengths are computed, then
 * two leading records, then a loop of entry headers, each handed to the reader for its type.
 * Targets already read are kept in lists so that later tangential entries can refer to them by
 * number. Balance entries only add to a sum, which becomes one restriction after the end of the
 * file.
 */
#include "ngkernel/kvs_c_emulation/kvs38_task.h"

#include <iostream>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/manikin.h"

using namespace NSKorvel::NSInterface;

namespace {

const char* const kModule = "Kvs38Task";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

const double kHalfPi = 1.5707963267948966;

// The order matters: the constructor casts a keyword's position to IHandPosture::GraspType, so
// "GALANG" is value 0 and "GAGRFEST" value 1. Inserting or moving an entry would silently change
// the grasp of those after it.
const char* const kGraspKeywords[29] = {
    "GALANG",   "GAGRFEST", "GAGRLOSE", "GADRUECK", "GAZIEHEN", "GAKON1F1", "GAKON1F2", "GAKON2F1",
    "GAKON2F2", "GAKON3F1", "GAKON3F2", "GAKONDAU", "GAKONHA1", "GAKONHA2", "GAKONHAK", "GAZUF2F1",
    "GAZUF2F2", "GAZUF3F1", "GAZUF3F2", "GAZUF4F1", "GAZUF4F2", "GAZUF5F1", "GAZUF5F2", "GAZUFHAN",
    "GAUMF2FI", "GAUMF3FI", "GAUMF4FI", "GAUMF5FI", "GAUMFHAN"};

// The three reads are separate statements because C++ leaves the evaluation order of function
// arguments open; inside the constructor call, x, y and z could be taken from the stream in the
// wrong order.
Vector3d readVector(std::istream& in) {
  const double x = Kvs38Base::readDouble(in);
  const double y = Kvs38Base::readDouble(in);
  const double z = Kvs38Base::readDouble(in);
  return Vector3d(x, y, z);
}

}  // namespace

Kvs38Task::Kvs38Task() {
  hand_types_ = {{1, IHandPosture::RIGHT_HAND}, {2, IHandPosture::LEFT_HAND}};
  for (int i = 0; i < 29; ++i) grasp_types_[kGraspKeywords[i]] = IHandPosture::GraspType(i);
  axis_types_ = {{1, IDirectionRestriction::TANGENT},
                 {2, IDirectionRestriction::NORMAL},
                 {3, IDirectionRestriction::BINORMAL}};
}

// Names fill a fixed width in the file. Trailing padding has to go before a name is compared or
// looked up, otherwise "STE" in a field of 20 characters would not match.
std::string Kvs38Task::readName(std::istream& in, int width) const {
  return trimRight(readChars(in, static_cast<std::size_t>(width)));
}

// ------------------------------------------------------------- look-ups

IHandPosture::HandType Kvs38Task::mapHandType(int code) const {
  const auto it = hand_types_.find(code);
  if (it == hand_types_.end()) RAISE(NO_MAPPING);
  return it->second;
}

// The keyword must match a table entry exactly, so the caller passes it with its padding already
// removed.
IHandPosture::GraspType Kvs38Task::mapGraspType(const std::string& keyword) const {
  const auto it = grasp_types_.find(keyword);
  if (it == grasp_types_.end()) RAISE(NO_MAPPING);
  return it->second;
}

IDirectionRestriction::AxisType Kvs38Task::mapAxisType(int code) const {
  const auto it = axis_types_.find(code);
  if (it == axis_types_.end()) RAISE(NO_MAPPING);
  return it->second;
}

// The sum identifies the feet without ambiguity because ordinals 1 and 2 are each added at most
// once: 1 is the first entry alone, 2 the second alone and 1 + 2 = 3 both. A sum of 0 means no
// active entry, and readFile does not call this then.
IBalanceRestriction::FootType Kvs38Task::getFootType(int foot_sum) const {
  switch (foot_sum) {
    case 1:
      return IBalanceRestriction::LEFT_FOOT;
    case 2:
      return IBalanceRestriction::RIGHT_FOOT;
    case 3:
      return IBalanceRestriction::BOTH_FEET;
    default:
      RAISE(NO_MAPPING);
  }
}

// The C API codes of the extended grasp records; an unknown code is 90070
// whatever the mapper raises.
std::string Kvs38Task::mapExtGripMode(long code) const {
  try {
    return KvsEnum::getInstance().mapExtGripMode(code);
  } catch (const InterfaceException&) {
    RAISE(NO_MAPPING);
  }
}

IExtendedGraspRestriction::HandType Kvs38Task::mapExtHandType(long code) const {
  try {
    return KvsEnum::getInstance().mapExtHandType(code);
  } catch (const InterfaceException&) {
    RAISE(NO_MAPPING);
  }
}

IExtendedGraspRestriction::ParameterType Kvs38Task::mapExtParameterType(long code) const {
  try {
    return KvsEnum::getInstance().mapExtParameterType(code);
  } catch (const InterfaceException&) {
    RAISE(NO_MAPPING);
  }
}

std::string Kvs38Task::mapExtParameterInfo(long code) const {
  try {
    return KvsEnum::getInstance().mapExtParameterInfo(code);
  } catch (const InterfaceException&) {
    RAISE(NO_MAPPING);
  }
}

// ------------------------------------------------------------- records

bool Kvs38Task::readHeader(std::istream& in) {
  // The payload of 80 bytes stands between two markers that both hold 80. The other records follow
  // the same pattern, so a wrong width shows up at the closing marker at the latest.
  expectInt(in, 80);
  const std::string text = readChars(in, 80);
  expectTrailingInt(in, 80);
  // The version takes 16 characters including its trailing blank, which is why the literals
  // compared with it end in a blank.
  const std::string version = text.substr(0, 16);
  bool point = false;
  if (version == "Restriktion 2.3 " || version == "Restriktion 2.4 " ||
      version == "Restriktion 2.5 ") {
    // Versions 2.3 to 2.5 carry a record for the pre-adjustment point; 2.2 is accepted too but has
    // none, so point stays false.
    point = true;
  } else if (version != "Restriktion 2.2 ") {
    RAISE(NOT_KVS_38_FORMAT);
  }
  // Seven columns of four characters: the widths 256, 20 and 6, two words, and the widths 8 and 8.
  // The members set below must repeat these numbers, since the record lengths are computed from
  // them.
  if (text.compare(16, 28, " 256  20   6  NO YES   8   8") == 0) {
    geomNameLength = 256;
    pointNameLength = 20;
    bodyPartNameLength = 6;
    objectNameLength = 8;
    graspNameLength = 8;
  } else if (text.compare(16, 20, "  20  20   6  NO YES") == 0) {
    geomNameLength = 20;
    pointNameLength = 20;
    bodyPartNameLength = 6;
    objectNameLength = 20;
    graspNameLength = 20;
  } else {
    RAISE(NOT_KVS_38_FORMAT);
  }
  return point;
}

// The four values are dropped, but they must be read so that the stream stands at the next
// record's marker.
void Kvs38Task::skipDoubleRecord(std::istream& in) const {
  expectInt(in, 32);
  for (int i = 0; i < 4; ++i) readDouble(in);
  expectTrailingInt(in, 32);
}

// The point is set in both cases: without a record the manikin gets "PHPT", so a point it had
// before does not survive the import.
void Kvs38Task::readPreAdjustmentPoint(std::istream& in, Manikin& manikin, bool present) const {
  std::string name = "PHPT";
  if (present) {
    expectInt(in, 20);
    name = readName(in, 20);
    expectTrailingInt(in, 20);
  }
  manikin.setPreadjustmentPoint(name);
}

bool Kvs38Task::readRestrictionHeader(std::istream& in, int& type, bool& active) const {
  // The end of the file comes where the next entry would begin.
  std::int32_t marker = 0;
  // A stream that throws reports the end of the file as a failure here, one that does not throw
  // only sets its state. Both ways meet at the test of the stream below; a failure other than the
  // end of the file is passed on.
  try {
    marker = readInt(in);
  } catch (const std::ios_base::failure&) {
    if (!in.eof()) throw;
  }
  if (!in) {
    if (!in.eof()) RAISE(READ_FILE_FAILED);
    // The end is expected here, so the error state is cleared and the caller gets back a usable
    // stream.
    in.clear();
    return true;
  }
  // The marker has already been consumed by the test for the end, so it is compared by hand
  // instead of with expectInt. The 8 bytes are the type and the active flag, 4 each.
  if (marker != 8) RAISE(NOT_KVS_38_FORMAT);
  type = readInt(in);
  active = readInt(in) != 0;
  expectTrailingInt(in, 8);
  return false;
}

void Kvs38Task::readTargetRestriction(std::istream& in, Manikin& manikin, bool active, int type,
                                      Targets& targets) const {
  const bool long_names = geomNameLength == 256;
  // Type 25 names a body part, and such entries are accepted only with geometry names of 256
  // characters.
  if (type == 25 && !long_names) RAISE(NOT_KVS_38_FORMAT);
  // The width of the first name depends on the type. With the long layout, type 1 gives 20 + 256 =
  // 276 bytes, type 8 gives 8 + 256 = 264 and type 25 gives 6 + 256 = 262.
  const int object = type == 1   ? pointNameLength
                     : type == 8 ? objectNameLength
                                 : bodyPartNameLength;
  const int length = object + geomNameLength;
  expectInt(in, length);
  const std::string body_object = readName(in, object);
  const std::string geometry = readName(in, geomNameLength);
  expectTrailingInt(in, length);
  ITargetRestriction target = manikin.createTargetRestriction(body_object, geometry, "", 0.0);
  target.setActive(active);
  // Inactive targets are stored as well. Tangential entries count targets by their position in the
  // file, so leaving one out would shift the numbers after it.
  targets.push_back(target);
}

// The record holds the number of a target, counted from 1 among the targets of its kind read so
// far. With three targets, 3 picks index 2, while 0 or 4 is ignored without an error. The record
// is read to its end even for an inactive entry, to keep the stream in step.
void Kvs38Task::readTangentialRestriction(std::istream& in, bool active, Targets& targets) const {
  expectInt(in, 4);
  const std::int32_t n = readInt(in);
  expectTrailingInt(in, 4);
  if (active && n >= 1 && static_cast<std::size_t>(n) <= targets.size()) {
    targets[static_cast<std::size_t>(n) - 1].setTangentialRestriction(true);
  }
}

void Kvs38Task::readLimitSurfaceRestriction(std::istream& in, Manikin& manikin, bool active,
                                            int type) const {
  if (type == 26 && geomNameLength != 256) RAISE(NOT_KVS_38_FORMAT);
  const int object = type == 3    ? pointNameLength
                     : type == 10 ? objectNameLength
                                  : bodyPartNameLength;
  // Two names, an integer of 4 bytes and four doubles, three for the direction and one for the
  // distance. Type 3 in the long layout gives 20 + 256 + 4 + 32 = 312.
  const int length = object + geomNameLength + 4 + 4 * 8;
  expectInt(in, length);
  const std::string body_object = readName(in, object);
  const std::string geometry = readName(in, geomNameLength);
  readInt(in);  // not used
  const Vector3d direction = readVector(in);
  const double min_dist = readDouble(in);
  expectTrailingInt(in, length);
  manikin.createLimitSurfaceRestriction(body_object, geometry, direction, min_dist, "")
      .setActive(active);
}

void Kvs38Task::readGraspRestriction(std::istream& in, Manikin& manikin, bool active) const {
  const int length = graspNameLength + 4;
  expectInt(in, length);
  const std::string keyword = readName(in, graspNameLength);
  const std::int32_t hand = readInt(in);
  expectTrailingInt(in, length);
  // Both codes are mapped before anything is created, so an unknown hand or keyword adds no
  // restriction.
  const IHandPosture::HandType hand_type = mapHandType(hand);
  const IHandPosture::GraspType grasp = mapGraspType(keyword);
  manikin.createGraspRestriction(hand_type, grasp, "").setActive(active);
}

void Kvs38Task::readStiffJointRestriction(std::istream& in, Manikin& manikin, bool active) const {
  // The 56 bytes are a name of 20, three flags of 4 and three doubles of 8. All flags come before
  // the first value, hence the two separate loops.
  expectInt(in, 56);
  const std::string joint = readName(in, 20);
  bool flag[3];
  for (bool& f : flag) f = readInt(in) != 0;
  double value[3];
  for (double& v : value) v = readDouble(in);
  expectTrailingInt(in, 56);
  // "STE" and "GHZ" are not treated as joints: they become pelvis translation and pelvis rotation,
  // where all three values are passed with their flags.
  if (joint == "STE") {
    manikin
        .createPelvisTranslationRestriction(value[0], flag[0], value[1], flag[1], value[2], flag[2],
                                            "")
        .setActive(active);
  } else if (joint == "GHZ") {
    manikin
        .createPelvisRotationRestriction(value[0], flag[0], value[1], flag[1], value[2], flag[2],
                                         "")
        .setActive(active);
  } else {
    // The shoulder joints' third angle is stored a quarter turn off.
    if (joint == "GSPR" || joint == "GSPL") value[2] -= kHalfPi;
    // Other joints get the flagged values only, closed up in order: flags 1, 0, 1 with values a,
    // b, c give the list a, c. The quarter turn is taken off before this, while the third angle
    // can still be found by its index.
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) {
      if (flag[i]) values.push_back(value[i]);
    }
    manikin.createStiffJointRestriction(joint, values, "").setActive(active);
  }
}

void Kvs38Task::readFixedPointRestriction(std::istream& in, Manikin& manikin, bool active) const {
  // A name of 20 bytes and three doubles make 44.
  expectInt(in, 44);
  const std::string point = readName(in, 20);
  const Vector3d at = readVector(in);
  expectTrailingInt(in, 44);
  manikin.createFixedPointRestriction(point, Point3d(at.x(), at.y(), at.z()), "", 0.0)
      .setActive(active);
}

// A balance entry consists of its entry header alone, so no record is read here and the stream is
// not needed.
void Kvs38Task::readBalanceRestriction(bool active, int ordinal, int& foot_sum) const {
  // Inactive entries leave before the ordinal is tested, so a third one does no harm as long as it
  // is inactive.
  if (!active) return;
  // The first entry stands for the left foot, the second for the right.
  if (ordinal != 1 && ordinal != 2) RAISE(NO_MAPPING);
  foot_sum += ordinal;
}

void Kvs38Task::readDirectionRestriction(std::istream& in, Manikin& manikin, bool active) const {
  // The length is 4 for the axis, 8 for the skipped double, 24 for the direction and 6 for the
  // body part name.
  expectInt(in, 42);
  const std::int32_t axis = readInt(in);
  readDouble(in);  // not used
  const Vector3d direction = readVector(in);
  const std::string part = readName(in, 6);
  expectTrailingInt(in, 42);
  manikin
      .createDirectionRestriction(part, mapAxisType(axis), direction,
                                  IDirectionRestriction::PARALLEL, "", 0.0)
      .setActive(active);
}

void Kvs38Task::readTorsoAngleRestriction(std::istream& in, Manikin& manikin, bool active) const {
  expectInt(in, 8);
  double angle = readDouble(in);
  expectTrailingInt(in, 8);
  double lower = 0.0;
  double upper = 0.0;
  TorsoAngleGetRange(manikin, lower, upper);
  // An angle outside the manikin's own range is moved to the nearer limit rather than refused, so
  // the restriction may differ from the value in the file.
  if (angle < lower) angle = lower;
  if (angle > upper) angle = upper;
  manikin.createTorsoAngleRestriction(angle, "").setActive(active);
}

void Kvs38Task::skipRecord(std::istream& in) const {
  const std::int32_t length = readInt(in);
  if (!in) RAISE(READ_FILE_FAILED);
  // A negative length is refused before it reaches ignore, where it could not be a byte count.
  if (length < 0) RAISE(NOT_KVS_38_FORMAT);
  in.ignore(length);
  // At the end of the file ignore sets only the end flag, not the fail flag, so a record that is
  // cut short is noticed by the number of bytes really skipped.
  if (in.gcount() != length) RAISE(READ_FILE_FAILED);
  expectTrailingInt(in, length);
}

void Kvs38Task::skipRestriction(std::istream& in, int type) const {
  std::cout << "Daten zum Restriktionstyp " << type << " ueberlesen" << std::endl;
  skipRecord(in);
}

void Kvs38Task::readExtendedGraspRestriction(std::istream& in, Manikin& manikin,
                                             bool active) const {
  expectInt(in, 16);
  const std::int32_t ni = readInt(in);
  const std::int32_t nd = readInt(in);
  const std::int32_t nn = readInt(in);
  const std::int32_t w = readInt(in);
  expectTrailingInt(in, 16);
  // Counts beyond the limits, negative ones included, skip the data.
  if (ni < 0 || ni > 14 || nd < 0 || nd > 4 || nn < 0 || nn > 2 || (w != 20 && w != 256)) {
    // The counts cannot be relied on for the data record's size, so it is skipped by its own
    // length marker.
    skipRecord(in);
    return;
  }
  const std::int32_t length = ni * 4 + nd * 8 + nn * w;
  expectInt(in, length);
  std::vector<std::int32_t> ints;
  for (int i = 0; i < ni; ++i) ints.push_back(readInt(in));
  std::vector<double> doubles;
  for (int i = 0; i < nd; ++i) doubles.push_back(readDouble(in));
  std::vector<std::string> names;
  for (int i = 0; i < nn; ++i) names.push_back(readName(in, w));
  expectTrailingInt(in, length);

  // ints[4] is the number of parameters, so one parameter needs ni = 8. Testing ni < 5 first makes
  // sure that the elements used here exist, and 3LL keeps a huge count from overflowing 32 bits.
  if (ni < 5 || ni != 3LL * ints[4] + 5 || ints[0] != 1 || ints[2] != 1) return;
  int want_doubles = 0;
  int want_names = 0;
  // Each parameter takes three integers from ints[5] on, and i stands on the middle one, its type.
  // Type 0 needs one double, 2 needs three and 1 needs a name: types 0 and 2 together call for nd
  // = 4 and nn = 0.
  for (int i = 6; i < ni; i += 3) {
    switch (ints[i]) {
      case 0:
        want_doubles += 1;
        break;
      case 2:
        want_doubles += 3;
        break;
      case 1:
        want_names += 1;
        break;
      default:
        return;
    }
  }
  if (want_doubles != nd || want_names != nn) return;

  // Hand and grip mode are mapped outside the try block below. An unknown code therefore ends the
  // import with an error instead of dropping the entry.
  const std::string grasp_type = mapExtGripMode(ints[3]);
  const IExtendedGraspRestriction::HandType hand = mapExtHandType(ints[1]);
  IExtendedGraspRestriction grasp = manikin.createExtendedGraspRestriction(hand, grasp_type, "");
  grasp.setActive(active);
  try {
    int p = 6;
    int d = 0;
    int n = 0;
    const auto definition = IExtendedGraspRestriction::getParameterInfo(grasp_type);
    for (std::size_t t = 0; t < definition.size(); ++t) {
      const int index = static_cast<int>(t);
      // The definition asks for more parameters than the entry holds; the test comes before
      // ints[p] is touched.
      if (p + 1 >= ni) RAISE(INVALID_PARAMETER);
      // Parameters are matched by position: the one at place t must have both the type and the
      // info text that the definition has at place t.
      if (mapExtParameterType(ints[p]) != definition[t].first) RAISE(INVALID_PARAMETER);
      if (mapExtParameterInfo(ints[p - 1]) != definition[t].second) RAISE(INVALID_PARAMETER);
      switch (definition[t].first) {
        case IExtendedGraspRestriction::VALUE:
          if (d >= nd) RAISE(INVALID_PARAMETER);
          grasp.setTargetValue(index, doubles[d]);
          d += 1;
          break;
        case IExtendedGraspRestriction::DIRECTION:
          // A direction takes three doubles, the last at d + 2. With nd = 4, d = 1 still fits and
          // d = 2 does not.
          if (d + 2 >= nd) RAISE(INVALID_PARAMETER);
          grasp.setTargetVector(index, Vector3d(doubles[d], doubles[d + 1], doubles[d + 2]));
          d += 3;
          break;
        case IExtendedGraspRestriction::GEOMETRY:
          if (n >= nn) RAISE(INVALID_PARAMETER);
          grasp.setTargetGeometry(index, names[n]);
          n += 1;
          break;
        default:
          RAISE(INVALID_PARAMETER);
      }
      p += 3;
    }
  } catch (const InterfaceException&) {
    // The entry does not fit its grasp type: taken off again, reading goes
    // on.
    manikin.deleteRestriction(grasp);
  }
}

void Kvs38Task::readFile(Manikin& manikin, std::istream& in) {
  const bool point = readHeader(in);
  skipDoubleRecord(in);
  readPreAdjustmentPoint(in, manikin, point);
  // One list for each kind, because tangential entries number the targets within their own kind:
  // type 2 refers to the first list and type 9 to the second.
  Targets targets[3];  // types 1, 8 and 25
  int balance_ordinal = 0;
  int foot_sum = 0;
  for (;;) {
    int type = 0;
    bool active = false;
    if (readRestrictionHeader(in, type, active)) break;
    try {
      switch (type) {
        case 1:
          readTargetRestriction(in, manikin, active, type, targets[0]);
          break;
        case 8:
          readTargetRestriction(in, manikin, active, type, targets[1]);
          break;
        case 25:
          readTargetRestriction(in, manikin, active, type, targets[2]);
          break;
        case 2:
          readTangentialRestriction(in, active, targets[0]);
          break;
        case 9:
          readTangentialRestriction(in, active, targets[1]);
          break;
        case 3:
        case 10:
        case 26:
          readLimitSurfaceRestriction(in, manikin, active, type);
          break;
        case 4:
          readGraspRestriction(in, manikin, active);
          break;
        case 5:
          readStiffJointRestriction(in, manikin, active);
          break;
        case 6:
          readFixedPointRestriction(in, manikin, active);
          break;
        case 18:
          // The ordinal is raised for inactive entries too. With the first entry inactive and the
          // second active the sum is 2, which is the right foot.
          readBalanceRestriction(active, ++balance_ordinal, foot_sum);
          break;
        case 20:
          readDirectionRestriction(in, manikin, active);
          break;
        case 21:
          readExtendedGraspRestriction(in, manikin, active);
          break;
        case 24:
          readTorsoAngleRestriction(in, manikin, active);
          break;
        default:
          skipRestriction(in, type);
      }
    } catch (const InterfaceException& e) {
      // The error is raised again under this module's name with its code unchanged. Stream
      // failures are of another type and pass through as they are.
      KVS_RAISE(kModule, e.getErrorcode());
    }
  }
  // Both feet must be known before the restriction can be created, so this waits for the end of
  // the file. Without an active entry none is made.
  if (foot_sum > 0) {
    manikin.createBalanceRestriction(getFootType(foot_sum), "").setActive(true);
  }
}
