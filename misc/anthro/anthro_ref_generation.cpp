// Anthropometric reference export.
#include "misc/anthro/anthro_ref_generation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/filelist.h"
#include "base/filesacc.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Turns a control file into body-dimension files and those into text files, in two passes that
// share the directory tree and the log file. generateAnthroRefFiles derives the paths, starts the
// log and runs AnthroRefGeneration::generate, then generateAsciiFiles if the first pass returns
// true. In both passes a data set lives as one temporary kernel manikin, which is created, used
// and deleted within a single loop turn, on the skip and error paths too. The first pass builds it
// from typology classes and percentiles, the second from the saved file. A data set that fails is
// logged and the loop goes on with the next.
constexpr const char* kTemporaryManikin = "AnthroRefExport_tmp";
constexpr size_t kLineLimit = 1023;
constexpr int kMaxDepth = 32;
const char kDashes[] = "------------------------------------------------------------";

// The log of a pass: appended to the log file, or the standard output when
// it has no name or does not open.
class PassLog {
 public:
  explicit PassLog(const std::string& file) {
    if (!file.empty()) file_.open(file, std::ios::app);
  }
  // The result refers to a member of this object or to std::cout, so the PassLog must outlive
  // every use of it; both passes hold it as a local for their whole run.
  std::ostream& out() { return file_.is_open() ? static_cast<std::ostream&>(file_) : std::cout; }

 private:
  std::ofstream file_;
};

// A word that may name a directory level or file: no separator, no "..".
bool SafeWord(const std::string& word) {
  // Family, region, year and type are joined into the output path, so each must stay a single path
  // component. The ".." test matches anywhere in the word, so "v1..2" is refused as well as "..".
  return word.find('/') == std::string::npos && word.find('\\') == std::string::npos &&
         word.find("..") == std::string::npos && word != ".";
}

bool ToLong(const std::string& text, long& value) {
  // strtol stops at once on an empty text, where the end pointer already meets the terminator, so
  // without this test "" would be read as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole word must be a number: "12" gives 12, while "12a" stops at the "a" and leaves value
  // untouched.
  if (*end != '\0') return false;
  value = v;
  return true;
}

std::string Trim(const std::string& s) {
  // The carriage return counts as white space because the control file is opened in binary mode,
  // where a line ending in CR LF still carries its CR after getline.
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Reads one control-file line of at most 1023 characters: 0, 1 end, 2 too
// long (consumed).
int ReadControlLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return 1;
  return line.size() > kLineLimit ? 2 : 0;
}

// A failed deletion is only logged; callers carry on with the next data set or the exit they had
// already chosen.
void DeleteManikin(long id, std::ostream& log, const std::string& message) {
  if (KVS_DeleteManikin(id) != KVSERR_OK) log << message << "\n";
}

// Writes the text beside the path and renames it into place.
bool WriteBeside(const std::string& path, const std::string& text) {
  // The temporary file lies in the target's own directory, so the rename stays within one file
  // system and a reader sees either the old file or the complete new one.
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  // mkstemp replaces the six X in place, so it needs a writable, null-terminated buffer rather
  // than the string's constant text.
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  // mkstemp creates the file readable by its owner alone; the finished file should be readable by
  // others too.
  fchmod(fd, 0644);
  size_t written = 0;
  // write may accept fewer bytes than asked for, so the loop resumes behind the part already
  // taken. If it breaks off early, written stays below the text size and the result counts as
  // failed.
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool ok = close(fd) == 0 && written == text.size();
  // The target is replaced only after a full write and a successful close. On any failure the
  // temporary file is removed and an existing target keeps its content.
  if (!ok || std::rename(name.data(), path.c_str()) != 0) {
    unlink(name.data());
    return false;
  }
  return true;
}

// The final slash is kept: "a/b/c.txt" gives "a/b/". A bare file name gives an empty string, which
// tells writeAnthroRefAsciiFile that there is no directory to create.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

long CreateManikinFromTypology(long sex, long height, long corpulence, long proportion,
                               long ageGroup, long nation, long accelerationYear) {
  tManDefinition definition{sex, MODEL_M0597};
  tManCreationParams params{};
  // The mode goes together with the member of height that is filled in: the typology class here,
  // the file path in CreateManikinFromBodyDimFile.
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = height;
  params.typologyCorpulence = corpulence;
  params.typologyProportion = proportion;
  params.ageGroup = ageGroup;
  params.nation = nation;
  params.childAge = -1;
  params.accelerationYear = accelerationYear;
  long id = 0;
  // An id of 0 stands for failure, and both passes test for it before they touch the manikin.
  return KVS_CreateManikin(kTemporaryManikin, &definition, &params, &id) == KVSERR_OK ? id : 0;
}

// The manikin of a body-dimension file, with its sex and lead values.
long CreateManikinFromBodyDimFile(const std::string& path, long* sex, double leads[3]) {
  // The typology, age group and nation fields start out as unknown, not as the zeros that the
  // braces leave behind.
  tManState state{};
  state.model = MODEL_UNKNOWN;
  state.gender = GENDER_UNKNOWN;
  state.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
  state.typologyCorpulence = TC_UNKNOWN_WAIST;
  state.typologyProportion = TP_UNKNOWN_TORSO;
  state.ageGroup = AGE_UNKNOWN;
  state.nation = NATION_UNKNOWN;
  const long r = KVS_GetManStateFromBodyDimDataSet(path.c_str(), &state);
  // The string is released before the result is tested, so the failure path frees it as well.
  kvsFreeString(&state.shoeModel);
  if (r != KVSERR_OK) return 0;
  *sex = state.gender;
  for (int i = 0; i < 3; ++i) leads[i] = state.leadMeasures[i];
  tManDefinition definition{state.gender, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_FILE;
  // This stores a pointer into path, not a copy, so path has to stay alive and unchanged until
  // KVS_CreateManikin has returned.
  params.height.bodyMeasFile = path.c_str();
  long id = 0;
  return KVS_CreateManikin(kTemporaryManikin, &definition, &params, &id) == KVSERR_OK ? id : 0;
}

// Merges two lists that are each already in text order; on equal entries the one from the first
// list comes first. For a, c and b, d the result is a, b, c, d.
std::list<std::string> Merge(std::list<std::string> a, std::list<std::string> b) {
  std::list<std::string> out;
  while (!a.empty() || !b.empty()) {
    if (b.empty() || (!a.empty() && a.front().compare(b.front()) <= 0)) {
      out.push_back(a.front());
      a.pop_front();
    } else {
      out.push_back(b.front());
      b.pop_front();
    }
  }
  return out;
}

std::list<std::string> ListFiles(const std::string& directory, const std::string& extension,
                                 int depth) {
  std::list<std::string> result;
  // Bounds the recursion: the start directory has depth 0, and a directory deeper than 32
  // contributes no files, without an error.
  if (depth > kMaxDepth) return result;
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  FileList* list = nullptr;
  int count = 0;
  if (FileGetList((dir + "*").c_str(), &list, &count) != 0) {
    // The list is released on the failure path too, as it is after the loop.
    FileFreeList(&list);
    return result;
  }
  const char* entry = nullptr;
  for (int r = FileGetFirst(&list, &entry); r == 0 && entry != nullptr;
       r = FileGetNext(&list, &entry)) {
    const std::string path = entry;
    const std::string name = anthro_ref::lastPathComponent(path);
    if (FileIsDirectory(path.c_str())) {
      std::list<std::string> sub = ListFiles(path, extension, depth + 1);
      // The recursive call returns paths relative to the subdirectory, so its name goes in front
      // at each level: "A.bd" becomes "2000/A.bd", then "north/2000/A.bd" one level up.
      for (std::string& s : sub) s = name + "/" + s;
      result = Merge(std::move(result), std::move(sub));
    } else {
      const size_t dot = name.find_last_of('.');
      // The extension is compared with its dot and with case, so ".bd" matches "A.bd" but neither
      // "A.BD" nor "A.bd.txt".
      if (dot != std::string::npos && name.substr(dot) == extension) result.push_back(name);
    }
  }
  FileFreeList(&list);
  return result;
}

}  // namespace

namespace anthro_ref {

// "T3" yields class 3 and "P97.5" yields percentile 97.5. The outputs are written only on success,
// and then only the one that belongs to the letter, so the caller must look at isClass first. The
// entire rest of the word has to be numeric.
int parseLeadMeasure(const std::string& word, bool* isClass, long* typologyClass,
                     double* percentile) {
  if (word.size() < 2 || (word[0] != 'T' && word[0] != 'P')) return 1;
  const std::string rest = word.substr(1);
  char* end = nullptr;
  if (word[0] == 'T') {
    const long v = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != '\0') return 1;
    *isClass = true;
    *typologyClass = v;
    return 0;
  }
  const double v = std::strtod(rest.c_str(), &end);
  // The comparison of v with itself is false only for NaN, which strtod accepts as the text "nan".
  if (end == rest.c_str() || *end != '\0' || !(v == v)) return 1;
  *isClass = false;
  *percentile = v;
  return 0;
}

std::string genderName(long sex) {
  switch (sex) {
    case GENDER_MAN:
      return "Male";
    case GENDER_WOMAN:
      return "Female";
    case GENDER_CHILD:
      return "Child";
    case GENDER_UNISEX:
      return "Unisex";
    default:
      return "[unknown]";
  }
}

// Trailing separators are dropped first, so "a/b/" gives "b" and not an empty name.
std::string lastPathComponent(const std::string& path) {
  std::string p = path;
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const size_t slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

tManikinParameter parseManikinParameter(const std::string& relativePath) {
  tManikinParameter parameter;
  std::string rest = relativePath;
  std::string* levels[3] = {&parameter.family, &parameter.region, &parameter.referenceYear};
  // Takes up to three leading levels. A shorter path ends the loop early: "north/A.bd" sets the
  // family to "north", leaves region and year empty and keeps "A.bd" for the type.
  for (std::string* level : levels) {
    const size_t slash = rest.find_first_of("/\\");
    if (slash == std::string::npos) break;
    *level = rest.substr(0, slash);
    rest = rest.substr(slash + 1);
  }
  if (rest.size() >= 3 && rest.compare(rest.size() - 3, 3, ".bd") == 0)
    rest.resize(rest.size() - 3);
  std::string dashed;
  for (char c : rest) {
    if (c == '-')
      dashed += " - ";
    else
      dashed += c;
  }
  std::string type;
  for (size_t i = 0; i < dashed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(dashed[i]);
    // A space goes before a capital unless one is already there. "Male-50Percentile" first becomes
    // "Male - 50Percentile"; then "M" is skipped as the first character and "P" follows "0", which
    // gives "Male - 50 Percentile". Runs of capitals are split as well, so "XL" becomes "X L".
    if (i > 0 && std::isupper(c) && dashed[i - 1] != ' ') type += ' ';
    type += dashed[i];
  }
  parameter.type = type;
  return parameter;
}

std::list<std::string> listFilesRecursive(const std::string& directory,
                                          const std::string& extension) {
  return ListFiles(directory, extension, 0);
}

// Reads the manikin's state, loads the distribution data of its nation, turns each percentile into
// a measure for the manikin's sex, age group and year, and sets the result on the manikin in one
// call at the end. An error before that call returns without having called KVS_SetLeadMeas, and
// generate then deletes the manikin.
long setLeadMeasuresFromPercentiles(const std::map<int, double>& percentiles, std::ostream& log,
                                    long manikin) {
  tManState state{};
  long r = KVS_GetManState(manikin, &state);
  kvsFreeString(&state.shoeModel);
  if (r != KVSERR_OK) return r;
  tNationInfo nation{};
  int code = KAE_NationInfo_Read(static_cast<int>(state.nation), &nation);
  if (code != 0) {
    KAE_NationInfo_Free(&nation);
    log << "*** ERROR " << code << " in KAE_NationInfo_Read()\n";
    return 3035;
  }
  code =
      Read_Mass_Info(1, nation.baseYear, nation.menDistributionFile, nation.womenDistributionFile);
  if (code != 0) {
    KAE_NationInfo_Free(&nation);
    log << "*** ERROR " << code << " in Read_Mass_Info(1)\n";
    return 3035;
  }
  // Only acceleration type 2 reads a second distribution year and the class files; other types go
  // on with the first distribution alone.
  if (nation.accelerationType == 2) {
    code = Read_Mass_Info(2, nation.secondYear, nation.menSecondDistributionFile,
                          nation.womenSecondDistributionFile);
    if (code != 0) {
      KAE_NationInfo_Free(&nation);
      log << "*** ERROR " << code << " in Read_Mass_Info(2)\n";
      return 3035;
    }
    code = Read_Mass_Class(nation.menClassFile, nation.womenClassFile);
    if (code != 0) {
      KAE_NationInfo_Free(&nation);
      log << "*** ERROR " << code << " in Read_Mass_Class()\n";
      return 3035;
    }
  }
  tAccelerationInfo acceleration{};
  // The acceleration data is taken from the nation record, so this has to come before the record
  // is freed.
  GetAccelInfoFromNationInfo(&acceleration, &nation);
  KAE_NationInfo_Free(&nation);
  code =
      KAE_CalculateAndSetAcceleration(static_cast<int>(state.accelerationYear),
                                      static_cast<int>(state.ageGroup), 0.1, 99.9, &acceleration);
  if (code != 0) {
    log << "*** ERROR " << code << " in KAE_CalculateAndSetAcceleration()\n";
    return -1;
  }
  // Each lead measure starts as given by typology. With percentiles for index 0 alone, the choice
  // becomes values, typology, typology, and the other two stay with the classes the manikin was
  // created from.
  long kinds[3] = {TCT_TYPOLOGY, TCT_TYPOLOGY, TCT_TYPOLOGY};
  tTypologyChoice choice{kinds[0], kinds[1], kinds[2]};
  // The map runs in ascending index order, so the check for index 1 already sees the value
  // computed for index 0. Indices outside 0 to 2 are ignored.
  for (const auto& [index, percentile] : percentiles) {
    if (index < 0 || index > 2) continue;
    kinds[index] = TCT_VALUES;
    choice = tTypologyChoice{kinds[0], kinds[1], kinds[2]};
    tMeasureInfo info{};
    info.number = index;
    // Anything other than GENDER_MAN takes the value 1 here, including child and unisex.
    info.sex = state.gender == GENDER_MAN ? 0 : 1;
    info.ageKey = static_cast<int>(state.ageGroup);
    info.year = static_cast<int>(state.accelerationYear);
    code = Get_Mass_Info(&info, 0.1, 99.9);
    if (code != 0) {
      Free_Mass_Info(&info);
      log << "*** ERROR " << code << " in Get_Mass_Info()\n";
      return -1;
    }
    state.leadMeasures[index] = Perzentil_to_Wert(percentile, &info);
    Free_Mass_Info(&info);
    double ratio = 0.0;
    // Only the return code matters: a nonzero result ends the function before the manikin is
    // changed, and the ratio is not used.
    r = KVS_CheckSTL2KPHProportion(manikin, &state, &choice, &ratio);
    if (r != 0) {
      log << "*** ERROR " << r << " KVS_CheckSTL2KPHProportion()\n";
      return r;
    }
  }
  // Reached for an empty map as well, in which case all three choices are still typology.
  r = KVS_SetLeadMeas(manikin, &state, &choice);
  if (r != 0) {
    log << "*** ERROR " << r << " in KVS_SetLeadMeas()\n";
    return r;
  }
  return 0;
}

bool writeAnthroRefAsciiFile(const tManikinParameter& parameter, long manikin,
                             const std::string& path) {
  const std::string directory = DirectoryOf(path);
  // The result is not tested here; if the directory is missing, WriteBeside cannot create its
  // temporary file and returns false.
  if (!directory.empty()) FileCreateDir(directory.c_str());
  tListObject list{};
  if (KVS_CalcBodyMeasures(manikin, BMD_SYSTEM, &list.bodyMeasIds) != KVSERR_OK) {
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return false;
  }
  std::ostringstream text;
  text << "ANTHROPOMETRIC_REFERENCE_FILE_VERSION_1\n\nParameter\n" << kDashes << "\n";
  text << "Gender             " << parameter.gender << "\n";
  text << "Family             " << parameter.family << "\n";
  text << "Region             " << parameter.region << "\n";
  text << "Reference Year     " << parameter.referenceYear << "\n";
  text << "Type               " << parameter.type << "\n\n";
  text << "Body Dimensions                                  Value [mm] \n" << kDashes << "\n";
  for (int i = 0; i < list.bodyMeasIds.count; ++i) {
    char* name = nullptr;
    // A measure without a name is left out of the table, and the rest of the file is still
    // written.
    if (KVS_MapId2Name(manikin, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_INDIVIDUAL_PREFERED,
                       &name) != KVSERR_OK ||
        name == nullptr) {
      kvsFreeString(&name);
      continue;
    }
    char line[128];
    // The name is padded or cut to 48 characters so that the values line up; 1756.5 is printed as
    // " 1756.50", eight characters wide.
    std::snprintf(line, sizeof line, "%-48.48s  %8.2f\n", name, list.bodyMeasIds.values[i]);
    kvsFreeString(&name);
    text << line;
  }
  DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
  return WriteBeside(path, text.str());
}

}  // namespace anthro_ref

AnthroRefGeneration::AnthroRefGeneration(const std::string& outputDirectory,
                                         const std::string& controlFile, const std::string& logFile)
    : outputDirectory_(outputDirectory), controlFile_(controlFile), logFile_(logFile) {}

AnthroRefGeneration::~AnthroRefGeneration() = default;

// Each data line passes through the same steps: parse the words, create a manikin from classes,
// replace the percentile leads, ask about an existing file, save, delete. The count covers every
// line that is neither blank nor a comment, so the summary also shows how many were rejected.
bool AnthroRefGeneration::generate(tOverWriteQueryFunction query) const {
  PassLog pass(logFile_);
  std::ostream& log = pass.out();
  log << "-------------------- PART I: creating body dimension files --------------------\n\n";
  std::ifstream control(controlFile_, std::ios::binary);
  if (!control) {
    log << "*** Error opening control file '" << controlFile_ << "' for reading!\n";
    return false;
  }
  Read_Mass_Nr_Name();
  bool ask = true;
  int count = 0;
  int written = 0;
  std::string raw;
  int r;
  while ((r = ReadControlLine(control, raw)) != 1) {
    // An overlong line is not parsed; its first 80 characters and "..." identify it in the error
    // message.
    const std::string line = r == 0 ? Trim(raw) : Trim(raw.substr(0, 80)) + "...";
    if (r == 0 && (line.empty() || line[0] == '#')) continue;
    ++count;
    std::istringstream words(line);
    std::string family, region, year, type, sexWord, ageWord, nationWord, accelWord;
    std::string leads[3];
    long sex = 0, ageGroup = 0, nation = 0, accelerationYear = 0;
    // Eleven words are needed, in this order; any words after them are ignored. The test of r
    // comes first, so the extraction does not run on a shortened line.
    const bool read = r == 0 &&
                      (words >> family >> region >> year >> type >> sexWord >> ageWord >>
                       nationWord >> accelWord >> leads[0] >> leads[1] >> leads[2]) &&
                      ToLong(sexWord, sex) && ToLong(ageWord, ageGroup) &&
                      ToLong(nationWord, nation) && ToLong(accelWord, accelerationYear) &&
                      SafeWord(family) && SafeWord(region) && SafeWord(year) && SafeWord(type);
    if (!read) {
      log << "*** ERROR parsing line '" << line << "'\n";
      continue;
    }
    bool isClass[3] = {};
    long classes[3] = {};
    double percentiles[3] = {};
    bool leadsRead = true;
    // All three words are parsed even after one has failed, and the line is then rejected once.
    for (int i = 0; i < 3; ++i)
      if (anthro_ref::parseLeadMeasure(leads[i], &isClass[i], &classes[i], &percentiles[i]) != 0)
        leadsRead = false;
    if (!leadsRead) {
      log << "*** ERROR parsing line '" << line << "' (lead measures)\n";
      continue;
    }
    // The medium class stands in where no usable class is given, which is so for a percentile word
    // and for a class below 1. For "T2 P50 T0" the manikin starts with class 2, medium, medium,
    // and the percentile then replaces the second lead.
    const long defaults[3] = {TH_MEDIUM_BODY_HEIGHT, TC_MEDIUM_WAIST, TP_MEDIUM_TORSO};
    long typology[3];
    for (int i = 0; i < 3; ++i)
      typology[i] = isClass[i] && classes[i] >= 1 ? classes[i] : defaults[i];
    const long manikin = CreateManikinFromTypology(sex, typology[0], typology[1], typology[2],
                                                   ageGroup, nation, accelerationYear);
    if (manikin == 0) {
      log << "*** ERROR creating Manikin for '" << line << "'\n";
      continue;
    }
    std::map<int, double> byIndex;
    // A negative percentile is not passed on, so "P-1" leaves that lead at the medium class.
    for (int i = 0; i < 3; ++i)
      if (!isClass[i] && percentiles[i] >= 0.0) byIndex[i] = percentiles[i];
    if (anthro_ref::setLeadMeasuresFromPercentiles(byIndex, log, manikin) != 0) {
      DeleteManikin(manikin, log, "*** ERROR deleting Manikin for '" + line + "'");
      continue;
    }
    const std::string directory = outputDirectory_ + family + "/" + region + "/" + year + "/";
    FileCreateDir(directory.c_str());
    const std::string path = directory + type + ".bd";
    // The question is asked only when the file exists and nobody has yet answered "overwrite all";
    // that answer clears ask for the rest of this pass, while the other pass has its own flag.
    if (FileExists(path.c_str()) && ask && query != nullptr) {
      const tOverWriteQuery answer = query(path);
      if (answer == OWQ_OVERWRITE_ALL) ask = false;
      if (answer == OWQ_SKIP) {
        DeleteManikin(manikin, log, "*** ERROR deleting Manikin for bd-file '" + path + "'");
        continue;
      }
      if (answer == OWQ_ABORT) {
        DeleteManikin(manikin, log, "*** ERROR deleting Manikin for bd-file '" + path + "'");
        log << "\nSUMMARY: " << written << " of " << count
            << " data-sets (BodyDimension) written.\n";
        // Returning false keeps generateAnthroRefFiles from starting PART II; files already saved
        // stay in place.
        return false;
      }
    }
    const long saved = KVS_SaveDataSet(manikin, path.c_str(), DST_BODYMEAS);
    if (saved != KVSERR_OK) {
      log << "*** ERROR " << saved << " saving bodymeasurefile '" << path << "'\n";
    } else {
      ++written;
      log << "'" << path << "' successfully written.\n";
    }
    DeleteManikin(manikin, log, "*** ERROR deleting Manikin for '" + line + "'");
  }
  log << "\nSUMMARY: " << written << " of " << count << " data-sets (BodyDimension) written.\n\n\n";
  return true;
}

bool generateAsciiFiles(const std::string& outputDirectory, const std::string& logFile,
                        tOverWriteQueryFunction query) {
  // The list is complete before the first text file is written, and its size is the total shown in
  // the summary.
  const std::list<std::string> files = anthro_ref::listFilesRecursive(outputDirectory, ".bd");
  PassLog pass(logFile);
  std::ostream& log = pass.out();
  log << "-------------------- PART II: creating ASCII files --------------------\n\n";
  bool ask = true;
  int written = 0;
  std::string directory = outputDirectory;
  if (!directory.empty() && directory.back() != '/') directory += '/';
  for (const std::string& relative : files) {
    const std::string file = outputDirectory + relative;
    long sex = 0;
    double leads[3] = {};
    const long manikin = CreateManikinFromBodyDimFile(file, &sex, leads);
    if (manikin == 0) {
      log << "*** ERROR creating Manikin for bd-file '" << file << "'\n";
      continue;
    }
    // Only the extension changes, so "f/r/y/A.bd" leads to "f/r/y/A.txt" beside it.
    const std::string textPath =
        directory + relative.substr(0, relative.size() - std::strlen(".bd")) + ".txt";
    const std::string deleteFailed = "*** ERROR deleting Manikin for bd-file '" + file + "'";
    if (FileExists(textPath.c_str()) && ask && query != nullptr) {
      const tOverWriteQuery answer = query(textPath);
      if (answer == OWQ_OVERWRITE_ALL) ask = false;
      if (answer == OWQ_SKIP) {
        DeleteManikin(manikin, log, deleteFailed);
        continue;
      }
      if (answer == OWQ_ABORT) {
        DeleteManikin(manikin, log, deleteFailed);
        // The abort leaves at once, without a summary line; text files written so far remain.
        return true;
      }
    }
    tManikinParameter parameter = anthro_ref::parseManikinParameter(relative);
    // The sex comes from the data set itself, because parseManikinParameter finds only the other
    // four words in the path.
    parameter.gender = anthro_ref::genderName(sex);
    if (anthro_ref::writeAnthroRefAsciiFile(parameter, manikin, textPath)) {
      ++written;
      std::string name = anthro_ref::lastPathComponent(textPath);
      name.resize(name.size() - std::strlen(".txt"));
      // The leads are logged in the order 0, 2, 1, separated by tabs: height, proportion,
      // corpulence.
      log << name << "\t" << leads[0] << "\t" << leads[2] << "\t" << leads[1] << "\t'" << textPath
          << "' successfully written.\n";
    } else {
      log << "*** ERROR exporting measures for bd-file '" << file << "'\n";
    }
    DeleteManikin(manikin, log, deleteFailed);
  }
  log << "\nSUMMARY: " << written << " of " << files.size() << " data-sets (ASCII) written.\n";
  return true;
}

void generateAnthroRefFiles(const std::string& controlFile, tOverWriteQueryFunction query) {
  FlnComponents parts{};
  if (FlnSplit(controlFile.c_str(), &parts) != 0) {
    std::cout << "*** Error opening control file '" << controlFile << "' for reading!\n";
    return;
  }
  const std::string outputDirectory = std::string(parts.fnc_node) + parts.fnc_drive + parts.fnc_dir;
  const std::string extension = parts.fnc_ext;
  // A control file named "x.log" gets the log "x~.log"; with plain ".log" the truncation below
  // would wipe the control file before it is read.
  const std::string logFile =
      outputDirectory + parts.fnc_name + (extension == ".log" ? "~.log" : ".log");
  {
    // Truncation drops the log of an earlier run. The block closes this stream, and so flushes the
    // heading, before the passes open the same file for appending.
    std::ofstream log(logFile, std::ios::trunc);
    std::ostream& out = log.is_open() ? static_cast<std::ostream&>(log) : std::cout;
    if (!log.is_open())
      std::cout << "*** Error opening log file '" << logFile << "' for writing!\n";
    out << "Log for control-file '" << controlFile << "'\n\n\n\n";
  }
  const AnthroRefGeneration generation(outputDirectory, controlFile, logFile);
  if (generation.generate(query)) generateAsciiFiles(outputDirectory, logFile, query);
}
