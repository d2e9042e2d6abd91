/*
 * Reads, writes and merges the parameters of a configuration text file. Reading turns words into
 * token ids, then fills one standard section and any number of vehicle sections, whose sectors
 * hold alternatives of shadow widths. Writing walks the same token ranges and puts out the same
 * grammar, so reader and writer must change together. Token ids tie everything together: they
 * index the word table, choose the member for a standard value and give the position of a vehicle
 * value. For a simulation, prepareForSimulation makes a copy that holds one selected vehicle type,
 * which vehicleParam() without argument then returns.
 */
#include "misc/iso5006/Iso5006ConfigParam.h"

#include <unistd.h>

#include <cmath>
#include <sstream>

#include "misc/cfg_scanner.h"
#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/iso5006_tokens.h"
#include "misc/tools/write_beside.h"

using NSIso5006Detail::TokenInput;

namespace {

const char kIso5006Module[] = "Iso5006ConfigParam.cpp";

// The position of a word is its token id, so the order must follow the TokenId enumeration.
// SECTION is 4, the standard values are 6 to 26, the sector words 27 to 33 and the vehicle values
// 34 to 43.
const char* const kTokenWords[] = {
    "KORVEL_ISO_5006_CONFIGURATION_FILE",
    "VERSION",
    "REVISION",
    "DESCRIPTION",
    "SECTION",
    "ENDSECTION",
    "MINIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP",
    "MAXIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP",
    "HEIGHT_OF_LAMP_CENTER_FPCP_ABOVE_SEAT_INDEX_POINT_SIP",
    "HORIZONTAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP",
    "RADIUS_OF_TEST_CIRCLE_VTC",
    "CHORD_LENGTH_OF_SECTOR_A",
    "ANGLE_FOR_THE_SECTORS_D_AND_E",
    "DISTANCE_OF_LIMIT_RB_TO_VEHICLE",
    "HEIGHT_OF_VERTICAL_TESTOBJECT",
    "MINIMAL_SHADOW_WIDTH_OF_TEST_CIRCLE_VTC",
    "MINIMAL_VERTICAL_HEIGHT_OF_VISUAL_FIELD_ON_VERTICAL_TESTOBJECT",
    "MAXIMAL_SHADOW_WIDTH_ON_LIMIT_RB",
    "MINIMAL_SHADOW_WIDTH_ON_LIMIT_RB",
    "MINIMAL_WIDTH_BETWEEN_SHADOWS_ON_TEST_CIRCLE_VTC",
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_TEST_CIRCLE_VTC",
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_A",
    "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_A",
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_B",
    "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_B",
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_C",
    "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_C",
    "SECTOR",
    "IDENTICAL_SECTOR",
    "ENDSECTOR",
    "BEGINALTERNATIVE",
    "ENDALTERNATIVE",
    "MAX_LAMP_DISTANCE",
    "MAX_SHADOW_WIDTH",
    "LIMIT_RB_MAX_LAMP_DISTANCE",
    "LIMIT_RB_MAX_SHADOW_WIDTH",
    "DISTANCE_RB_FRONT",
    "DISTANCE_RB_BACK",
    "DISTANCE_RB_LEFT",
    "DISTANCE_RB_RIGHT",
    "LOWER_LIMIT_DISTANCE_HH",
    "UPPER_LIMIT_DISTANCE_HH",
    "LOWER_LIMIT_DISTANCE_RR",
    "UPPER_LIMIT_DISTANCE_RR",
    "VEHICLE_WIDTH",
};
constexpr int kWordCount = sizeof kTokenWords / sizeof kTokenWords[0];
// Only the number of words is checked here. Two swapped words would still compile, and their
// values would then be stored under each other's ids.
static_assert(kWordCount == Iso5006ConfigParam::TOKEN_UNKNOWN, "one word per token");

// The word that older files used for the horizontal distance.
const char kOldHorizontalWord[] = "VERTICAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP";

// Runs parallel to Iso5006VehicleParam::kSectors: letter i names sector bit i of that table.
const char kSectorLetters[] = "ABCDEF";

typedef Iso5006ConfigParam::TokenId TokenId;

// These ranges are repeated as loop bounds in getStandardTokensVector and
// getVehicleTypeTokensVector; a new token inside a range has to move both places. Each standard id
// also needs its case in getValue, as callers use the returned pointer without a test.
bool IsStandardToken(int id) { return id >= 6 && id <= 26; }
bool IsVehicleToken(int id) { return id >= 34 && id <= 43; }

// The next key: a structure word alone, or any other word with its "="
// (TOKEN_UNKNOWN when the "=" is missing; the token after the word is
// consumed in either case).
TokenId ReadNextTokenKey(TokenInput& in, TokenId (*lookup)(const std::string&)) {
  const int kind = in.next();
  if (kind == CFG_TOKEN_EOF) return Iso5006ConfigParam::TOKEN_END_OF_FILE;
  if (kind != CFG_TOKEN_WORD) return Iso5006ConfigParam::TOKEN_UNKNOWN;
  const TokenId id = lookup(in.text());
  // Structure words have no "=", so they return before another token is read. For SECTION the next
  // token is the quoted name, which the caller still has to fetch.
  switch (id) {
    case 0:
    case 4:
    case 5:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
      return id;
    default:
      break;
  }
  // For a key with a value the "=" is already consumed on return, and the caller's next read gives
  // the value itself.
  return in.next() == CFG_TOKEN_EQUALS ? id : Iso5006ConfigParam::TOKEN_UNKNOWN;
}

// Consumes one token and leaves it current, so callers take in.text() or in.number() right after
// it.
void ExpectKind(TokenInput& in, int kind) {
  if (in.next() != kind) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
}

// Number lines, strings and special lines as the file holds them.
void NumberLine(std::ostream& out, const char* word, double value) {
  // An infinite or undefined number ends the write with an error instead of reaching the text.
  if (!std::isfinite(value)) ISO5006_THROW(ISO5006_ERR_FILE_WRITE);
  out << word << " = " << NSIso5006Detail::FixedSix(value) << '\n';
}

void OpeningLine(std::ostream& out, const char* word, const std::string& name) {
  out << word << " \"" << name << "\"\n";
}

}  // namespace

// Ids outside the table, TOKEN_UNKNOWN among them, give an empty string.
std::string Iso5006ConfigParam::getTokenStr(TokenId id) {
  if (id < 0 || id >= kWordCount) return "";
  return kTokenWords[id];
}

Iso5006ConfigParam::TokenId Iso5006ConfigParam::getTokenId(const std::string& word) {
  // Built once, at the first call, from the word table, so a word added there is recognised
  // without a change here.
  static const std::map<std::string, TokenId> ids = [] {
    std::map<std::string, TokenId> m;
    for (int i = 0; i < kWordCount; ++i) m[kTokenWords[i]] = static_cast<TokenId>(i);
    // The older word shares the id of the current one. Files that use it are still read, while
    // writeParameters takes its words from the table and puts out the current one.
    m[kOldHorizontalWord] = TOKEN_HORIZ_DIST_FPCP_TO_SIP;
    return m;
  }();
  auto it = ids.find(word);
  return it == ids.end() ? TOKEN_UNKNOWN : it->second;
}

// The texts are the section titles in the file, used in both directions, so changing one makes
// files with the old title unreadable. A type without an entry can neither be read nor written.
// Being a local static, the map is built at its first use.
const std::map<Iso5006ConfigParam::VehicleType, std::string>&
Iso5006ConfigParam::getVehicleTypeMap() {
  static const std::map<VehicleType, std::string> names = {
      {WHEEL_LOADER_WEIGHT_LESS_THAN_10T, "WHEEL_LOADER_WEIGHT_LESS_THAN_10T"},
      {WHEEL_LOADER_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T,
       "WHEEL_LOADER_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T"},
      {WHEEL_LOADER_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_30T,
       "WHEEL_LOADER_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_30T"},
      {SKID_STEER_LOADER, "SKID_STEER_LOADER"},
      {CRAWLER_LOADER_WEIGHT_LESS_THAN_20T, "CRAWLER_LOADER_WEIGHT_LESS_THAN_20T"},
      {CRAWLER_LOADER_WEIGHT_GREATER_EQUAL_20T_LESS_EQUAL_30T,
       "CRAWLER_LOADER_WEIGHT_GREATER_EQUAL_20T_LESS_EQUAL_30T"},
      {BACKHOE_LOADER_WEIGHT_LESS_EQUAL_15T, "BACKHOE_LOADER_WEIGHT_LESS_EQUAL_15T"},
      {WHEEL_EXCAVATOR_WEIGHT_LESS_THAN_10T_FRONT_BOOM,
       "WHEEL_EXCAVATOR_WEIGHT_LESS_THAN_10T_FRONT_BOOM"},
      {WHEEL_EXCAVATOR_WEIGHT_LESS_THAN_10T_SIDE_BOOM,
       "WHEEL_EXCAVATOR_WEIGHT_LESS_THAN_10T_SIDE_BOOM"},
      {WHEEL_EXCAVATOR_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_25T,
       "WHEEL_EXCAVATOR_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_25T"},
      {CRAWLER_EXCAVATOR_WEIGHT_LESS_THAN_10T_FRONT_BOOM,
       "CRAWLER_EXCAVATOR_WEIGHT_LESS_THAN_10T_FRONT_BOOM"},
      {CRAWLER_EXCAVATOR_WEIGHT_LESS_THAN_10T_SIDE_BOOM,
       "CRAWLER_EXCAVATOR_WEIGHT_LESS_THAN_10T_SIDE_BOOM"},
      {CRAWLER_EXCAVATOR_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T,
       "CRAWLER_EXCAVATOR_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T"},
      {CRAWLER_EXCAVATOR_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_40T,
       "CRAWLER_EXCAVATOR_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_40T"},
      {RIGID_FRAME_DUMPER_WEIGHT_LESS_THAN_10T, "RIGID_FRAME_DUMPER_WEIGHT_LESS_THAN_10T"},
      {RIGID_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_20T,
       "RIGID_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_20T"},
      {RIGID_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_20T_LESS_EQUAL_50T,
       "RIGID_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_20T_LESS_EQUAL_50T"},
      {ARTICULATED_FRAME_DUMPER_WEIGHT_LESS_THAN_25T,
       "ARTICULATED_FRAME_DUMPER_WEIGHT_LESS_THAN_25T"},
      {ARTICULATED_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_50T,
       "ARTICULATED_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_50T"},
      {DUMPER_FRONT_BODY_WEIGHT_LESS_EQUAL_10T, "DUMPER_FRONT_BODY_WEIGHT_LESS_EQUAL_10T"},
      {CRAWLER_DOZER_WEIGHT_LESS_THAN_10T, "CRAWLER_DOZER_WEIGHT_LESS_THAN_10T"},
      {CRAWLER_DOZER_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_18T,
       "CRAWLER_DOZER_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_18T"},
      {GRADER_WEIGHT_LESS_THAN_15T, "GRADER_WEIGHT_LESS_THAN_15T"},
      {SOIL_AND_LANDFILL_COMPACTOR_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T,
       "SOIL_AND_LANDFILL_COMPACTOR_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T"},
      {SOIL_AND_LANDFILL_COMPACTOR_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_35T,
       "SOIL_AND_LANDFILL_COMPACTOR_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_35T"},
      {ROLLER_WEIGHT_GREATER_EQUAL_5T_LESS_THAN_10T,
       "ROLLER_WEIGHT_GREATER_EQUAL_5T_LESS_THAN_10T"},
      {ROLLER_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_25T,
       "ROLLER_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_25T"},
  };
  return names;
}

std::string Iso5006ConfigParam::sectionNameVehicleType(VehicleType type) {
  const auto& names = getVehicleTypeMap();
  auto it = names.find(type);
  // VT_NONE has no entry in the map and therefore ends here too.
  if (it == names.end()) ISO5006_THROW(ISO5006_ERR_VEHICLE_TYPE);
  return it->second;
}

// The reverse of sectionNameVehicleType, by a linear search for the exact text. An unknown name
// gives VT_NONE and leaves the error to the caller.
Iso5006ConfigParam::VehicleType Iso5006ConfigParam::getVehicleType(const std::string& name) {
  for (const auto& entry : getVehicleTypeMap())
    if (entry.second == name) return entry.first;
  return VT_NONE;
}

// Zero stands for "no sector" and is returned for an empty text, for more than one character and
// for a letter outside A to F; lower case is not accepted.
Iso5006SectorParam::Sector Iso5006ConfigParam::getSector(const std::string& letter) {
  if (letter.size() != 1) return static_cast<Iso5006SectorParam::Sector>(0);
  for (int i = 0; i < 6; ++i)
    if (letter[0] == kSectorLetters[i]) return Iso5006VehicleParam::kSectors[i];
  return static_cast<Iso5006SectorParam::Sector>(0);
}

// Forms a pair with getSpecialToken: reading goes from word to special value, writing goes back. A
// further special value needs both functions and the word test for MAX_SHADOW_WIDTH in
// readVehicleSection.
Iso5006ValueMMSpec::SpecialValue Iso5006ConfigParam::getSpecial(TokenId id) {
  if (id != TOKEN_VEHICLE_WIDTH) ISO5006_THROW(ISO5006_ERR_SPECIAL_VALUE);
  return Iso5006ValueMMSpec::SV_VEHICLE_WIDTH;
}

Iso5006ConfigParam::TokenId Iso5006ConfigParam::getSpecialToken(
    Iso5006ValueMMSpec::SpecialValue special) {
  if (special != Iso5006ValueMMSpec::SV_VEHICLE_WIDTH) ISO5006_THROW(ISO5006_ERR_SPECIAL_VALUE);
  return TOKEN_VEHICLE_WIDTH;
}

// The order of the ids is also the order in which writeParameters puts out the values.
const std::vector<Iso5006ConfigParam::TokenId>& Iso5006ConfigParam::getStandardTokensVector() {
  static const std::vector<TokenId> ids = [] {
    std::vector<TokenId> v;
    for (int id = 6; id <= 26; ++id) v.push_back(static_cast<TokenId>(id));
    return v;
  }();
  return ids;
}

const std::vector<Iso5006ConfigParam::TokenId>& Iso5006ConfigParam::getVehicleTypeTokensVector() {
  static const std::vector<TokenId> ids = [] {
    std::vector<TokenId> v;
    for (int id = 34; id <= 43; ++id) v.push_back(static_cast<TokenId>(id));
    return v;
  }();
  return ids;
}

// The one place that ties a standard token to its member; reading, writing and merging all go
// through it. Ids outside the standard values give null.
const Iso5006DoubleValue* Iso5006ConfigParam::getValue(TokenId id) const {
  switch (id) {
    case TOKEN_MIN_DIST_LAMP_FPCP:
      return &minDistLampFPCP_;
    case TOKEN_MAX_DIST_LAMP_FPCP:
      return &maxDistLampFPCP_;
    case TOKEN_HEIGHT_FPCP_ABOVE_SIP:
      return &heightFPCPaboveSIP_;
    case TOKEN_HORIZ_DIST_FPCP_TO_SIP:
      return &horizDistFPCPtoSIP_;
    case TOKEN_RADIUS_VTC:
      return &radiusVTC_;
    case TOKEN_CHORD_LEN_SECTOR_A:
      return &chordLenSectorA_;
    case TOKEN_ANGLE_SECTORS_D_AND_E:
      return &angleSectorsDandE_;
    case TOKEN_DIST_RB_VEHICLE:
      return &distRBVehicle_;
    case TOKEN_HEIGHT_VERT_TESTOBJ:
      return &heightVertTestObj_;
    case TOKEN_MIN_SHADOW_WIDTH_VTC:
      return &minShadowWidthVTC_;
    case TOKEN_MIN_VERT_HEIGHT_VIS_FIELD:
      return &minVertHeightVisFieldOnTestObj_;
    case TOKEN_MAX_SHADOW_WIDTH_RB:
      return &maxShadowWidthRB_;
    case TOKEN_MIN_SHADOW_WIDTH_RB:
      return &minShadowWidthRB_;
    case TOKEN_MIN_WIDTH_BETW_SHADOWS_VTC:
      return &minWidthBetwShadowsVTC_;
    case TOKEN_MIN_CURV_RADIUS_MIRR_VTC:
      return &minCurvRadiusMirrVTC_;
    case TOKEN_MIN_CURV_RADIUS_MIRR_RB_A:
      return &minCurvRadiusMirrRBA_;
    case TOKEN_MAX_DIST_MIRR_FPCP_RB_A:
      return &maxDistMirrFPCPForRBA_;
    case TOKEN_MIN_CURV_RADIUS_MIRR_RB_B:
      return &minCurvRadiusMirrRBB_;
    case TOKEN_MAX_DIST_MIRR_FPCP_RB_B:
      return &maxDistMirrFPCPForRBB_;
    case TOKEN_MIN_CURV_RADIUS_MIRR_RB_C:
      return &minCurvRadiusMirrRBC_;
    case TOKEN_MAX_DIST_MIRR_FPCP_RB_C:
      return &maxDistMirrFPCPForRBC_;
    default:
      return nullptr;
  }
}

Iso5006DoubleValue* Iso5006ConfigParam::getValue(TokenId id) {
  // Reuses the switch of the const overload. The cast only takes away the const added for that
  // call, since this object is not const here.
  return const_cast<Iso5006DoubleValue*>(
      static_cast<const Iso5006ConfigParam&>(*this).getValue(id));
}

Iso5006ValueMM* Iso5006ConfigParam::getVehicleValue(Iso5006VehicleParam& vehicle, TokenId id) {
  if (!IsVehicleToken(id)) return nullptr;
  // The token's distance from the first vehicle token is its index: DISTANCE_RB_FRONT, id 36,
  // gives 36 - 34 = 2, and the last one, id 43, gives 9.
  return &vehicle.valueAt(id - TOKEN_LIMIT_RB_MAX_LAMP_DISTANCE);
}

const Iso5006VehicleParam& Iso5006ConfigParam::vehicleParam(VehicleType type) const {
  // One shared empty object answers for every type that is not stored, so reading a missing type
  // adds nothing to the map.
  static const Iso5006VehicleParam empty;
  auto it = vehicleParams_.find(type);
  return it == vehicleParams_.end() ? empty : it->second;
}

// Adds an empty entry when the type is not stored yet. On an object that is not const this
// overload is chosen even for a plain read, and the new entry would later be written as a section
// of its own.
Iso5006VehicleParam& Iso5006ConfigParam::vehicleParam(VehicleType type) {
  return vehicleParams_[type];
}

const Iso5006VehicleParam& Iso5006ConfigParam::vehicleParam() const {
  // Works only on an object with a selected type, as prepareForSimulation returns for any type but
  // VT_NONE.
  if (selected_ == VT_NONE) ISO5006_THROW(ISO5006_ERR_VEHICLE_TYPE);
  return vehicleParam(selected_);
}

Iso5006ConfigParam Iso5006ConfigParam::prepareForSimulation(VehicleType type) const {
  Iso5006ConfigParam copy(*this);
  copy.vehicleParams_.clear();
  copy.selected_ = type;
  // This method is const, so the const overload is called: a type that is not stored gives an
  // empty parameter set in the copy and leaves this object unchanged. With VT_NONE the copy holds
  // no vehicle at all.
  if (type != VT_NONE) copy.vehicleParams_[type] = vehicleParam(type);
  return copy;
}

// ---------------------------------------------------------------- reading

Iso5006ConfigParam::TokenId Iso5006ConfigParam::readNextTokenKey(TokenInput& in) {
  return ReadNextTokenKey(in, &Iso5006ConfigParam::getTokenId);
}

// The fixed order is header, version, revision, an optional description, the standard section,
// then vehicle sections up to the end of the file. Values go straight into this object: standard
// values and vehicle types the file does not name keep what they had, and after an error those
// read so far stay stored.
void Iso5006ConfigParam::readParameters(const std::string& fileName) {
  TokenInput in(fileName);
  if (!in.isOpen()) ISO5006_THROW(ISO5006_ERR_FILE_OPEN);
  // The input is closed when `in` goes, whatever is thrown.
  if (readNextTokenKey(in) != TOKEN_HEADER) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
  if (readNextTokenKey(in) != TOKEN_VERSION) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
  // Any number is accepted as version or revision; its value is not kept.
  ExpectKind(in, CFG_TOKEN_NUMBER);
  if (readNextTokenKey(in) != TOKEN_REVISION) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
  ExpectKind(in, CFG_TOKEN_NUMBER);
  const TokenId key = readNextTokenKey(in);
  if (key == TOKEN_DESCRIPTION) {
    ExpectKind(in, CFG_TOKEN_STRING);
    description_ = in.text();
    if (readNextTokenKey(in) != TOKEN_SECTION) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
  } else if (key == TOKEN_SECTION) {
    // A file without a description empties the one held before, unlike missing values, which leave
    // the old ones in place.
    description_.clear();
  } else {
    ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
  }
  // The word SECTION is already consumed in both branches above, so the section reader starts at
  // the quoted name.
  readStandardSection(in);
  for (;;) {
    const TokenId next = readNextTokenKey(in);
    if (next == TOKEN_END_OF_FILE) return;
    if (next != TOKEN_SECTION) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
    ExpectKind(in, CFG_TOKEN_STRING);
    const VehicleType type = getVehicleType(in.text());
    // An unknown vehicle name rejects the file, whereas unknown keys inside a section are skipped.
    if (type == VT_NONE) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
    readVehicleSection(in, type);
  }
}

void Iso5006ConfigParam::readStandardSection(TokenInput& in) {
  ExpectKind(in, CFG_TOKEN_STRING);
  if (in.text() != sectionNameStandard()) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
  for (;;) {
    const TokenId key = readNextTokenKey(in);
    if (key == TOKEN_ENDSECTION) return;
    // Without this test a file that ends inside the section would keep the loop running, as the
    // end of the file is not a standard token and would be skipped.
    if (key == TOKEN_END_OF_FILE) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
    // Skips foreign keys together with their values. For "FOO = 5" the first pass consumes FOO and
    // "=", the next one meets the number 5, which is no word and so comes back as TOKEN_UNKNOWN,
    // and is skipped as well.
    if (!IsStandardToken(key)) continue;
    ExpectKind(in, CFG_TOKEN_NUMBER);
    getValue(key)->setValue(in.number());
  }
}

void Iso5006ConfigParam::readVehicleSection(TokenInput& in, VehicleType type) {
  // The section is collected in a local object and stored at ENDSECTION only, so an error inside
  // it leaves the stored entry of this type untouched.
  Iso5006VehicleParam vehicle;
  int current = -1;  // position of the open sector's parameter
  Iso5006SectorParam::Sector opened = static_cast<Iso5006SectorParam::Sector>(0);
  // Points into the open sector's list of alternatives while one is open and is null otherwise;
  // ENDALTERNATIVE and ENDSECTOR both reset it.
  Iso5006SectorParam::Alternative* alternative = nullptr;
  for (;;) {
    const TokenId key = readNextTokenKey(in);
    switch (key) {
      case TOKEN_ENDSECTION:
        // Replaces the whole entry: of two sections for the same type in one file, the later one
        // counts and nothing is merged.
        vehicleParams_[type] = vehicle;
        return;
      case TOKEN_SECTOR: {
        // Sectors do not nest; a second SECTOR before ENDSECTOR is an error.
        if (current >= 0) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        ExpectKind(in, CFG_TOKEN_STRING);
        const Iso5006SectorParam::Sector s = getSector(in.text());
        // An unknown letter opens no sector. Sector keys that follow it then throw because current
        // is still -1.
        if (s != 0) {
          vehicle.addSectorParam(s);
          current = vehicle.sectorIndex(s);
          opened = s;
        }
        break;
      }
      case TOKEN_IDENTICAL_SECTOR: {
        if (current < 0) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        ExpectKind(in, CFG_TOKEN_STRING);
        const Iso5006SectorParam::Sector s = getSector(in.text());
        // Lets a further sector share the open sector's parameters. The writer uses the same form:
        // a set for A and C becomes SECTOR "A" followed by IDENTICAL_SECTOR "C".
        if (s != 0 && opened != 0) vehicle.identicalSectorParam(s, opened);
        break;
      }
      case TOKEN_BEGINALTERNATIVE:
        if (current < 0) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        alternative = &vehicle.sectorParam(current).addAlternative();
        break;
      case TOKEN_ENDALTERNATIVE:
        if (current < 0) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        alternative = nullptr;
        break;
      case TOKEN_MAX_LAMP_DISTANCE:
        if (current < 0) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        ExpectKind(in, CFG_TOKEN_NUMBER);
        vehicle.sectorParam(current).maxLampDist().setValueMM(in.number());
        break;
      case TOKEN_MAX_SHADOW_WIDTH: {
        // A width belongs to an alternative, so it is refused directly under a sector. Each width
        // line appends one entry: 1300 and then VEHICLE_WIDTH inside one pair give an alternative
        // of two widths.
        if (current < 0 || alternative == nullptr) ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        const int kind = in.next();
        if (kind == CFG_TOKEN_NUMBER) {
          alternative->emplace_back(in.number(), Iso5006ValueMMSpec::SV_NONE);
        } else if (kind == CFG_TOKEN_WORD && getTokenId(in.text()) == TOKEN_VEHICLE_WIDTH) {
          // The number 0.0 is only a filler here; writeParameters tests isSpecial first and puts
          // out the word instead.
          alternative->emplace_back(0.0, getSpecial(TOKEN_VEHICLE_WIDTH));
        } else {
          ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        }
        break;
      }
      case TOKEN_ENDSECTOR:
        current = -1;
        opened = static_cast<Iso5006SectorParam::Sector>(0);
        alternative = nullptr;
        break;
      // Covers unknown words and the values left behind by them, which are passed over as in the
      // standard section.
      case TOKEN_UNKNOWN:
        break;
      default:
        // The ten vehicle values are allowed only outside sectors and alternatives. Everything
        // else that arrives here throws, including standard keys and the end of the file before
        // ENDSECTION.
        if (!IsVehicleToken(key) || current >= 0 || alternative != nullptr)
          ISO5006_THROW(ISO5006_ERR_FILE_SYNTAX);
        ExpectKind(in, CFG_TOKEN_NUMBER);
        getVehicleValue(vehicle, key)->setValueMM(in.number());
        break;
    }
  }
}

// ---------------------------------------------------------------- writing

void Iso5006ConfigParam::writeParameters(const std::string& fileName) const {
  // The whole text is built in memory and handed over at the end, so an error found on the way,
  // such as this one or a number that is not finite, comes before the target file is touched.
  if (!NSIso5006Detail::IsWritableText(description_)) ISO5006_THROW(ISO5006_ERR_FILE_WRITE);
  std::ostringstream out;
  out << getTokenStr(TOKEN_HEADER) << '\n';
  // These two numbers are fixed and do not come from a file read before.
  NumberLine(out, "VERSION", 3);
  NumberLine(out, "REVISION", 9);
  out << '\n';
  if (!description_.empty()) {
    out << getTokenStr(TOKEN_DESCRIPTION) << " = \"" << description_ << "\"\n\n";
  }
  OpeningLine(out, "SECTION", sectionNameStandard());
  for (TokenId id : getStandardTokensVector()) {
    const Iso5006DoubleValue* value = getValue(id);
    // Unset values are left out, so a new object that reads the file has them unset as well.
    if (value->isSet()) NumberLine(out, kTokenWords[id], value->getValue());
  }
  out << "ENDSECTION\n";
  for (const auto& entry : vehicleParams_) {
    const Iso5006VehicleParam& vehicle = entry.second;
    out << '\n';
    OpeningLine(out, "SECTION", sectionNameVehicleType(entry.first));
    for (const Iso5006SectorParam& sector : vehicle.allSectorParams()) {
      // A parameter set without any sector bit has no letter to open it with, so it is skipped.
      if (sector.sectors() == 0) continue;
      bool first = true;
      for (int i = 0; i < 6; ++i) {
        // sectors() is a bit mask. The first letter found opens the block and the others join it,
        // because the reader accepts IDENTICAL_SECTOR only while a sector is open.
        if (!(sector.sectors() & Iso5006VehicleParam::kSectors[i])) continue;
        OpeningLine(out, first ? "SECTOR" : "IDENTICAL_SECTOR", std::string(1, kSectorLetters[i]));
        first = false;
      }
      if (sector.maxLampDist().isSet())
        NumberLine(out, "MAX_LAMP_DISTANCE", sector.maxLampDist().getValueMM());
      for (const Iso5006SectorParam::Alternative& alternative : sector.shadows()) {
        out << "BEGINALTERNATIVE\n";
        for (const Iso5006ValueMMSpec& width : alternative) {
          if (width.isSpecial())
            out << "MAX_SHADOW_WIDTH = " << getTokenStr(getSpecialToken(width.special())) << '\n';
          else
            NumberLine(out, "MAX_SHADOW_WIDTH", width.getValueMM());
        }
        out << "ENDALTERNATIVE\n";
      }
      out << "ENDSECTOR\n";
    }
    // These follow the sectors, each closed by ENDSECTOR, since the reader refuses them inside an
    // open one.
    for (TokenId id : getVehicleTypeTokensVector()) {
      const Iso5006ValueMM& value = vehicle.valueAt(id - TOKEN_LIMIT_RB_MAX_LAMP_DISTANCE);
      if (value.isSet()) NumberLine(out, kTokenWords[id], value.getValueMM());
    }
    out << "ENDSECTION\n";
  }
  if (!NSKorvelMisc::WriteFileBeside(fileName, out.str())) {
    // Distinguish a place that cannot take the file from a failed write.
    const std::size_t slash = fileName.find_last_of('/');
    // Keeps the slash, so "/a.cfg" gives "/" and not an empty name; a name without a slash means
    // the current directory. Creating a file there needs write and search permission on the
    // folder, and the test only chooses which error is thrown.
    const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK | X_OK) != 0) ISO5006_THROW(ISO5006_ERR_FILE_OPEN);
    ISO5006_THROW(ISO5006_ERR_FILE_WRITE);
  }
}

// ---------------------------------------------------------------- merging

void Iso5006ConfigParam::overwriteParameters(const Iso5006ConfigParam& other) {
  if (!other.description_.empty()) description_ = other.description_;
  for (TokenId id : getStandardTokensVector())
    if (other.getValue(id)->isSet()) *getValue(id) = *other.getValue(id);
  for (const auto& entry : other.vehicleParams_) {
    auto mine = vehicleParams_.find(entry.first);
    if (mine != vehicleParams_.end()) mine->second.overwriteParameters(entry.second);
  }
}

// The counterpart of overwriteParameters: values already set here stay, and only gaps are filled.
// With a radius of 12000 here and 10000 in the other object, 12000 remains. The description and
// the selected type are not touched.
void Iso5006ConfigParam::addUnsetParameters(const Iso5006ConfigParam& other) {
  for (TokenId id : getStandardTokensVector())
    if (!getValue(id)->isSet() && other.getValue(id)->isSet()) *getValue(id) = *other.getValue(id);
  for (const auto& entry : other.vehicleParams_) {
    auto mine = vehicleParams_.find(entry.first);
    if (mine == vehicleParams_.end())
      vehicleParams_.emplace(entry.first, entry.second);
    else
      mine->second.addUnsetParameters(entry.second);
  }
}
