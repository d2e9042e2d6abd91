/*
 * Builds the fixed tables of the legacy body model on demand and hands them out by const reference
 * from one shared instance. An accessor that takes flags has the flag groups it needs checked,
 * turns them into booleans, calls the matching fill method and returns the table stored under the
 * same key. A fill method returns at once when its table has entries; otherwise it builds it,
 * filling the tables it depends on first. Part order comes from compoundParts, per-part numbers
 * mostly from kRows plus separate rules for finger segments. Nothing clears a table, so returned
 * references stay valid while others are filled.
 */
#include "ngkernel/kvs_c_emulation/kvs38_model.h"

#include "ngkernel/kvs_c_emulation/kvs38_name.h"

namespace {

// The check comes first because false alone could also mean that no hand model was chosen; after
// it, false stands for simple hands.
bool detailedOf(const Kvs38ModFlag& flags) {
  flags.checkHandModel();
  return flags.detailedHands;
}
// The result is derived from a negative flag, so without the check, flags with no shoe model set
// would count as shoes.
bool shoesOf(const Kvs38ModFlag& flags) {
  flags.checkShoeModel();
  return !flags.noShoes;
}
// Only women are told apart here, so the tables give everyone else the same values.
bool womanOf(const Kvs38ModFlag& flags) {
  flags.checkGender();
  return flags.woman;
}

// get5FingerBodyParts returns its names in this order and the length factors are listed in it too,
// so a reordering must cover both.
const char* const kChains[4] = {"ZG", "MG", "RG", "KG"};

// The segments of a hand's finger chains, in file order.
std::vector<std::string> fingerSegments(bool detailed, const char* side) {
  // Runs chain by chain, not segment by segment: detailed right hands give ZG1R, ZG2R, ZG3R, MG1R
  // and so on, 12 names, and simple ones FG1R, FG2R, FG3R.
  std::vector<std::string> out;
  if (detailed) {
    for (const char* chain : kChains) {
      for (int k = 1; k <= 3; ++k) out.push_back(chain + std::to_string(k) + side);
    }
  } else {
    for (int k = 1; k <= 3; ++k) out.push_back("FG" + std::to_string(k) + side);
  }
  return out;
}

// Body parts of each compound, in order.
std::vector<std::vector<std::string>> compoundParts(bool detailed) {
  // The position in the result is the link to KVS38_COMPOUNDS: the fill methods pair entry c here
  // with name c there, so both lists need the same length and order. Entry 4, for example, is the
  // right hand, with 4 + 3 = 7 parts for simple hands and 4 + 12 = 16 for detailed ones.
  std::vector<std::string> right_hand = {"HAR", "DG1R", "DG2R", "DG3R"};
  std::vector<std::string> left_hand = {"HAL", "DG1L", "DG2L", "DG3L"};
  for (const std::string& f : fingerSegments(detailed, "R")) right_hand.push_back(f);
  for (const std::string& f : fingerSegments(detailed, "L")) left_hand.push_back(f);
  return {{"BEC"},        {"ULW", "OLW", "UBW", "OBW", "UHW", "OHW"},
          {"BRK"},        {"SBR", "OAR", "UAR"},
          right_hand,     {"SBL", "OAL", "UAL"},
          left_hand,      {"KO", "SEH"},
          {"OSR", "USR"}, {"FUR", "FBR"},
          {"OSL", "USL"}, {"FUL", "FBL"}};
}

// A finger segment's number (1 to 3) and chain; 0 for other names.
int fingerSegment(const std::string& name) {
  // The length test comes first so that the character reads below stay in range. DG names have the
  // same shape but fail the chain test: DG1R gives 0 and gets its values from the tables, while
  // MG2L gives 2.
  if (name.size() != 4) return 0;
  const std::string chain = name.substr(0, 2);
  if (chain != "ZG" && chain != "MG" && chain != "RG" && chain != "KG" && chain != "FG") return 0;
  if (name[2] < '1' || name[2] > '3' || (name[3] != 'R' && name[3] != 'L')) return 0;
  return name[2] - '0';
}

// Per-body-part values outside the finger chains, both sides.
struct Row {
  const char* name;
  int dofs;
  int lengths;
  int first_slice;  // -1: by shoe model (FBR)
};
// Row order has no effect, as rowOf searches by name. Every non-finger name from compoundParts
// needs a row, because the fill methods take a missing row for a finger segment and would give the
// part finger values.
const Row kRows[] = {{"BEC", 3, 5, 1},  {"ULW", 2, 1, 1},  {"OLW", 3, 1, 0},  {"UBW", 3, 1, 0},
                     {"OBW", 3, 1, 0},  {"UHW", 3, 2, 1},  {"OHW", 3, 1, 1},  {"BRK", 1, 3, 1},
                     {"SBR", 3, 3, 1},  {"SBL", 3, 3, 1},  {"OAR", 3, 1, 0},  {"OAL", 3, 1, 0},
                     {"UAR", 2, 1, 0},  {"UAL", 2, 1, 0},  {"HAR", 2, 3, 0},  {"HAL", 2, 3, 0},
                     {"DG1R", 3, 1, 1}, {"DG1L", 3, 1, 1}, {"DG2R", 1, 1, 0}, {"DG2L", 1, 1, 0},
                     {"DG3R", 1, 1, 0}, {"DG3L", 1, 1, 0}, {"KO", 3, 3, 1},   {"SEH", 2, 1, 1},
                     {"OSR", 3, 1, 0},  {"OSL", 3, 1, 0},  {"USR", 2, 1, 0},  {"USL", 2, 1, 0},
                     {"FUR", 2, 3, 1},  {"FUL", 2, 3, 1},  {"FBR", 1, 1, -1}, {"FBL", 1, 1, -1}};

const Row* rowOf(const std::string& name) {
  for (const Row& row : kRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// The argument position decides the bit, so a table must be filled and read with the same argument
// order: first_slice_ uses (detailed, shoes), num_slices_ uses (woman, detailed, shoes). A woman
// with simple hands and shoes gives 1 + 0 + 4 = 5.
int key(bool a, bool b = false, bool c = false) { return (a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0); }

}  // namespace

Kvs38Model& Kvs38Model::getInstance() {
  static Kvs38Model model;
  return model;
}

// ------------------------------------------------------------------ fills

void Kvs38Model::fillCompoundBodyParts() {
  // Having entries is the mark of a finished table in all fill methods; here it also keeps the
  // names from being appended a second time.
  if (!compounds_.empty()) return;
// Each word of the list becomes a call of the matching Kvs38Name method. The text argument is
// dropped because that method already returns it.
#define KVS38_COMPOUND_NAME(word, text) \
  compounds_.push_back(Kvs38Name::nameCompoundBodyPart##word());
  KVS38_COMPOUNDS(KVS38_COMPOUND_NAME)
#undef KVS38_COMPOUND_NAME
}

void Kvs38Model::fillBodyParts(bool detailed) {
  NameList& list = body_parts_[key(detailed)];
  if (!list.empty()) return;
  for (const auto& compound : compoundParts(detailed)) {
    for (const std::string& part : compound) list.push_back(part);
  }
}

void Kvs38Model::fillCompoundBodyPartNumBodyParts(bool detailed) {
  CountMap& map = compound_parts_[key(detailed)];
  if (!map.empty()) return;
  // The names must exist before the loop indexes compounds_ with c.
  fillCompoundBodyParts();
  const auto parts = compoundParts(detailed);
  for (std::size_t c = 0; c < parts.size(); ++c) {
    map[compounds_[c]] = static_cast<int>(parts[c].size());
  }
}

void Kvs38Model::fillCompoundBodyPartNumLengthParams(bool detailed) {
  CountMap& map = compound_lengths_[key(detailed)];
  if (!map.empty()) return;
  fillCompoundBodyParts();
  // Must run before the at() calls below, which throw for a part without an entry.
  fillBodyPartNumLengthParams(detailed);
  const CountMap& lengths = lengths_[key(detailed)];
  const auto parts = compoundParts(detailed);
  for (std::size_t c = 0; c < parts.size(); ++c) {
    int sum = 0;
    // The right hand sums to 3 + 3 + 3 = 9 with simple hands and to 3 + 3 + 12 = 18 with detailed
    // ones.
    for (const std::string& part : parts[c]) sum += lengths.at(part);
    map[compounds_[c]] = sum;
  }
}

void Kvs38Model::fillBodyPartNumDegreesOfFreedom(bool detailed) {
  CountMap& map = dofs_[key(detailed)];
  if (!map.empty()) return;
  fillBodyParts(detailed);
  for (const std::string& part : body_parts_[key(detailed)]) {
    const Row* row = rowOf(part);
    // Finger segments have no row: the first of a chain gets 2 and the others 1, so each chain
    // adds 4. Over all parts this makes 80 with simple hands and 104 with detailed ones.
    map[part] = row ? row->dofs : fingerSegment(part) == 1 ? 2 : 1;
  }
}

void Kvs38Model::fillBodyPartNumLengthParams(bool detailed) {
  CountMap& map = lengths_[key(detailed)];
  if (!map.empty()) return;
  fillBodyParts(detailed);
  for (const std::string& part : body_parts_[key(detailed)]) {
    const Row* row = rowOf(part);
    map[part] = row ? row->lengths : 1;
  }
}

void Kvs38Model::fillBodyPartFirstSkinSlice(bool detailed, bool shoes) {
  CountMap& map = first_slice_[key(detailed, shoes)];
  if (!map.empty()) return;
  fillBodyParts(detailed);
  for (const std::string& part : body_parts_[key(detailed)]) {
    const Row* row = rowOf(part);
    // Finger segments get 0. A row with -1 (FBR, FBL) follows the shoe model, 1 with shoes and 0
    // without, which is why the shoe flag is part of this table's key.
    map[part] = !row ? 0 : row->first_slice < 0 ? (shoes ? 1 : 0) : row->first_slice;
  }
}

void Kvs38Model::fillBodyPartSkinSlice1AtJoint(bool detailed) {
  FlagMap& map = slice1_at_joint_[key(detailed)];
  if (!map.empty()) return;
  fillBodyParts(detailed);
  for (const std::string& part : body_parts_[key(detailed)]) {
    // Every part gets an entry, false included, so a lookup by a listed name finds one.
    map[part] = part == "UAR" || part == "UAL" || part == "USR" || part == "USL";
  }
}

void Kvs38Model::fillBodyPartNumSkinSlices(bool woman, bool detailed, bool shoes) {
  CountMap& map = num_slices_[key(woman, detailed, shoes)];
  if (!map.empty()) return;
  fillBodyParts(detailed);
  // Holds the counts that depend on no flag. OBW, FUR and FUL are absent because they are worked
  // out below.
  static const std::map<std::string, int> kFixed = {
      {"BEC", 4}, {"ULW", 1}, {"OLW", 2}, {"UBW", 2}, {"UHW", 2}, {"OHW", 0}, {"BRK", 0},
      {"SB", 2},  {"OA", 6},  {"UA", 6},  {"HA", 2},  {"DG1", 0}, {"DG2", 1}, {"DG3", 2},
      {"KO", 13}, {"SEH", 0}, {"OS", 6},  {"US", 6},  {"FB", 3}};
  for (const std::string& part : body_parts_[key(detailed)]) {
    const int segment = fingerSegment(part);
    // Finger segments branch off before the lookup, as they have no entry in kFixed. FG segments
    // 1, 2, 3 have 1, 1, 2 slices; those of the detailed chains have 2, 1, 2.
    if (segment > 0) {
      const bool fg = part.compare(0, 2, "FG") == 0;
      map[part] = fg ? (segment == 3 ? 2 : 1) : (segment == 2 ? 1 : 2);
      continue;
    }
    if (part == "OBW") {
      map[part] = woman ? 4 : 2;
    } else if (part == "FUR" || part == "FUL") {
      // These counts must fit the foot set in fillBodyPartNonPlanarSkinSlices, which lists every
      // one of these slices.
      map[part] = !shoes ? 4 : woman ? 6 : 7;
    } else {
      auto it = kFixed.find(part);
      // Sided names drop their side letter ("SBR" → "SB").
      if (it == kFixed.end()) it = kFixed.find(part.substr(0, part.size() - 1));
      map[part] = it->second;
    }
  }
}

void Kvs38Model::fillBodyPartNonPlanarSkinSlices(bool woman, bool detailed, bool shoes) {
  SliceSetMap& map = non_planar_[key(woman, detailed, shoes)];
  if (!map.empty()) return;
  map["BEC"] = {1, 2, 3};
  if (woman) map["OBW"] = {3, 4};
  map["UHW"] = {1, 2};
  map["HAR"] = map["HAL"] = {2};
  map["KO"] = {1};
  map["OSR"] = map["OSL"] = {1, 2};
  // Grows with the slice count of FUR and FUL: 1 to 4 without shoes, 1 to 6 for a woman with
  // shoes, 1 to 7 for others with shoes.
  std::set<int> foot = {1, 2, 3, 4};
  if (shoes) {
    foot.insert(5);
    foot.insert(6);
    if (!woman) foot.insert(7);
    map["FBR"] = map["FBL"] = {1, 2, 3};
  }
  map["FUR"] = map["FUL"] = foot;
  // With simple hands no finger segment gets an entry, so all FG slices count as planar. With
  // detailed hands only the second of the two slices of each first segment is listed.
  if (detailed) {
    for (const char* chain : kChains) {
      for (const char* side : {"R", "L"}) map[std::string(chain) + "1" + side] = {2};
    }
  }
}

void Kvs38Model::fillFingerBodyParts() {
  if (!fingers_.empty()) return;
  for (const char* side : {"R", "L"}) {
    // Names of both hand models go in, 15 per side, so the test needs no flags: ZG1R and FG1R both
    // pass.
    for (const std::string& f : fingerSegments(true, side)) fingers_.insert(f);
    for (const std::string& f : fingerSegments(false, side)) fingers_.insert(f);
  }
}

void Kvs38Model::fillChildBodyHeights(bool shoes) {
  MonthMap& map = child_heights_[key(shoes)];
  if (!map.empty()) return;
  // Both columns cover the same 13 ages in uneven steps; an age between two of them, such as 30,
  // has no entry.
  if (shoes) {
    map = {{9, 718.0520149821655},   {18, 824.2938647766058},  {24, 876.8973789111883},
           {36, 920.2409378013007},  {48, 989.2282383860227},  {60, 1044.248660359236},
           {72, 1130.710674514374},  {84, 1186.556895188286},  {96, 1221.291307392976},
           {108, 1253.862843885983}, {120, 1334.711431395441}, {132, 1386.961155447573},
           {144, 1493.154546973289}};
  } else {
    map = {{9, 732.85656},    {18, 839.647296},   {24, 893.336536},   {36, 935.341248},
           {48, 998.988568},  {60, 1057.996072},  {72, 1143.9874},    {84, 1193.009},
           {96, 1226.63216},  {108, 1265.993152}, {120, 1342.991704}, {132, 1395.79356},
           {144, 1494.983112}};
  }
}

void Kvs38Model::fillChildWaistCircumferences() {
  if (!child_waists_.empty()) return;
  // The ages are those of the height table, so one age key works in all child tables.
  child_waists_ = {{9, 434.6808327231872},   {18, 423.4312911388185},  {24, 466.1967261887758},
                   {36, 492.6710720950989},  {48, 504.9861907486375},  {60, 518.3988630732108},
                   {72, 525.0072835397231},  {84, 530.6165926763686},  {96, 563.9582355498349},
                   {108, 584.2383621719788}, {120, 590.1259577116845}, {132, 640.631385956875},
                   {144, 598.3845701783503}};
}

void Kvs38Model::fillChildSittingHeights() {
  if (!child_sitting_.empty()) return;
  child_sitting_ = {{9, 473.3168334191238},  {18, 513.073966756233},   {24, 538.3829001633394},
                    {36, 565.2906819857365}, {48, 572.845618675775},   {60, 599.302223752343},
                    {72, 625.482979302205},  {84, 644.7934616872564},  {96, 661.7658225795992},
                    {108, 689.674660575841}, {120, 716.8426539828865}, {132, 753.1440790753288},
                    {144, 779.8979747429131}};
}

void Kvs38Model::fillFingerLengthFactors() {
  if (!finger_factors_.empty()) return;
  // One factor per entry of kChains, matched by position. The first and third are equal, and only
  // the second is above 1.
  finger_factors_ = {0.9004245855236553, 1.0505458956732714, 0.9004245855236553,
                     0.7003639304488476};
}

// -------------------------------------------------------------- accessors

const Kvs38Model::NameList& Kvs38Model::getCompoundBodyParts() {
  fillCompoundBodyParts();
  return compounds_;
}

const Kvs38Model::NameList& Kvs38Model::getBodyParts(const Kvs38ModFlag& flags) {
  // Read once so that the fill and the lookup use the same key. After the fill, operator[] finds
  // the existing entry and does not create an empty one.
  const bool d = detailedOf(flags);
  fillBodyParts(d);
  return body_parts_[key(d)];
}

const Kvs38Model::CountMap& Kvs38Model::getCompoundBodyPartNumBodyParts(const Kvs38ModFlag& flags) {
  const bool d = detailedOf(flags);
  fillCompoundBodyPartNumBodyParts(d);
  return compound_parts_[key(d)];
}

const Kvs38Model::CountMap& Kvs38Model::getCompoundBodyPartNumLengthParams(
    const Kvs38ModFlag& flags) {
  const bool d = detailedOf(flags);
  fillCompoundBodyPartNumLengthParams(d);
  return compound_lengths_[key(d)];
}

const Kvs38Model::CountMap& Kvs38Model::getBodyPartNumDegreesOfFreedom(const Kvs38ModFlag& flags) {
  const bool d = detailedOf(flags);
  fillBodyPartNumDegreesOfFreedom(d);
  return dofs_[key(d)];
}

const Kvs38Model::CountMap& Kvs38Model::getBodyPartNumLengthParams(const Kvs38ModFlag& flags) {
  const bool d = detailedOf(flags);
  fillBodyPartNumLengthParams(d);
  return lengths_[key(d)];
}

const Kvs38Model::CountMap& Kvs38Model::getBodyPartFirstSkinSlice(const Kvs38ModFlag& flags) {
  const bool d = detailedOf(flags);
  const bool s = shoesOf(flags);
  fillBodyPartFirstSkinSlice(d, s);
  return first_slice_[key(d, s)];
}

const Kvs38Model::FlagMap& Kvs38Model::getBodyPartSkinSlice1AtJoint(const Kvs38ModFlag& flags) {
  const bool d = detailedOf(flags);
  fillBodyPartSkinSlice1AtJoint(d);
  return slice1_at_joint_[key(d)];
}

const Kvs38Model::CountMap& Kvs38Model::getBodyPartNumSkinSlices(const Kvs38ModFlag& flags) {
  // Gender is checked first, so when several groups are unset it is the one reported.
  const bool w = womanOf(flags);
  const bool d = detailedOf(flags);
  const bool s = shoesOf(flags);
  fillBodyPartNumSkinSlices(w, d, s);
  return num_slices_[key(w, d, s)];
}

const Kvs38Model::SliceSetMap& Kvs38Model::getBodyPartNonPlanarSkinSlices(
    const Kvs38ModFlag& flags) {
  const bool w = womanOf(flags);
  const bool d = detailedOf(flags);
  const bool s = shoesOf(flags);
  fillBodyPartNonPlanarSkinSlices(w, d, s);
  return non_planar_[key(w, d, s)];
}

const Kvs38Model::MonthMap& Kvs38Model::getChildBodyHeights(const Kvs38ModFlag& flags) {
  const bool s = shoesOf(flags);
  fillChildBodyHeights(s);
  return child_heights_[key(s)];
}

const Kvs38Model::MonthMap& Kvs38Model::getChildWaistCircumferences() {
  fillChildWaistCircumferences();
  return child_waists_;
}

const Kvs38Model::MonthMap& Kvs38Model::getChildSittingHeights() {
  fillChildSittingHeights();
  return child_sitting_;
}

const std::vector<double>& Kvs38Model::getFingerLengthFactors() {
  fillFingerLengthFactors();
  return finger_factors_;
}

bool Kvs38Model::isFingerBodyPart(const std::string& name) {
  fillFingerBodyParts();
  return fingers_.count(name) > 0;
}

bool Kvs38Model::isLineOfSightBodyPart(const std::string& name) const { return name == "SEH"; }

Kvs38Model::NameList Kvs38Model::get5FingerBodyParts(int segment, bool right) const {
  NameList out;
  // For a valid segment the result has four names, one per entry of kChains; DG is not among them.
  if (segment < 1 || segment > 3) return out;
  for (const char* chain : kChains) {
    out.push_back(chain + std::to_string(segment) + (right ? "R" : "L"));
  }
  return out;
}

Kvs38Model::NameList Kvs38Model::get5FingerBodyParts(const std::string& name) const {
  // fingerSegment vouches for the length and for the digit and side letter read below. FG2L gives
  // ZG2L, MG2L, RG2L and KG2L, while ZG2L gives an empty list.
  if (name.compare(0, 2, "FG") != 0 || fingerSegment(name) == 0) return NameList();
  return get5FingerBodyParts(name[2] - '0', name[3] == 'R');
}

bool Kvs38Model::isPlanarSkinSlice(const std::string& body_part, int slice,
                                   const Kvs38ModFlag& flags) {
  // Neither the name nor the slice range is checked: KO slice 1 gives false, KO slice 2 true, and
  // so does an unknown name or a number beyond the slice count.
  const SliceSetMap& map = getBodyPartNonPlanarSkinSlices(flags);
  const auto it = map.find(body_part);
  return it == map.end() || it->second.count(slice) == 0;
}
