/*
 * Reads a body-measure data set from three streams and applies it to a manikin. The summary comes
 * first: its fixed lines are matched character by character to narrow down the legacy model, and
 * the resulting Kvs38ModFlag decides how many values the length and circumference readers expect.
 * Both of those readers collect their whole file in memory, confirm that it ends where the model
 * says, and then run one setter twice, with check_only true and then false. The collected values
 * carry no names, so their order in the model's tables is what ties them to a body part or slice.
 */
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/surfaces.h"
#include "ngkernel/kvs_c_emulation/kvs38_model.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ISkinSlice;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "Kvs38BodyMeas";
// The functions below depend on RAISE leaving by an exception: readHeader, for one, ends in it
// without returning a value.
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

// Indexes into the possible[3] array, which starts out all true in readSummary and loses entries
// in readModelFlags.
enum { kMan = 0, kWoman = 1, kChild = 2 };

const char* const kMaleLine = " 30 00 00 0 M";
const char* const kFemaleLine = " 30 00 10 0 F";

// "Male side": man or child still possible; "female side": only woman.
bool maleSide(const bool possible[3]) { return possible[kMan] || possible[kChild]; }

// The whole text as an integer; false for anything else.
bool wholeInt(const std::string& text, long& value) {
  // Spaces on both sides are skipped and strtol must stop at the terminator: " 12 " gives 12,
  // while "1 2" fails because parsing stops before the 2. Text without digits fails too, since end
  // then stays on the first character that is not a space.
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  if (!*begin) return false;
  char* end = nullptr;
  value = std::strtol(begin, &end, 10);
  while (*end == ' ') ++end;
  return *end == '\0';
}

// The number at the start of a value line; NaN for a line without one, so
// that the limit check refuses it.
double leadingDouble(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod leaves end at begin when it converts nothing, which tells a missing number from a real
  // 0. Text after the number is ignored, so "175.5 cm" gives 175.5.
  return end == begin ? std::numeric_limits<double>::quiet_NaN() : value;
}

}  // namespace

// Result of readSummary. The enum value is kept beside state.gender because the age-group mapping
// takes the enum, not the name.
struct Kvs38BodyMeas::Summary {
  Kvs38ManState state;
  tSex sex = GENDER_UNKNOWN;
};

std::string Kvs38BodyMeas::required(std::istream& in) const {
  bool complete = false;
  std::string line = readLine(in, &complete);
  // A line that readLine does not report as complete counts as the file ending too early, which
  // keeps this error apart from a line with the wrong content.
  if (!complete) RAISE(READ_FILE_FAILED);
  return line;
}

bool Kvs38BodyMeas::readHeader(std::istream& in) const {
  const std::string line = required(in);
  // The header is 16 fixed characters plus 4 for the seat mark, hence the minimum of 20.
  // Characters after those 20 are not looked at.
  if (line.size() < 20 || line.compare(0, 16, "KMASZGES 2.2    ") != 0) RAISE(NOT_KVS_38_FORMAT);
  const std::string seat = line.substr(16, 4);
  // The result decides whether readSummary accepts a 27th line.
  if (seat == "SD  ") return true;
  if (seat == "    ") return false;
  RAISE(NOT_KVS_38_FORMAT);
}

void Kvs38BodyMeas::readModelFlags(std::istream& in, Kvs38ModFlag& flags, bool possible[3]) const {
  auto genderLine = [&](bool narrow) {
    const std::string line = required(in);
    const bool male = line == kMaleLine && maleSide(possible);
    const bool female = line == kFemaleLine && possible[kWoman];
    if (!male && !female) RAISE(NOT_KVS_38_FORMAT);
    if (!narrow) return;
    if (female) {
      possible[kMan] = possible[kChild] = false;
      flags.woman = true;
    } else {
      possible[kWoman] = false;
    }
  };
  auto expect = [&](const char* male, const char* female) {
    const std::string line = required(in);
    if (line != (maleSide(possible) ? male : female)) RAISE(NOT_KVS_38_FORMAT);
  };

  if (required(in) != " 00 00 00    ") RAISE(NOT_KVS_38_FORMAT);  // line 4
  // The only narrowing call. Later gender lines merely have to agree with it.
  genderLine(true);                                               // 5
  genderLine(false);                                              // 6
  expect(" 29 00 00 0 N", " 30 00 10 0 N");                       // 7
  genderLine(false);                                              // 8
  const std::string hands = required(in);                         // 9
  const char* simple = maleSide(possible) ? " 29 00 00 0 N" : " 29 00 10 0 N";
  if (hands == simple) {
    flags.simpleHands = true;
  } else if (hands == " 31 00 01 0 N") {
    flags.detailedHands = true;
  } else {
    RAISE(NOT_KVS_38_FORMAT);
  }
  genderLine(false);                                    // 10
  if (required(in) != hands) RAISE(NOT_KVS_38_FORMAT);  // 11
  expect(" 30 01 00 1 N", " 30 01 10 1 N");             // 12
  genderLine(false);                                    // 13
  const std::string shoes = required(in);               // 14
  if (maleSide(possible)) {
    if (shoes == " 30 00 00 0 N") {
      flags.noShoes = true;
    } else if (shoes == " 30 00 01 1 M") {
      flags.shoeModel1 = true;
    } else if (shoes == " 30 00 02 2 M" && possible[kMan]) {
      flags.shoeModel2 = true;
      possible[kChild] = false;
      possible[kWoman] = false;
      flags.man = true;
      flags.woman = flags.child = false;
    } else {
      RAISE(NOT_KVS_38_FORMAT);
    }
  } else {
    if (shoes == " 30 00 10 0 N") {
      flags.noShoes = true;
    } else if (shoes == " 30 00 11 1 F") {
      flags.shoeModel1 = true;
    } else if (shoes == " 30 00 12 2 F") {
      flags.shoeModel2 = true;
    } else {
      RAISE(NOT_KVS_38_FORMAT);
    }
  }
  genderLine(false);                                    // 15
  if (required(in) != shoes) RAISE(NOT_KVS_38_FORMAT);  // 16
}

void Kvs38BodyMeas::expectEndOfFile(std::istream& in) const {
  // Nothing may follow, not even an empty line.
  bool complete = false;
  readLine(in, &complete);
  // A complete line means there was more content, and a stream not at its end stopped for some
  // other reason; both are refused.
  if (complete || !in.eof()) RAISE(NOT_KVS_38_FORMAT);
}

int Kvs38BodyMeas::findChildAgeInMonth(const Kvs38ModFlag& flags, double body_height, double waist,
                                       double sitting_height) const {
  // The height table drives the search, and the other two tables are consulted for a month only
  // after its height matches. The first matching row wins. A NaN from leadingDouble compares
  // false, so a line without a number ends in 0, the same as no match.
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& waists = model.getChildWaistCircumferences();
  const auto& sittings = model.getChildSittingHeights();
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
  for (const auto& row : model.getChildBodyHeights(flags)) {
    if (near(row.second, body_height) && near(waists.at(row.first), waist) &&
        near(sittings.at(row.first), sitting_height)) {
      return row.first;
    }
  }
  return 0;
}

// The line sequence of a summary file.  With a manikin its gender is
// checked after the model flags and the typology (or child age) is set
// after line 23; without one only `out` is filled.
void Kvs38BodyMeas::readSummary(std::istream& in, Kvs38ModFlag& flags, Manikin* manikin,
                                Summary& out) const {
  bool possible[3] = {true, true, true};
  const bool seat_line = readHeader(in);
  if (required(in) != "m0597 ") RAISE(NOT_KVS_38_FORMAT);
  if (required(in) != " 1 1 1 1 1 1 1 1 1 1 1 1 1") RAISE(NOT_KVS_38_FORMAT);
  readModelFlags(in, flags, possible);
  // The flags must be filled by readModelFlags before this check and before the shoe name is
  // derived from them.
  flags.checkShoeModel();
  Kvs38ManState& state = out.state;
  state.shoeModel = flags.noShoes ? "" : flags.shoeModel1 ? "Pelko" : "DIN";

  tSex manikin_sex = GENDER_UNKNOWN;
  if (manikin) {
    manikin_sex = KvsEnum::mapGender(manikin->getGender());
    // A manikin gender outside these three has no entry in possible[] and is refould before it
    // could be used as an index.
    const int index = manikin_sex == GENDER_MAN     ? kMan
                      : manikin_sex == GENDER_WOMAN ? kWoman
                      : manikin_sex == GENDER_CHILD ? kChild
                                                    : -1;
    if (index < 0) RAISE(NOT_KVS_38_FORMAT);
    if (!possible[index]) RAISE(GENDER_IS_DIFFERENT);
  }

  // Line 17: the age group, named for the nation table's first nation.
  long number = 0;
  std::string line = required(in);
  // Exactly three characters holding 1 to 5; "  3" selects kGroups[2], which is AGE_MEDIUM. The
  // range test must come before the array access.
  if (line.size() != 3 || !wholeInt(line, number) || number < 1 || number > 5) {
    RAISE(NOT_KVS_38_FORMAT);
  }
  static const tTypologyAgeGroup kGroups[5] = {AGE_ALL, AGE_YOUNG, AGE_MEDIUM, AGE_OLD, AGE_CHILD};
  const tTypologyAgeGroup group = kGroups[number - 1];
  std::string age_group =
      IfUtil::mapAgeGroup(group, NATION_GERMANY, group == AGE_CHILD ? GENDER_CHILD : GENDER_MAN);

  // Line 18: the nation by its identifier.
  line = required(in);
  tNation nation = NATION_UNKNOWN;
  if (line.size() != 3 || !wholeInt(line, number) || !IfUtil::getNationForId(number, nation)) {
    RAISE(NOT_KVS_38_FORMAT);
  }
  state.nation = IfUtil::mapNation(nation);

  // Line 19: the gender, which must still be possible.
  line = required(in);
  int gender = -1;
  if (line == " Mann  " && possible[kMan]) {
    gender = kMan;
  } else if (line == " Frau  " && possible[kWoman]) {
    gender = kWoman;
  } else if (line == " Kind  " && possible[kChild]) {
    gender = kChild;
  } else {
    // Text that is none of the three words ends here as well, with the same error as a gender
    // already ruled out.
    RAISE(GENDER_IS_DIFFERENT);
  }
  if (!flags.man && !flags.woman && !flags.child) {
    flags.man = gender == kMan;
    flags.woman = gender == kWoman;
    flags.child = gender == kChild;
  }
  out.sex = flags.child ? GENDER_CHILD : flags.woman ? GENDER_WOMAN : GENDER_MAN;
  state.gender = KvsEnum::mapGender(out.sex);

  // The age group again, for the data set's own nation and gender.
  if (!flags.child) {
    const tTypologyAgeGroup own = IfUtil::mapAgeGroup(age_group, NATION_GERMANY, GENDER_MAN);
    age_group = IfUtil::mapAgeGroup(own, nation, out.sex);
  }
  state.ageGroup = age_group;

  // Lines 20 to 23.
  state.bodyHeight = leadingDouble(required(in));
  state.waistCircumference = leadingDouble(required(in));
  state.sittingHeight = leadingDouble(required(in));
  // strtol gives 0 for a line without a number, and the year is not checked further here.
  state.accelerationYear = static_cast<int>(std::strtol(required(in).c_str(), nullptr, 10));
  // -1 marks an adult and 0 a child whose values match no table row, so the test for a value above
  // 0 further down picks out a child age that was found.
  state.childAgeInMonth = flags.child
                              ? findChildAgeInMonth(flags, state.bodyHeight,
                                                    state.waistCircumference, state.sittingHeight)
                              : -1;

  if (manikin) {
    if (manikin_sex == GENDER_MAN || manikin_sex == GENDER_WOMAN) {
      // Medium classes of the three leading measures.
      Manikin::tLeadingMeasures classes{};
      const int type_classes[3] = {2, 1, 1};
      for (int i = 0; i < 3; ++i) {
        classes.measures[i].mode = 0;
        classes.measures[i].typeClass = type_classes[i];
      }
      // The typology is chosen by classes, nation, age group and year. The body height, waist and
      // sitting height read above are not passed on; they are kept in the state and serve the
      // child search.
      manikin->setTypology(classes, state.nation, state.ageGroup, state.accelerationYear, nullptr);
    } else if (state.childAgeInMonth > 0) {
      manikin->setChildAge(state.childAgeInMonth, state.nation, state.ageGroup,
                           state.accelerationYear);
    }
  }

  required(in);  // 24
  required(in);  // 25
  required(in);  // 26, the seat entry, not used
  if (manikin) std::cout << "Sitz-Eintrag wird noch nicht gesetzt" << std::endl;
  // Read only when the header carried the seat mark; without it a 27th line makes the end check
  // fail. The completeness result is left out so that a missing line is no error.
  if (seat_line) readLine(in);  // 27 may be missing
  expectEndOfFile(in);
}

void Kvs38BodyMeas::readManStateFromSummaryFile(std::istream& in, Kvs38ManState& state) const {
  Kvs38ModFlag flags;
  Summary summary;
  readSummary(in, flags, nullptr, summary);
  // Assigned only after the whole file has been accepted, so the caller's state stays as it was
  // when readSummary throws.
  state = summary.state;
}

void Kvs38BodyMeas::readSummaryFile(Manikin& manikin, std::istream& in, Kvs38ModFlag& flags) const {
  Summary summary;
  // Only the flags and the changes to the manikin leave this function; the summary itself is
  // dropped.
  readSummary(in, flags, &manikin, summary);
}

// ------------------------------------------------------------ length file

void Kvs38BodyMeas::readLengthFile(Manikin& manikin, std::istream& in,
                                   const Kvs38ModFlag& flags) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& counts = model.getCompoundBodyPartNumLengthParams(flags);
  // One flat list in file order. The compound names are checked while reading and then forgotten,
  // because setLengthParameters divides the list again by single body part.
  std::vector<double> values;
  for (const std::string& compound : model.getCompoundBodyParts()) {
    bool complete = false;
    const std::string line = readLine(in, &complete);
    // Trailing blanks are removed before the comparison; the compounds must come in the model's
    // order.
    if (!complete || trimRight(line) != compound) RAISE(NOT_KVS_38_FORMAT);
    const auto count = counts.find(compound);
    if (count == counts.end()) RAISE(NO_MAPPING);
    for (int i = 0; i < count->second; ++i) {
      const std::string value = readLine(in, &complete);
      if (!complete) RAISE(NOT_KVS_38_FORMAT);  // fewer values than the model has
      values.push_back(leadingDouble(value));
    }
  }
  expectEndOfFile(in);
  // The first pass throws on the first bad value without setting anything, so the second starts
  // only with a list that has passed in full.
  setLengthParameters(manikin, values, flags, true);
  setLengthParameters(manikin, values, flags, false);
}

void Kvs38BodyMeas::setLengthParameters(Manikin& manikin, const std::vector<double>& values,
                                        const Kvs38ModFlag& flags, bool check_only) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& counts = model.getBodyPartNumLengthParams(flags);
  // p is the start of the current part's block in values. d and t are worked out at "UHW" and used
  // at "BRK", so they stay 0 unless the model lists "UHW" first.
  std::size_t p = 0;
  double d = 0.0;
  double t = 0.0;
  // Turns an index past the end into a format error, which covers lists shorter than the model
  // needs.
  auto at = [&](std::size_t i) {
    if (i >= values.size()) RAISE(NOT_KVS_38_FORMAT);
    return values[i];
  };
  for (const std::string& part : model.getBodyParts(flags)) {
    const auto count = counts.find(part);
    if (count == counts.end()) RAISE(NO_MAPPING);
    const std::size_t n = static_cast<std::size_t>(count->second);
    std::vector<double> list;
    // The named parts pick fixed positions from their block, while p still advances by the table's
    // count n. Values that are not picked, such as the second of "UHW" for an adult, are passed
    // over.
    if (part == "BEC") {
      list = {at(p), at(p + 1), at(p + 2)};
    } else if (part == "UHW") {
      list = {at(p)};
      if (flags.child) {
        // For a child with "UHW" values 100 and 57, t is 57 - 47 = 10 and d is 2.26. With 100 and
        // 40 the difference is -7, so both become 0.
        t = at(p + 1) - 0.47 * at(p);
        if (t < 0) {
          t = 0.0;
          d = 0.0;
        } else {
          d = 0.226 * t;
        }
      }
    } else if (part == "BRK") {
      // The block's second value is replaced by t, and d is added to the first. For adults both
      // are 0, so the first value is unchanged and the second parameter is 0.
      list = {at(p) + d, t, at(p + 2)};
    } else if (part == "FUR" || part == "FUL") {
      list = {at(p), at(p + 1)};
    } else {
      for (std::size_t i = 0; i < n; ++i) list.push_back(at(p + i));
    }
    // With simple hands one finger entry stands for five body parts: its lengths are multiplied by
    // each finger's own factor, so a length of 50 with a factor of 0.9 sets 45.
    if (flags.simpleHands && model.isFingerBodyPart(part)) {
      const std::vector<double>& factors = model.getFingerLengthFactors();
      const auto fingers = model.get5FingerBodyParts(part);
      for (std::size_t f = 0; f < fingers.size(); ++f) {
        std::vector<double> scaled = list;
        for (double& v : scaled) v *= factors[f];
        setBodyPartLengthParameters(manikin, fingers[f], scaled, check_only);
      }
    } else {
      setBodyPartLengthParameters(manikin, part, list, check_only);
    }
    p += n;
  }
  // Values left over mean the list is longer than the model. The check pass reaches this test
  // before anything is set.
  if (p != values.size()) RAISE(NOT_KVS_38_FORMAT);
}

void Kvs38BodyMeas::setBodyPartLengthParameters(Manikin& manikin, const std::string& name,
                                                const std::vector<double>& values,
                                                bool check_only) const {
  BodyPart part = manikin.getInnerModel().findBodyPart(name);
  if (!part.isValid()) RAISE(UNKNOWN_NAME);
  // The count is compared before the loop, so a list of the wrong length sets nothing.
  if (part.getNumDOFs() != static_cast<int>(values.size())) RAISE(KVS_38_VALUE_NOT_APPLICABLE);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // When setting, the values before a refused one have already been applied. Callers that need
    // all or nothing make a pass with check_only true first, as readLengthFile does.
    if (!kvs_set_current_value(part, static_cast<int>(i), values[i], check_only)) {
      RAISE(BODYDIM_OUT_OF_RANGE);
    }
  }
}

void Kvs38BodyMeas::setFixationLength(Manikin& manikin, double length, bool check_only) const {
  setBodyPartLengthParameters(manikin, "SEH", {length}, check_only);
}

// ----------------------------------------------------- circumference file

void Kvs38BodyMeas::readCircumferenceFile(Manikin& manikin, std::istream& in,
                                          const Kvs38ModFlag& flags) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& compounds = model.getCompoundBodyParts();
  const auto& parts = model.getBodyParts(flags);
  const auto& num_parts = model.getCompoundBodyPartNumBodyParts(flags);
  const auto& num_slices = model.getBodyPartNumSkinSlices(flags);
  std::vector<std::vector<double>> records;
  // Runs on across the compounds, so the model's body-part list has to be grouped in the same
  // order as its compounds.
  std::size_t part_index = 0;
  for (std::size_t c = 0; c < compounds.size(); ++c) {
    // The compound's number in a record of its own.
    expectInt(in, 4);
    // Compounds are numbered from 1 in the file, and the number is framed by its byte length, 4,
    // before and after.
    if (readInt(in) != static_cast<std::int32_t>(c + 1)) RAISE(NOT_KVS_38_FORMAT);
    expectTrailingInt(in, 4);
    const auto count = num_parts.find(compounds[c]);
    if (count == num_parts.end()) RAISE(NO_MAPPING);
    for (int b = 0; b < count->second; ++b, ++part_index) {
      if (part_index >= parts.size()) RAISE(NO_MAPPING);
      const std::string& part = parts[part_index];
      const auto slices = num_slices.find(part);
      if (slices == num_slices.end()) RAISE(NO_MAPPING);
      for (int k = 1; k <= slices->second; ++k) {
        // The slice kind fixes the record size: a planar slice has 4 doubles and a length mark of
        // 32 on both sides, any other has 6 and 48.
        const int n = model.isPlanarSkinSlice(part, k, flags) ? 4 : 6;
        expectInt(in, n * 8);
        std::vector<double> record;
        for (int i = 0; i < n; ++i) record.push_back(readDouble(in));
        expectTrailingInt(in, n * 8);
        // Rows are stored without part or slice number; setCircumferenceParameters finds them
        // again by walking the model in the same order.
        records.push_back(record);
      }
    }
  }
  // The end of the file must follow.
  bool more = false;
  // One more read has to fail at the end of the file. A stream with exceptions enabled throws
  // there, while another only sets its state, so both ways are handled; a failure for a reason
  // other than the end is passed on.
  try {
    readInt(in);
    more = static_cast<bool>(in);
  } catch (const std::ios_base::failure&) {
    if (!in.eof()) throw;
  }
  if (more) RAISE(NOT_KVS_38_FORMAT);
  if (!in.eof()) RAISE(READ_FILE_FAILED);
  // The probe above leaves end and failure marks on the stream, which are removed here.
  in.clear();
  setCircumferenceParameters(manikin, records, flags, true);
  setCircumferenceParameters(manikin, records, flags, false);
}

void Kvs38BodyMeas::setCircumferenceParameters(Manikin& manikin,
                                               const std::vector<std::vector<double>>& records,
                                               const Kvs38ModFlag& flags, bool check_only) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& num_slices = model.getBodyPartNumSkinSlices(flags);
  const auto& first_slices = model.getBodyPartFirstSkinSlice(flags);
  const bool shoes = !flags.noShoes;
  // r counts file rows and s the manikin's slice numbers. They move separately: a skipped row
  // still advances r in the loop header, while s advances or not depending on the case.
  std::size_t r = 0;
  for (const std::string& part : model.getBodyParts(flags)) {
    const auto n = num_slices.find(part);
    const auto first = first_slices.find(part);
    if (n == num_slices.end() || first == first_slices.end()) RAISE(NO_MAPPING);
    int s = first->second;
    bool joint_mark = part == "UAR" || part == "UAL";
    for (int i = 0; i < n->second; ++i, ++r) {
      if (s == 5 && (part == "OAR" || part == "OAL" || part == "OSR" || part == "OSL")) {
        ++s;
        continue;
      }
      // Drops one row without advancing s, so the next row goes to slice 1. If "UAR" starts at 1,
      // its second row sets "UAR_1" and its third "UAR_2".
      if (joint_mark && s == 1) {
        joint_mark = false;
        continue;
      }
      // Foot rows are skipped when the model wears shoes, and finger rows with simple hands. Their
      // rows must still be in the file, because r counts them.
      if ((shoes && (part == "FUR" || part == "FUL" || part == "FBR" || part == "FBL")) ||
          (flags.simpleHands && model.isFingerBodyPart(part))) {
        ++s;
        continue;
      }
      if (r >= records.size()) RAISE(NOT_KVS_38_FORMAT);
      const std::vector<double>& rec = records[r];
      ISkinSlice slice = manikin.findSkinSlice(part + "_" + std::to_string(s));
      if (!slice.isValid() || slice.getNumDOFs() != 6) RAISE(KVS_38_VALUE_NOT_APPLICABLE);
      if (rec.size() == 4) {
        double x = 1.0;
        double y = 1.0;
        // A planar row has no values for parameters 0 and 1. They are set to 1, except on slice 2
        // of these two parts, where setting writes back the current values.
        if (!check_only && s == 2 && (part == "SBR" || part == "SBL")) {
          x = slice.getCurrentValue(0);
          y = slice.getCurrentValue(1);
        }
        // index[j] is the manikin parameter that value[j] goes to: rec[0] goes to 3, rec[1] to 2,
        // rec[2] to 5 and rec[3] to 4.
        const int index[6] = {0, 1, 3, 2, 5, 4};
        const double value[6] = {x, y, rec[0], rec[1], rec[2], rec[3]};
        for (int j = 0; j < 6; ++j)
          setSliceCircumferenceParam(slice, index[j], value[j], check_only);
      } else if (rec.size() == 6) {
        // Each pair is swapped between file and manikin: rec[0] goes to 1 and rec[1] to 0, and
        // likewise for 2 and 3, and 4 and 5.
        const int index[6] = {1, 0, 3, 2, 5, 4};
        for (int j = 0; j < 6; ++j) setSliceCircumferenceParam(slice, index[j], rec[j], check_only);
      } else {
        RAISE(NOT_KVS_38_FORMAT);
      }
      ++s;
    }
  }
  // Skipped rows are included in r, so both missing and surplus rows show up here.
  if (r != records.size()) RAISE(NOT_KVS_38_FORMAT);
}

void Kvs38BodyMeas::setSliceCircumferenceParam(ISkinSlice& slice, int index, double value,
                                               bool check_only) const {
  if (!kvs_set_current_value(slice, index, value, check_only)) RAISE(BODYDIM_OUT_OF_RANGE);
}
