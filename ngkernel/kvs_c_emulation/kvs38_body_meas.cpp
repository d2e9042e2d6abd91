#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"

#include <cstdlib>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/interface/if_util.h"

using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "Kvs38BodyMeas";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

enum { kMan = 0, kWoman = 1, kChild = 2 };

const char* const kMaleLine = " 30 00 00 0 M";
const char* const kFemaleLine = " 30 00 10 0 F";

// "Male side": man or child still possible; "female side": only woman.
bool maleSide(const bool possible[3]) { return possible[kMan] || possible[kChild]; }

// The whole text as an integer; false for anything else.
bool wholeInt(const std::string& text, long& value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  if (!*begin) return false;
  char* end = nullptr;
  value = std::strtol(begin, &end, 10);
  while (*end == ' ') ++end;
  return *end == '\0';
}

// The number at the start of a value line; 0 for a line without one.
double leadingDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

std::string Kvs38BodyMeas::required(std::istream& in) const {
  bool complete = false;
  std::string line = readLine(in, &complete);
  if (!complete) RAISE(READ_FILE_FAILED);
  return line;
}

bool Kvs38BodyMeas::readHeader(std::istream& in) const {
  const std::string line = required(in);
  if (line.size() < 20 || line.compare(0, 16, "KMASZGES 2.2    ") != 0) RAISE(NOT_KVS_38_FORMAT);
  const std::string seat = line.substr(16, 4);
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

void Kvs38BodyMeas::readManStateFromSummaryFile(std::istream& in, Kvs38ManState& state) const {
  Kvs38ModFlag flags;
  bool possible[3] = {true, true, true};
  const bool seat_line = readHeader(in);
  if (required(in) != "m0597 ") RAISE(NOT_KVS_38_FORMAT);
  if (required(in) != " 1 1 1 1 1 1 1 1 1 1 1 1 1") RAISE(NOT_KVS_38_FORMAT);
  readModelFlags(in, flags, possible);
  flags.checkShoeModel();
  state.shoeModel = flags.noShoes ? "" : flags.shoeModel1 ? "Pelko" : "DIN";

  // Line 17: the age group, named for the nation table's first nation.
  long number = 0;
  std::string line = required(in);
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
    RAISE(GENDER_IS_DIFFERENT);
  }
  if (!flags.man && !flags.woman && !flags.child) {
    flags.man = gender == kMan;
    flags.woman = gender == kWoman;
    flags.child = gender == kChild;
  }
  const tSex sex = flags.child ? GENDER_CHILD : flags.woman ? GENDER_WOMAN : GENDER_MAN;
  state.gender = KvsEnum::mapGender(sex);

  // The age group again, for the data set's own nation and gender.
  if (!flags.child) {
    const tTypologyAgeGroup own = IfUtil::mapAgeGroup(age_group, NATION_GERMANY, GENDER_MAN);
    age_group = IfUtil::mapAgeGroup(own, nation, sex);
  }
  state.ageGroup = age_group;

  // Lines 20 to 23.
  state.bodyHeight = leadingDouble(required(in));
  state.waistCircumference = leadingDouble(required(in));
  state.sittingHeight = leadingDouble(required(in));
  state.accelerationYear = static_cast<int>(std::strtol(required(in).c_str(), nullptr, 10));
  // A child's age would come from the legacy child tables, which this
  // installation does not ship: no month matches, which gives 0.
  state.childAgeInMonth = flags.child ? 0 : -1;

  required(in);                 // 24
  required(in);                 // 25
  required(in);                 // 26, the seat entry, not used
  if (seat_line) readLine(in);  // 27 may be missing
  // Nothing may follow, not even an empty line.
  bool complete = false;
  readLine(in, &complete);
  if (complete || !in.eof()) RAISE(NOT_KVS_38_FORMAT);
}
