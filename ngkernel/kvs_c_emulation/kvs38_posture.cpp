/*
 * Reads a binary legacy posture record by record and applies it to a manikin. The records have a
 * fixed order, and the model codes must be read before the values, because they set the hand flag
 * that decides which body parts the file lists and how many values it holds. The values are
 * collected in one flat list, which setParameters walks with a running index, using part order and
 * counts from Kvs38Model. That walk is made twice, first to check and then to apply. A deviation
 * from the expected layout ends the read with an exception.
 */
#include "ngkernel/kvs_c_emulation/kvs38_posture.h"

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"
#include "ngkernel/kvs_c_emulation/kvs38_model.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "Kvs38Posture";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

const double kDegree = 3.141592653589793 / 180.0;
const double kHalfPi = 1.5707963267948966;

// One record of `length` bytes as text.
std::string readTextRecord(std::istream& in, std::int32_t length) {
  // The length stands before and after the data, the framing Fortran uses for unformatted
  // sequential records, so both copies have to be consumed to stay aligned with the next record.
  Kvs38Base::expectInt(in, length);
  std::string text = Kvs38Base::readChars(in, static_cast<std::size_t>(length));
  Kvs38Base::expectTrailingInt(in, length);
  return text;
}

}  // namespace

void Kvs38Posture::readHeader(std::istream& in) const {
  const std::string text = readTextRecord(in, 80);
  // Only the first 22 of the 80 characters count, 14 for the title and 8 for the two numbers; the
  // rest may hold anything.
  if (text.compare(0, 14, "POSITION V 2.0") != 0 || text.compare(14, 8, "  12  10") != 0) {
    RAISE(NOT_KVS_38_FORMAT);
  }
}

void Kvs38Posture::skipTextRecord(std::istream& in) const { readTextRecord(in, 80); }

void Kvs38Posture::readBodyPartExistFlags(std::istream& in) const {
  // 52 is 13 integers of 4 bytes. A single zero among them is enough to reject the file.
  expectInt(in, 52);
  for (int i = 0; i < 13; ++i) {
    if (readInt(in) == 0) RAISE(NOT_KVS_38_FORMAT);
  }
  expectTrailingInt(in, 52);
}

void Kvs38Posture::readModelCode(std::istream& in, Manikin& manikin, Kvs38ModFlag& flags) const {
  if (readTextRecord(in, 6) != "000000") RAISE(NOT_KVS_38_FORMAT);
  const tSex sex = KvsEnum::mapGender(manikin.getGender());
  // Index 0 stays unused so that indices agree with the numbers 1 to 12 of the records after the
  // leading "000000".
  std::string codes[13];
  for (int k = 1; k <= 12; ++k) codes[k] = readTextRecord(in, 6);
  // The first code decides the branch: "300000" man or child, "300010"
  // woman.
  enum { kMan, kWoman, kChild } branch;
  // This code alone cannot tell man from child, so the manikin's own gender settles the branch.
  if (codes[1] == "300000") {
    if (sex == GENDER_MAN) {
      branch = kMan;
    } else if (sex == GENDER_CHILD) {
      branch = kChild;
    } else {
      RAISE(GENDER_IS_DIFFERENT);
    }
  } else if (codes[1] == "300010") {
    if (sex != GENDER_WOMAN) RAISE(GENDER_IS_DIFFERENT);
    branch = kWoman;
  } else {
    RAISE(NOT_KVS_38_FORMAT);
  }
  const bool w = branch == kWoman;
  const std::string plain = w ? "300010" : "300000";
  auto expect = [&](int k, const std::string& code) {
    if (codes[k] != code) RAISE(NOT_KVS_38_FORMAT);
  };
  expect(2, plain);
  expect(3, w ? "300010" : "290000");
  expect(4, plain);
  // The hand flag is the only one set here; the shoe code below is checked but not passed on. The
  // flags therefore suit only those model accessors that depend on the hand model alone.
  if (codes[5] == (w ? "290010" : "290000")) {
    flags.simpleHands = true;
  } else if (codes[5] == "310001") {
    flags.detailedHands = true;
  } else {
    RAISE(NOT_KVS_38_FORMAT);
  }
  expect(6, plain);
  // Code 7 has to repeat code 5, so one hand flag covers both. Code 12 repeats code 10 in the same
  // way.
  expect(7, codes[5]);
  expect(8, w ? "300110" : "300100");
  expect(9, plain);
  const std::string& shoes = codes[10];
  // The last digit may be 0, 1 or 2, except for a child, where 2 is refused: "300002" passes for a
  // man and fails for a child.
  const bool shoes_ok =
      w ? (shoes == "300010" || shoes == "300011" || shoes == "300012")
        : (shoes == "300000" || shoes == "300001" || (branch == kMan && shoes == "300002"));
  if (!shoes_ok) RAISE(NOT_KVS_38_FORMAT);
  expect(11, plain);
  expect(12, shoes);
}

void Kvs38Posture::readDegreesOfFreedom(std::istream& in, Manikin& manikin,
                                        const Kvs38ModFlag& flags) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  // Both tables are needed: parts gives the file order, while dofs is sorted by name and serves
  // only for lookups and the sum.
  const auto& parts = model.getBodyParts(flags);
  const auto& dofs = model.getBodyPartNumDegreesOfFreedom(flags);
  int n0 = 0;
  for (const auto& entry : dofs) n0 += entry.second;

  expectInt(in, 4);
  const std::int32_t n = readInt(in);
  expectTrailingInt(in, 4);
  // The 4 extra values are the three coordinates at the start and the fixation length after SEH.
  // Simple hands give 80 + 4 = 84, detailed ones 104 + 4 = 108.
  if (n != n0 + 4) RAISE(NOT_KVS_38_FORMAT);

  std::vector<double> values;
  // For n = 84, full is 8 and the loop reads 9 records. The last one adds 4 values; its other 6
  // are read only to reach the trailing length.
  const int full = n / 10;
  for (int r = 0; r <= full; ++r) {
    expectInt(in, 80);
    for (int i = 0; i < 10; ++i) {
      const double v = readDouble(in);
      // The last record is present even when N is a multiple of 10; only
      // its first N - 10 * floor(N / 10) values count.
      if (r < full || i < n - 10 * full) values.push_back(v * kDegree);
    }
    expectTrailingInt(in, 80);
  }

  // The foot's last value is stored a quarter turn off.
  for (const char* foot : {"FUR", "FUL"}) {
    // Starting at 2, the last coordinate, makes index point at a part's last value once its count
    // is added. The extra step after SEH passes over the fixation length. With simple hands FUR
    // ends at 74 and FUL at 82.
    std::size_t index = 2;
    for (const std::string& part : parts) {
      const auto count = dofs.find(part);
      if (count == dofs.end()) RAISE(NO_MAPPING);
      index += static_cast<std::size_t>(count->second);
      if (model.isLineOfSightBodyPart(part)) {
        index += 1;
      } else if (part == foot) {
        break;
      }
    }
    if (index >= values.size()) RAISE(NOT_KVS_38_FORMAT);
    values[index] -= kHalfPi;
  }

  // The first pass only checks, so a value refused anywhere in the list raises before the second
  // pass starts to move the manikin.
  setParameters(manikin, values, flags, true);
  setParameters(manikin, values, flags, false);

  // Nothing may follow: a whole integer more is data after the end; a
  // shorter rest ends the read at the end of the file.
  bool more = false;
  // Handles both kinds of stream: one that throws on failure ends in the catch, one that only sets
  // its state leaves more false.
  try {
    readInt(in);
    more = static_cast<bool>(in);
  } catch (const std::ios_base::failure&) {
    if (!in.eof()) throw;
  }
  if (more) RAISE(NOT_KVS_38_FORMAT);
  if (!in.eof()) RAISE(READ_FILE_FAILED);
  // Running into the end has left state bits set; clearing them gives the caller a stream that can
  // be used again.
  in.clear();
}

void Kvs38Posture::setParameters(Manikin& manikin, const std::vector<double>& values,
                                 const Kvs38ModFlag& flags, bool check_only) const {
  // Looked up in both passes, so a model without this point already fails in the checking one.
  IBodyPoint ghz = manikin.getInnerModel().findBodyPoint("GHZ");
  if (!ghz.isValid()) RAISE(UNKNOWN_NAME);
  if (values.size() < 3) RAISE(NOT_KVS_38_FORMAT);
  if (!check_only) {
    const Point3d at = ghz.getWorldCoordinates();
    // The shift is target minus current position: with the point at (100, 0, 900) and a target of
    // (120, 0, 950), the model moves by (20, 0, 50).
    manikin.getInnerModel().translate(Point3d(values[0], values[1], values[2]) - at);
  }
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& dofs = model.getBodyPartNumDegreesOfFreedom(flags);
  std::size_t index = 3;
  for (const std::string& part : model.getBodyParts(flags)) {
    const auto count = dofs.find(part);
    if (count == dofs.end()) RAISE(NO_MAPPING);
    flags.checkHandModel();
    if (flags.simpleHands && model.isFingerBodyPart(part)) {
      // One set of values moves the four fingers alike.
      std::size_t next = index;
      for (const std::string& finger : model.get5FingerBodyParts(part)) {
        next = index;
        setJointParameters(manikin, finger, values, next, count->second, check_only);
      }
      index = next;
    } else {
      setJointParameters(manikin, part, values, index, count->second, check_only);
    }
    // The fixation length follows directly on the joint values of SEH. readDegreesOfFreedom counts
    // on the same place when it looks for the foot values.
    if (model.isLineOfSightBodyPart(part)) {
      if (index >= values.size()) RAISE(NOT_KVS_38_FORMAT);
      Kvs38BodyMeas().setFixationLength(manikin, values[index], check_only);
      ++index;
    }
  }
  // Every value must have been used; with simple hands index ends at 84.
  if (index != values.size()) RAISE(NOT_KVS_38_FORMAT);
}

void Kvs38Posture::setJointParameters(Manikin& manikin, const std::string& name,
                                      const std::vector<double>& values, std::size_t& index,
                                      int count, bool check_only) const {
  BodyPart part = manikin.getInnerModel().findBodyPart(name);
  if (!part.isValid()) RAISE(UNKNOWN_NAME);
  IJoint joint = part.getStartJoint();
  // The count from the table must equal the joint's own number, or the values of all later parts
  // would be shifted.
  if (!joint.isValid() || joint.getNumDOFs() != count) RAISE(KVS_38_VALUE_NOT_APPLICABLE);
  std::size_t consumed = 0;
  for (int j = 0; j < joint.getNumDOFs(); ++j) {
    // A degree of freedom with angle index 0 gets no value and uses none up.
    if (KvsJointAngle::getAngleIndex(joint, j) == 0) continue;
    if (index + consumed >= values.size()) RAISE(NOT_KVS_38_FORMAT);
    if (!kvs_set_current_value(joint, j, values[index + consumed], check_only)) {
      RAISE(POSTURE_OUT_OF_RANGE);
    }
    ++consumed;
  }
  // The caller's index moves only after all values of the joint were accepted.
  index += consumed;
}

void Kvs38Posture::setTranslationParameters(Manikin& manikin, const std::vector<double>& values,
                                            std::size_t& index, int count, bool check_only) const {
  if (count != 3) RAISE(KVS_38_VALUE_NOT_APPLICABLE);
  if (index + 3 > values.size()) RAISE(NOT_KVS_38_FORMAT);
  if (!check_only) {
    IBodyPoint ghz = manikin.getInnerModel().findBodyPoint("GHZ");
    if (!ghz.isValid()) RAISE(UNKNOWN_NAME);
    const Point3d at = ghz.getWorldCoordinates();
    manikin.getInnerModel().translate(Point3d(values[index], values[index + 1], values[index + 2]) -
                                      at);
  }
  index += 3;
}

void Kvs38Posture::setFixationLength(Manikin& manikin, const std::vector<double>& values,
                                     std::size_t& index, int count, bool check_only) const {
  if (count != 1) RAISE(KVS_38_VALUE_NOT_APPLICABLE);
  if (index >= values.size()) RAISE(NOT_KVS_38_FORMAT);
  Kvs38BodyMeas().setFixationLength(manikin, values[index], check_only);
  ++index;
}

void Kvs38Posture::readFile(Manikin& manikin, std::istream& in) const {
  readHeader(in);
  skipTextRecord(in);
  readBodyPartExistFlags(in);
  Kvs38ModFlag flags;
  readModelCode(in, manikin, flags);
  readDegreesOfFreedom(in, manikin, flags);
}
