/*
 * Imports body measurements from a numbered set of text files, one info file plus a length and a
 * circumference file for each compound body part, and sets them on a manikin. getManState only
 * reports what a data set holds and for which shoe models it has foot files. readAnthroData does
 * the import in a fixed order: the info file is compared with the manikin and sets its typology,
 * then the lengths are read, then the circumferences. Hand measures come from reference files
 * scaled by a factor that the length step computes and the circumference step needs. Values are
 * collected for the whole body and checked before they are set.
 */
#include "ngkernel/kvs_c_emulation/kvs_vordax.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <cmath>
#include <cstdlib>
#include <map>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"
#include "ngkernel/kvs_c_emulation/kvs38_model.h"

using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "KvsVordax";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

std::string upper(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
  // the detour through unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A file counts as present only if it can be opened, so one that cannot be read is treated like a
// missing one.
bool opens(const std::string& path) { return std::ifstream(path).is_open(); }

// One value line as a number; a line that holds none is a read failure.
template <class T>
T readValue(std::istream& in) {
  // Only the start of the line has to be a number: "178.5 cm" gives 178.5, and the rest is
  // ignored.
  const std::string line = Kvs38Base::readDataLine(in);
  std::istringstream value(line);
  T result{};
  if (line == Kvs38Base::kAtEndOfFile || !(value >> result)) RAISE(READ_VORDAX_INFO_FILE_FAILED);
  return result;
}

// The text must match exactly, including case. An unknown text is not an error here; it gives
// GENDER_UNKNOWN and the caller decides what follows.
long genderOf(const std::string& text) {
  if (text == "Mann") return GENDER_MAN;
  if (text == "Frau") return GENDER_WOMAN;
  if (text == "Kind") return GENDER_CHILD;
  return GENDER_UNKNOWN;
}

// Compared as text, not as a number. Anything else gives AGE_UNKNOWN without an error.
long ageGroupOf(const std::string& text) {
  if (text == "1870") return AGE_ALL;
  if (text == "1829") return AGE_YOUNG;
  if (text == "3049") return AGE_MEDIUM;
  if (text == "5070") return AGE_OLD;
  return AGE_UNKNOWN;
}

// The next data line; the end of the file is a read failure of `code`.
std::string dataLine(std::istream& in, int code) {
  const std::string line = Kvs38Base::readDataLine(in);
  if (line == Kvs38Base::kAtEndOfFile) KVS_RAISE(kModule, code);
  return line;
}

// A number from the next data line; a line without one is a read failure
// of `code`.
template <class T>
T number(std::istream& in, int code) {
  std::istringstream value(dataLine(in, code));
  T result{};
  if (!(value >> result)) KVS_RAISE(kModule, code);
  return result;
}

const int kLengthRead = InterfaceException::READ_VORDAX_LENGTH_FILE_FAILED;
const int kCircRead = InterfaceException::READ_VORDAX_CIRCUMF_FILE_FAILED;

// The last two letters of a compound's data files; empty for a name
// without code.
std::string compoundCode(const std::string& compound, const std::string& shoe_model) {
  // The foot letter follows the shoe model: f for none, g for "Pelko" and d for any other name.
  // footFilesExist makes the same choice, and the two must stay in step or the files it finds are
  // not those the import opens.
  const char foot = shoe_model.empty() ? 'f' : shoe_model == "Pelko" ? 'g' : 'd';
  if (compound == "RECHTER FUSS") return std::string("r") + foot;
  if (compound == "LINKER FUSS") return std::string("l") + foot;
  static const std::map<std::string, std::string> kCodes = {
      {"BECKEN", "be"},       {"WIRBELSAEULE", "wi"}, {"BRUSTKORB", "br"},  {"RECHTER ARM", "ra"},
      {"RECHTE HAND", "rh"},  {"LINKER ARM", "la"},   {"LINKE HAND", "lh"}, {"KOPF", "ko"},
      {"RECHTES BEIN", "rb"}, {"LINKES BEIN", "lb"}};
  const auto it = kCodes.find(compound);
  // An empty result marks an unknown compound; buildBodyPartFileName turns it into an error.
  return it == kCodes.end() ? std::string() : it->second;
}

}  // namespace

std::string KvsVordax::buildDataFileName(const std::string& directory, const std::string& code,
                                         long number, const std::string& extension) {
  char digits[32];
  // The number is padded to at least three digits and never cut: "info" with 7 gives info007.ant,
  // with 1234 info1234.ant. The buffer is large enough for any long.
  std::snprintf(digits, sizeof digits, "%03ld", number);
  return directory + "/" + code + digits + "." + extension;
}

// "END" must be the last data line. The second read makes sure that nothing follows it, so a file
// with surplus values is refused even when all expected ones were found.
void KvsVordax::expectEndLine(std::istream& in) const {
  if (trimRight(readDataLine(in)) != "END") RAISE(NOT_VORDAX_FORMAT);
  if (readDataLine(in) != kAtEndOfFile) RAISE(NOT_VORDAX_FORMAT);
}

// The keys must appear in exactly this order, each followed by one value line. The values of BSH,
// GEW and HPKT are read past only to reach the next key.
void KvsVordax::readManStateFromInfoFile(std::istream& in, tVordaxAnthroInfo& info) const {
  static const char* const kKeys[9] = {"KPH", "TU", "STL", "BZJ", "BSH",
                                       "GSL", "AG", "GEW", "HPKT"};
  info.model = MODEL_M0597;
  for (const char* key : kKeys) {
    if (trimRight(readDataLine(in)) != key) RAISE(NOT_VORDAX_FORMAT);
    const std::string k = key;
    if (k == "KPH") {
      info.bodyHeight = readValue<double>(in);
    } else if (k == "TU") {
      info.waistCircumference = readValue<double>(in);
    } else if (k == "STL") {
      info.sittingHeight = readValue<double>(in);
    } else if (k == "BZJ") {
      info.year = readValue<long>(in);
    } else if (k == "GSL") {
      // Gender and age group are texts, so an unknown one is stored as such and does not fail the
      // reading.
      info.gender = genderOf(trimRight(readDataLine(in)));
    } else if (k == "AG") {
      info.ageGroup = ageGroupOf(trimRight(readDataLine(in)));
    } else {
      readDataLine(in);  // not used
    }
  }
  expectEndLine(in);
}

bool KvsVordax::footFilesExist(const std::string& directory, long number,
                               const std::string& shoe_model) const {
  const char suffix = shoe_model.empty() ? 'f' : shoe_model == "Pelko" ? 'g' : 'd';
  // Length (i) and circumference (h) files of the right and the left foot. For "Pelko" these are
  // irg, hrg, ilg and hlg. All four must exist, but each may be written in either lower or upper
  // case.
  for (const char* base : {"ir", "hr", "il", "hl"}) {
    const std::string code = std::string(base) + suffix;
    if (!opens(buildDataFileName(directory, code, number, "ant")) &&
        !opens(buildDataFileName(directory, upper(code), number, "ANT"))) {
      return false;
    }
  }
  return true;
}

void KvsVordax::getManState(const std::string& directory, long number,
                            tVordaxAnthroInfo& info) const {
  // Everything is gathered in a local value and copied to info at the very end, so a failure on
  // the way leaves the caller's structure as it was. The braces also start the count of shoe
  // models at 0.
  tVordaxAnthroInfo read{};
  read.model = MODEL_UNKNOWN;
  read.gender = GENDER_UNKNOWN;
  read.ageGroup = AGE_UNKNOWN;
  std::ifstream in(buildDataFileName(directory, "info", number, "ant"));
  if (!in.is_open()) in.open(buildDataFileName(directory, "INFO", number, "ANT"));
  if (!in.is_open()) RAISE(NO_MAPPING);
  readManStateFromInfoFile(in, read);
  in.close();
  // The empty name stands for bare feet. At most three names are stored, in this order, and a
  // model with an incomplete set of foot files is left out.
  for (const char* shoe : {"", "Pelko", "DIN"}) {
    if (!footFilesExist(directory, number, shoe)) continue;
    char* copy = StrNewF2(shoe, __FILE__, __LINE__);
    if (!copy) {
      // The names copied so far belong to the local value, which is about to be lost, so they are
      // released before raising.
      for (long i = 0; i < read.numShoeModels; ++i)
        StrFreeF2(&read.shoeModels[i], __FILE__, __LINE__);
      RAISE(OUT_OF_MEM);
    }
    read.shoeModels[read.numShoeModels++] = copy;
  }
  // With this copy the allocated shoe names pass to the caller.
  info = read;
}

// ------------------------------------------------------------- the import

std::string KvsVordax::changeBodyPartName(const std::string& name) {
  // Maps alternative names in the files to the model's names: GNR and DFR both become FUR, for
  // example. Names not listed come back unchanged, so the caller can compare the result directly.
  static const std::map<std::string, std::string> kNames = {
      {"GNR", "FUR"}, {"GBR", "FBR"}, {"DFR", "FUR"}, {"DBR", "FBR"},
      {"GNL", "FUL"}, {"GBL", "FBL"}, {"DFL", "FUL"}, {"DBL", "FBL"}};
  const auto it = kNames.find(name);
  return it == kNames.end() ? name : it->second;
}

std::string KvsVordax::getReferenceDirectory() {
  const char* root = std::getenv("KORVEL_RT");
  if (!root) RAISE(ENVIRONMENT_NOT_FOUND);
  return std::string(root) + "/vordax";
}

// Builds the key for the Kvs38Model tables. The length and the circumference step each build it
// from the manikin again, and both must get the same value for their body parts to line up.
Kvs38ModFlag KvsVordax::getModFlagOfManikin(Manikin& manikin) const {
  Kvs38ModFlag flags;
  const tSex sex = KvsEnum::mapGender(manikin.getGender());
  flags.man = sex == GENDER_MAN;
  flags.woman = sex == GENDER_WOMAN;
  flags.child = sex == GENDER_CHILD;
  flags.detailedHands = true;
  const std::string shoe = manikin.getShoeModel();
  flags.shoeModel1 = shoe == "Pelko";
  flags.shoeModel2 = shoe == "DIN";
  // Exactly one of the three shoe flags is set; a name other than the two above counts as no
  // shoes.
  flags.noShoes = !flags.shoeModel1 && !flags.shoeModel2;
  return flags;
}

std::string KvsVordax::buildBodyPartFileName(const std::string& directory, long number,
                                             const std::string& compound,
                                             const std::string& shoe_model, bool length,
                                             bool upper_case) const {
  const std::string code = compoundCode(compound, shoe_model);
  if (code.empty()) RAISE(NO_MAPPING);
  // i marks a length file and h a circumference file. "BECKEN" with number 7 gives ibe007.ant for
  // lengths, or IBE007.ANT in upper case.
  const std::string name = std::string(length ? "i" : "h") + code;
  return upper_case ? buildDataFileName(directory, upper(name), number, "ANT")
                    : buildDataFileName(directory, name, number, "ant");
}

void KvsVordax::openInfoFile(const std::string& directory, long number, std::ifstream& in) const {
  in.open(buildDataFileName(directory, "info", number, "ant"));
  if (!in.is_open()) in.open(buildDataFileName(directory, "INFO", number, "ANT"));
  if (!in.is_open()) RAISE(NO_MAPPING);
}

// Tries the lower-case name, then the upper-case one. False is returned only for a hand's
// circumference file; any other missing file raises, so a caller asking for lengths need not look
// at the result.
bool KvsVordax::openBodyPartFile(const std::string& directory, long number,
                                 const std::string& compound, const std::string& shoe_model,
                                 bool length, std::ifstream& in) const {
  for (bool upper_case : {false, true}) {
    in.open(buildBodyPartFileName(directory, number, compound, shoe_model, length, upper_case));
    if (in.is_open()) return true;
    // A failed open leaves the fail flag set; it is cleared so that the second attempt, or the
    // caller, starts with a clean state.
    in.clear();
  }
  // A hand's circumference file may be missing.
  if (!length && (compound == "RECHTE HAND" || compound == "LINKE HAND")) return false;
  RAISE(NO_MAPPING);
}

void KvsVordax::openReferenceFile(const std::string& hand, const std::string& measure,
                                  std::ifstream& in) const {
  // The parts form names such as RightHand_Length.refer. No number is involved: these files are
  // shared by all data sets.
  in.open(getReferenceDirectory() + "/" + hand + "_" + measure + ".refer");
  if (!in.is_open()) RAISE(NO_MAPPING);
}

// Does more than check: after comparing the file's gender with the manikin's it also sets the
// manikin's typology from the year and age group. The key order matters here, since the age group
// under AG is mapped with the gender found earlier under GSL.
void KvsVordax::checkManState(Manikin& manikin, std::istream& info) const {
  static const char* const kKeys[9] = {"KPH", "TU", "STL", "BZJ", "BSH",
                                       "GSL", "AG", "GEW", "HPKT"};
  const int read_failed = InterfaceException::READ_VORDAX_INFO_FILE_FAILED;
  const tNation nation = IfUtil::mapNation(manikin.getNation());
  tSex gender = GENDER_MAN;
  int year = 0;
  std::string age_group;
  for (const char* key : kKeys) {
    if (trimRight(readDataLine(info)) != key) RAISE(NOT_VORDAX_FORMAT);
    const std::string k = key;
    if (k == "BZJ") {
      year = number<int>(info, read_failed);
    } else if (k == "GSL") {
      const long sex = genderOf(trimRight(dataLine(info, read_failed)));
      // The measures only fit a model of the same gender, so a difference ends the import before
      // anything is set.
      if (KvsEnum::mapGender(sex) != manikin.getGender()) RAISE(VORDAX_GENDER_DIFFER);
      gender = static_cast<tSex>(sex);
    } else if (k == "AG") {
      const long group = ageGroupOf(trimRight(dataLine(info, read_failed)));
      age_group = IfUtil::mapAgeGroup(static_cast<tTypologyAgeGroup>(group), nation, gender);
    } else {
      dataLine(info, read_failed);
    }
  }
  expectEndLine(info);
  Manikin::tLeadingMeasures classes{};
  const int type_classes[3] = {2, 1, 1};  // medium height, waist, torso
  for (int i = 0; i < 3; ++i) {
    classes.measures[i].mode = 0;
    classes.measures[i].typeClass = type_classes[i];
  }
  // Placed after the test of the end line, so a malformed info file leaves the typology unchanged.
  manikin.setTypology(classes, manikin.getNation(), age_group, year, nullptr);
}

// A part is special when its first skin slice has number 0 and its slice 1 lies at the joint. For
// such parts the file holds one entry fewer than the model has slices, which
// readCircumferenceBlock makes up for.
bool KvsVordax::isSpecialBodyPart(const Kvs38ModFlag& flags, const std::string& name) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& first = model.getBodyPartFirstSkinSlice(flags);
  const auto& at_joint = model.getBodyPartSkinSlice1AtJoint(flags);
  const auto f = first.find(name);
  const auto j = at_joint.find(name);
  if (f == first.end() || j == at_joint.end()) RAISE(NO_MAPPING);
  return f->second == 0 && j->second;
}

// Both rows must exist and be equally wide. A planar slice has four numbers and another one six,
// so a copy between the two kinds would leave a row that does not suit its slice.
void KvsVordax::copyCircumferenceRow(std::size_t source, std::size_t target, Rows& rows) const {
  if (source >= rows.size() || target >= rows.size() ||
      rows[source].size() != rows[target].size()) {
    RAISE(NO_MAPPING);
  }
  rows[target] = rows[source];
}

// Reads the parts of one compound and appends their lengths. index is the position in the model's
// list of all body parts and runs on from one compound to the next, so the compounds must be read
// in the model's order.
void KvsVordax::readLengthBlock(std::istream& in, const std::string& compound,
                                const Kvs38ModFlag& flags, std::size_t& index,
                                std::vector<double>& lengths, double factor) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& parts = model.getBodyParts(flags);
  const auto& counts = model.getBodyPartNumLengthParams(flags);
  const auto num = model.getCompoundBodyPartNumBodyParts(flags).find(compound);
  if (num == model.getCompoundBodyPartNumBodyParts(flags).end()) RAISE(NO_MAPPING);
  for (int b = 0; b < num->second; ++b, ++index) {
    if (index >= parts.size()) RAISE(NO_MAPPING);
    const std::string& part = parts[index];
    std::string name = trimRight(dataLine(in, kLengthRead));
    // The alternative name is tried only if the file's name does not match, and the result must
    // still be the very part expected at this position.
    if (name != part) name = changeBodyPartName(name);
    if (name != part) RAISE(VORDAX_MODEL_LENGTH_DIFFER);
    const auto count = counts.find(part);
    if (count == counts.end()) RAISE(NO_MAPPING);
    for (int i = 0; i < count->second; ++i) {
      dataLine(in, kLengthRead);  // the label
      const double v = number<double>(in, kLengthRead);
      // Scaled and rounded to two decimals, halves upwards: 12.34 with factor 1.1 is 13.574 and is
      // stored as 13.57.
      lengths.push_back(std::floor(factor * v * 100 + 0.5) / 100);
    }
  }
}

// The hand's own file supplies only two numbers, on its third and sixth data lines. Their sum
// divided by the first number of the reference file is the factor: 80 and 110 against 200 give
// 0.95. The individual lengths then come from the reference file times this factor, which is
// handed back for the circumferences. The end line of data is left for the caller.
void KvsVordax::readHandLengthData(std::istream& data, const std::string& hand,
                                   const std::string& compound, const Kvs38ModFlag& flags,
                                   std::size_t& index, double& factor,
                                   std::vector<double>& lengths) const {
  dataLine(data, kLengthRead);
  dataLine(data, kLengthRead);
  const double a = number<double>(data, kLengthRead);
  dataLine(data, kLengthRead);
  dataLine(data, kLengthRead);
  const double b = number<double>(data, kLengthRead);
  std::ifstream reference;
  openReferenceFile(hand, "Length", reference);
  // The first number must be taken before readLengthBlock, which expects the stream to stand at a
  // body part name.
  const double r = number<double>(reference, kLengthRead);
  // A reference number that is not positive gives no usable factor.
  if (!(r > 0) || !std::isfinite(r)) RAISE(NO_MAPPING);
  factor = (b + a) / r;
  if (!std::isfinite(factor)) RAISE(NO_MAPPING);
  readLengthBlock(reference, compound, flags, index, lengths, factor);
  expectEndLine(reference);
}

// Appends one row for each skin slice of a compound's parts. In the file a part is its name
// followed by two lines for each slice, a flag and the values. As with the lengths, index runs on
// across compounds.
void KvsVordax::readCircumferenceBlock(std::istream& in, const std::string& compound,
                                       const Kvs38ModFlag& flags, std::size_t& index, Rows& rows,
                                       double factor) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& parts = model.getBodyParts(flags);
  const auto& slices = model.getBodyPartNumSkinSlices(flags);
  const auto num = model.getCompoundBodyPartNumBodyParts(flags).find(compound);
  if (num == model.getCompoundBodyPartNumBodyParts(flags).end()) RAISE(NO_MAPPING);
  for (int b = 0; b < num->second; ++b, ++index) {
    if (index >= parts.size()) RAISE(NO_MAPPING);
    const std::string& part = parts[index];
    std::string name = trimRight(dataLine(in, kCircRead));
    if (name != part) name = changeBodyPartName(name);
    if (name != part) RAISE(VORDAX_MODEL_CIRCUMF_DIFFER);
    const auto count = slices.find(part);
    if (count == slices.end()) RAISE(NO_MAPPING);
    const bool special = isSpecialBodyPart(flags, part);
    for (int s = 1; s <= count->second; ++s) {
      const long flag = number<long>(in, kCircRead);
      const bool planar = model.isPlanarSkinSlice(part, s, flags);
      // The file's flag must agree with the model, because it decides how many numbers the value
      // line holds.
      if ((flag != 0) != planar) RAISE(VORDAX_MODEL_CIRCUMF_DIFFER);
      std::istringstream values(dataLine(in, kCircRead));
      std::vector<double> row;
      for (int pair = 0; pair < (planar ? 2 : 3); ++pair) {
        double a = 0;
        double b_value = 0;
        if (!(values >> a >> b_value)) RAISE(READ_VORDAX_CIRCUMF_FILE_FAILED);
        // Each pair is stored in reverse order, without sign and scaled. A planar line "-3 4 5 -6"
        // with factor 0.5 becomes the row 2, 1.5, 3, 2.5.
        row.push_back(std::fabs(b_value) * factor);
        row.push_back(std::fabs(a) * factor);
      }
      rows.push_back(row);
      if (s == 1 && special) {
        // Its slice-1 entry serves for slice 2 too.
        rows.push_back(row);
        // Steps over slice 2, whose row has just been added, so that the next entry in the file is
        // taken for slice 3. A special part with 5 slices thus has 4 entries in the file and gives
        // 5 rows.
        ++s;
      }
    }
  }
}

void KvsVordax::readHandCircumferenceData(std::ifstream& data, const std::string& hand,
                                          const std::string& compound, const Kvs38ModFlag& flags,
                                          std::size_t& index, double factor, Rows& rows) const {
  // Taken before the hand's rows are added, so k is the index its first row will have.
  const std::size_t k = rows.size();
  if (data.is_open()) {
    // The measured file contributes no values here. Its 14 lines are read past so that the caller
    // finds the end line next; a missing file is simply skipped.
    for (int i = 0; i < 14; ++i) dataLine(data, kCircRead);
  }
  std::ifstream reference;
  openReferenceFile(hand, "Circumference", reference);
  readCircumferenceBlock(reference, compound, flags, index, rows, factor);
  expectEndLine(reference);
  // The hand's first row is the last one before it.
  if (k == 0) RAISE(NO_MAPPING);
  // With 40 rows before the hand, row 39 replaces row 40, the one just read from the reference
  // file. The hand so begins with the same slice on which the part before it ended.
  copyCircumferenceRow(k - 1, k, rows);
}

// Splits the flat list into one list for each body part, in the same part order in which
// readLengthBlock filled it.
void KvsVordax::setLengthParameters(Manikin& manikin, const std::vector<double>& lengths,
                                    const Kvs38ModFlag& flags, bool check_only) const {
  Kvs38Model& model = Kvs38Model::getInstance();
  const auto& counts = model.getBodyPartNumLengthParams(flags);
  std::size_t p = 0;
  // Guards each access, since the fixed indices used for some parts do not depend on the model's
  // count.
  auto at = [&](std::size_t i) {
    if (i >= lengths.size()) RAISE(NO_MAPPING);
    return lengths[i];
  };
  for (const std::string& part : model.getBodyParts(flags)) {
    const auto count = counts.find(part);
    if (count == counts.end()) RAISE(NO_MAPPING);
    const std::size_t n = static_cast<std::size_t>(count->second);
    std::vector<double> list;
    if (part == "BEC") {
      list = {at(p), at(p + 1), at(p + 2)};
    } else if (part == "UHW") {
      list = {at(p)};
    } else if (part == "BRK") {
      // The middle value is replaced by 0; the file's number at p + 1 is not passed on.
      list = {at(p), 0.0, at(p + 2)};
    } else if (part == "FUR" || part == "FUL") {
      list = {at(p), at(p + 1)};
    } else {
      for (std::size_t i = 0; i < n; ++i) list.push_back(at(p + i));
    }
    Kvs38BodyMeas().setBodyPartLengthParameters(manikin, part, list, check_only);
    // Moves on by the model's count, not by the size of the list passed. A part that hands over
    // fewer values than it has in the file would otherwise shift those of every part after it.
    p += n;
  }
  // A value left over means that list and model do not match. This is noticed in the check pass
  // already, before anything is set.
  if (p != lengths.size()) RAISE(NO_MAPPING);
}

void KvsVordax::readAnthroLengthData(Manikin& manikin, const std::string& directory, long number,
                                     double& right_factor, double& left_factor) const {
  // Both factors are results for the circumference step; they keep 0 until the hand they belong to
  // has been read.
  right_factor = left_factor = 0.0;
  const Kvs38ModFlag flags = getModFlagOfManikin(manikin);
  const std::string shoe = manikin.getShoeModel();
  std::size_t index = 0;
  std::vector<double> lengths;
  for (const std::string& compound : Kvs38Model::getInstance().getCompoundBodyParts()) {
    std::ifstream data;
    openBodyPartFile(directory, number, compound, shoe, true, data);
    if (compound == "RECHTE HAND") {
      readHandLengthData(data, "RightHand", compound, flags, index, right_factor, lengths);
    } else if (compound == "LINKE HAND") {
      readHandLengthData(data, "LeftHand", compound, flags, index, left_factor, lengths);
    } else {
      readLengthBlock(data, compound, flags, index, lengths, 1.0);
    }
    // A stream that broke while reading is reported as a read failure here; otherwise the missing
    // end line would make it look like a wrong format.
    if (data.bad()) RAISE(READ_VORDAX_LENGTH_FILE_FAILED);
    expectEndLine(data);
  }
  // The first pass covers all parts with checking only, so an error it raises comes before any
  // length has been changed.
  setLengthParameters(manikin, lengths, flags, true);
  setLengthParameters(manikin, lengths, flags, false);
}

// Must run after readAnthroLengthData for the same data set, because the hand factors come from
// there. Other compounds use their own files with factor 1.
void KvsVordax::readAnthroCircumferenceData(Manikin& manikin, const std::string& directory,
                                            long number, double right_factor,
                                            double left_factor) const {
  const Kvs38ModFlag flags = getModFlagOfManikin(manikin);
  const std::string shoe = manikin.getShoeModel();
  std::size_t index = 0;
  Rows rows;
  for (const std::string& compound : Kvs38Model::getInstance().getCompoundBodyParts()) {
    std::ifstream data;
    openBodyPartFile(directory, number, compound, shoe, false, data);
    if (compound == "RECHTE HAND") {
      readHandCircumferenceData(data, "RightHand", compound, flags, index, right_factor, rows);
    } else if (compound == "LINKE HAND") {
      readHandCircumferenceData(data, "LeftHand", compound, flags, index, left_factor, rows);
    } else {
      readCircumferenceBlock(data, compound, flags, index, rows, 1.0);
    }
    // The stream is closed only when a hand's circumference file is missing; there is then no end
    // line to look for.
    if (data.is_open()) {
      if (data.bad()) RAISE(READ_VORDAX_CIRCUMF_FILE_FAILED);
      expectEndLine(data);
    }
  }
  // Checked as a whole and then set, as with the lengths.
  Kvs38BodyMeas().setCircumferenceParameters(manikin, rows, flags, true);
  Kvs38BodyMeas().setCircumferenceParameters(manikin, rows, flags, false);
}

// Each step is complete before the next opens its files. If a circumference file is missing, the
// manikin therefore already has the new typology and lengths.
void KvsVordax::readAnthroData(Manikin& manikin, const std::string& directory, long number) const {
  {
    std::ifstream info;
    openInfoFile(directory, number, info);
    checkManState(manikin, info);
  }
  double right_factor = 0.0;
  double left_factor = 0.0;
  readAnthroLengthData(manikin, directory, number, right_factor, left_factor);
  readAnthroCircumferenceData(manikin, directory, number, right_factor, left_factor);
}
