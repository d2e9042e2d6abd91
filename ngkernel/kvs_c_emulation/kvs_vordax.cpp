#include "ngkernel/kvs_c_emulation/kvs_vordax.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"

using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "KvsVordax";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool opens(const std::string& path) { return std::ifstream(path).is_open(); }

// One value line as a number; a line that holds none is a read failure.
template <class T>
T readValue(std::istream& in) {
  const std::string line = Kvs38Base::readDataLine(in);
  std::istringstream value(line);
  T result{};
  if (line == Kvs38Base::kAtEndOfFile || !(value >> result)) RAISE(READ_VORDAX_INFO_FILE_FAILED);
  return result;
}

long genderOf(const std::string& text) {
  if (text == "Mann") return GENDER_MAN;
  if (text == "Frau") return GENDER_WOMAN;
  if (text == "Kind") return GENDER_CHILD;
  return GENDER_UNKNOWN;
}

long ageGroupOf(const std::string& text) {
  if (text == "1870") return AGE_ALL;
  if (text == "1829") return AGE_YOUNG;
  if (text == "3049") return AGE_MEDIUM;
  if (text == "5070") return AGE_OLD;
  return AGE_UNKNOWN;
}

}  // namespace

std::string KvsVordax::buildDataFileName(const std::string& directory, const std::string& code,
                                         long number, const std::string& extension) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%03ld", number);
  return directory + "/" + code + digits + "." + extension;
}

void KvsVordax::expectEndLine(std::istream& in) const {
  if (trimRight(readDataLine(in)) != "END") RAISE(NOT_VORDAX_FORMAT);
  if (readDataLine(in) != kAtEndOfFile) RAISE(NOT_VORDAX_FORMAT);
}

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
  tVordaxAnthroInfo read{};
  read.model = MODEL_UNKNOWN;
  read.gender = GENDER_UNKNOWN;
  read.ageGroup = AGE_UNKNOWN;
  std::ifstream in(buildDataFileName(directory, "info", number, "ant"));
  if (!in.is_open()) in.open(buildDataFileName(directory, "INFO", number, "ANT"));
  if (!in.is_open()) RAISE(NO_MAPPING);
  readManStateFromInfoFile(in, read);
  in.close();
  for (const char* shoe : {"", "Pelko", "DIN"}) {
    if (!footFilesExist(directory, number, shoe)) continue;
    char* copy = StrNewF2(shoe, __FILE__, __LINE__);
    if (!copy) {
      for (long i = 0; i < read.numShoeModels; ++i)
        StrFreeF2(&read.shoeModels[i], __FILE__, __LINE__);
      RAISE(OUT_OF_MEM);
    }
    read.shoeModels[read.numShoeModels++] = copy;
  }
  info = read;
}
