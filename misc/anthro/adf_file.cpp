/*
 * Reads and writes the ADF text files that hold a manikin's body measures, and translates measure
 * names between file versions. ReadFile takes the text in a fixed order (version, header numbers,
 * measures, list line, typology, comment) into a tADFFileData, and KV_ADFFileWrite puts out the
 * same order, so the two must change together. KV_ADFFileSave fills a record from the active
 * manikin and hands it to the writer, under the name that KV_ADFFileBuildName makes. Arrays
 * allocated while reading pass to the caller with the record. The context, save state and file
 * name are plain process-wide variables without locking.
 */
#include "misc/anthro/adf_file.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/filestat.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/str.h"
#include "misc/tools/kv_utils.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kUnknownHeight = 20386;      // TH_UNKNOWN_BODY_HEIGHT
constexpr int kUnknownCorpulence = 20404;  // TC_UNKNOWN_WAIST
constexpr int kUnknownProportion = 20424;  // TP_UNKNOWN_TORSO

int g_context = 1;
int g_save_state = 0;
char g_file_name[256] = "";

// Measures the body builder no longer uses; dropped when read.
constexpr const char* kDroppedMeasures[] = {"KPHS", "FBS",   "LFUBS", "FHS",   "LFUHS",
                                            "FLS",  "LFULS", "KNHS",  "LKNHSS"};

// One measure's spellings: v0 and v1 are what files of that version are searched for, current is
// what replaces them.
struct NameRow {
  const char* v0;
  const char* v1;
  const char* current;
};
constexpr NameRow kNames[] = {
    {"Koerperhoehe", "KPH", "KPH"},
    {"", "KPHS", "KPHS"},
    {"Stammlaenge", "STL", "STL"},
    {"Taillenumfang", "TU", "TU"},
    {"Beckenbreite", "BEB", "LBEB"},
    {"Brustkorbbreite", "BKB", "LBKB"},
    {"Brustkorbtiefe", "BKT", "LBKT"},
    {"Fuszbreite", "FB", "LFUB"},
    {"", "FBS", "LFUBS"},
    {"Fuszhoehe", "FH", "LFUH"},
    {"", "FHS", "LFUHS"},
    {"Fuszlaenge", "FL", "LFUL"},
    {"", "FLS", "LFULS"},
    {"Kniegesaeszlaenge", "GKL", "LKNGSL"},
    {"KniehoeheimSitzen", "KNH", "LKNHS"},
    {"", "KNHS", "LKNHSS"},
    {"Halslaenge", "HSL", "LHALS"},
    {"Hueftbreite", "HUEB", "LHUEB"},
    {"Kopfbreite", "KOB", "LKOB"},
    {"Kopfhoehe", "KOH", "LKOH"},
    {"Kopftiefe", "KOT", "LKOT"},
    {"Oberarmlaenge", "OAL", "LOAL"},
    {"Schulterbreitedeltoidal", "SBD", "LSBD"},
    {"UnterarmlaengemitHand", "UAHDL", "LUALHD"},
    {"Unterarmumfang", "UAU", "LUAU"},
};

// A cursor over the file's text that reads whitespace-separated tokens and
// whole lines, as a stream reader would.
class Cursor {
 public:
  explicit Cursor(std::string text) : text_(std::move(text)) {}
  // Stops right behind the token and leaves the white space after it unread, so a following Line
  // call still sees the end of the same line.
  bool Token(std::string& token) {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    token = text_.substr(start, pos_ - start);
    return !token.empty();
  }
  bool Int(int32_t& value) {
    std::string token;
    return Token(token) && StrToLong(token.c_str(), &value) == 0;
  }
  // The rest of the current line, without its line end; false at the end.
  bool Line(std::string& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    line = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  std::string Rest() const { return pos_ < text_.size() ? text_.substr(pos_) : std::string(); }
  // An upper bound for the lines still to come: the extra one stands for a last line without a
  // line end, so "a\nb" gives 2, but "a\n" gives 2 as well.
  std::size_t LinesLeft() const {
    std::size_t n = 0;
    for (std::size_t i = pos_; i < text_.size(); ++i) n += text_[i] == '\n';
    return n + 1;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// Overwrites the array pointers without freeing them, so a record that is used again must have had
// its arrays released before.
void ClearRecord(tADFFileData* data) {
  std::memset(data, 0, sizeof *data);
  data->typologyHeight = kUnknownHeight;
  data->typologyCorpulence = kUnknownCorpulence;
  data->typologyProportion = kUnknownProportion;
}

bool IsDropped(const char* name) {
  for (const char* dropped : kDroppedMeasures)
    if (std::strcmp(name, dropped) == 0) return true;
  return false;
}

// The integer after the tab at or after `pos`; false when there is none.
bool IntAfterTab(const std::string& line, std::size_t& pos, int32_t& value) {
  const std::size_t tab = line.find('\t', pos);
  if (tab == std::string::npos) return false;
  const char* start = line.c_str() + tab + 1;
  char* end = nullptr;
  const long v = std::strtol(start, &end, 10);
  if (end == start || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  // Moves behind the digits, so that the next call with the same pos finds the next tab and its
  // number.
  pos = static_cast<std::size_t>(end - line.c_str());
  return true;
}

bool ReadFile(const char* path, tADFFileData* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream whole;
  whole << in.rdbuf();
  Cursor cursor(whole.str());

  std::string first;
  if (!cursor.Token(first)) return false;
  int32_t header[4] = {0, 0, 0, 0};
  int start = 0;
  if (first == "MORPHACK_V1.1" || first == "MORPHACK_V1.2") {
    data->version = first == "MORPHACK_V1.1" ? 1 : 2;
  } else {
    // A file without version line: the first token is already the sex.
    if (StrToLong(first.c_str(), &header[0]) != 0) return false;
    // The sex is already in header[0], so the loop below reads three more numbers instead of four.
    // The version stays 0 as ClearRecord set it, which later skips the typology line.
    start = 1;
  }
  for (int i = start; i < 4; ++i)
    if (!cursor.Int(header[i])) return false;
  data->sex = header[0];
  data->ageGroup = header[1];
  data->accelerationYear = header[2];
  data->creationType = header[3];
  int32_t count = 0;
  std::string rest;
  if (!cursor.Int(count) || count < 0) return false;
  // Int stops behind the digits of the count; without this call the rest of that line would be
  // taken for the first measure.
  cursor.Line(rest);
  // Every measure takes a line: a count beyond the lines left is malformed.
  if (static_cast<std::size_t>(count) > cursor.LinesLeft()) return false;

  if (count > 0) {
    // Sized by the count in the file. Dropped measures are skipped and the later ones move up, so
    // the array can be longer than measureCount says.
    data->measures = static_cast<tADFMeasure*>(
        MemAlloc0F2(sizeof(tADFMeasure) * static_cast<std::size_t>(count), __FILE__, __LINE__));
    if (data->measures == nullptr) return false;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    std::string line;
    if (!cursor.Line(line)) {
      // Records how many entries were filled before the text ran out, so the count matches the
      // array even on this failure.
      data->measureCount = kept;
      return false;
    }
    if (line.size() > 254) line.resize(254);
    tADFMeasure m{};
    // Preset because sscanf leaves fields it does not reach untouched: a line that ends before its
    // fifth field keeps -1.
    m.percentile = -1.0;
    int kind = 0, shown = 0;
    std::sscanf(line.c_str(), "%80s %lE %d %d %lE", m.name, &m.value, &kind, &shown, &m.percentile);
    m.kind = kind;
    m.shown = shown;
    if (IsDropped(m.name)) continue;
    if (std::strcmp(m.name, "UAU") == 0 || std::strcmp(m.name, "LUAU") == 0)
      std::strcpy(m.name, "UUAU");
    data->measures[kept++] = m;
  }
  data->measureCount = kept;

  std::string list_line;
  if (!cursor.Line(list_line)) return false;
  // A line starting with '0' means no list. Otherwise the count and each entry follow a tab: "\t2
  // \t5\t7" gives the count 2, then 5 and 7, as the position moves on from number to number.
  if (list_line.empty() || list_line[0] != '0') {
    std::size_t pos = 0;
    int32_t list_count = 0;
    if (!IntAfterTab(list_line, pos, list_count)) return false;
    if (list_count > 0) {
      // Every entry follows a tab of its own.
      if (static_cast<std::size_t>(list_count) > list_line.size()) return false;
      data->list = static_cast<int32_t*>(
          MemAlloc0F2(sizeof(int32_t) * static_cast<std::size_t>(list_count), __FILE__, __LINE__));
      if (data->list == nullptr) {
        MemFreeF2(&data->measures, __FILE__, __LINE__);
        data->measureCount = 0;
        return false;
      }
      data->listCount = list_count;
      for (int32_t i = 0; i < list_count; ++i)
        if (!IntAfterTab(list_line, pos, data->list[i])) return false;
    }
  }

  data->typologyHeight = kUnknownHeight;
  data->typologyCorpulence = kUnknownCorpulence;
  data->typologyProportion = kUnknownProportion;
  if (data->version >= 1) {
    std::string typology;
    int h = 0, c = 0, p = 0;
    // Line comes first in the condition, so the typology line is consumed even when its numbers
    // are not accepted and does not end up in the comment. Unless all three numbers parse and the
    // creation type lies in -1 to 1, the unknown values set above remain.
    if (cursor.Line(typology) && std::sscanf(typology.c_str(), "%d %d %d", &h, &c, &p) == 3 &&
        data->creationType >= -1 && data->creationType <= 1) {
      data->typologyHeight = h;
      data->typologyCorpulence = c;
      data->typologyProportion = p;
    }
  }
  // Everything left belongs to the comment, line ends included; snprintf cuts it to the size of
  // the field.
  const std::string comment = cursor.Rest();
  std::snprintf(data->comment, sizeof data->comment, "%s", comment.c_str());
  return true;
}

}  // namespace

extern "C" {

int KV_ADFFileActualVersion(void) { return 2; }

// The output needs room for 256 characters. The path is copied there first and its extension then
// replaced in place.
int KV_ADFFileBuildName(const char* data_set_path, char* output) {
  if (data_set_path == nullptr || output == nullptr) return 1;
  std::snprintf(output, 256, "%s", data_set_path);
  return FlnReplace(output, 256, nullptr, nullptr, nullptr, nullptr, "ADF") < 0 ? 1 : 0;
}

// The record is cleared before the path is looked at, so a null path still leaves a defined
// record. A result of 1 does not mean an empty one: arrays allocated before the failure stay in it
// and belong to the caller.
int KV_ADFFileRead(const char* path, tADFFileData* data) {
  if (data == nullptr) return 1;
  ClearRecord(data);
  if (path == nullptr) return 1;
  return ReadFile(path, data) ? 0 : 1;
}

// Changes the caller's record as well: the version becomes 2, and the last byte of the comment is
// set to zero.
int KV_ADFFileWrite(const char* path, tADFFileData* data) {
  if (path == nullptr || data == nullptr) return 1;
  data->version = 2;
  std::string out = "MORPHACK_V1.2\n";
  char line[512];
  const int32_t header[5] = {data->sex, data->ageGroup, data->accelerationYear, data->creationType,
                             data->measureCount};
  for (int32_t v : header) out += std::to_string(v) + "\n";
  for (int32_t i = 0; i < data->measureCount && data->measures != nullptr; ++i) {
    const tADFMeasure& m = data->measures[i];
    // %lE keeps six decimals, so 1.75 is written as 1.750000E+00 and digits beyond the seventh are
    // lost. The name has to be free of white space, since the reader takes it with %80s.
    std::snprintf(line, sizeof line, "%.80s\t %lE\t %d %d %lE\n", m.name, m.value,
                  static_cast<int>(m.kind), static_cast<int>(m.shown), m.percentile);
    out += line;
  }
  if (data->listCount <= 0 || data->list == nullptr) {
    out += "0\n";
  } else {
    // The leading tab matters: it keeps '0' out of the first column, where the reader would see an
    // absent list, and IntAfterTab looks for a tab before the count too.
    out += "\t" + std::to_string(data->listCount) + " ";
    for (int32_t i = 0; i < data->listCount; ++i) out += "\t" + std::to_string(data->list[i]);
    out += "\n";
  }
  std::snprintf(line, sizeof line, "%d %d %d\n", static_cast<int>(data->typologyHeight),
                static_cast<int>(data->typologyCorpulence),
                static_cast<int>(data->typologyProportion));
  out += line;
  // The comment may have been filled by a caller without a terminator; the string built from it
  // below would then run past the field.
  data->comment[sizeof data->comment - 1] = '\0';
  out += std::string(data->comment) + "\n";
  return NSKorvelMisc::WriteFileBeside(path, out) ? 0 : 1;
}

int KV_ADFFileCheckTimeStamp(const char* data_set_path) {
  if (data_set_path == nullptr) return 3;
  char adf[256];
  if (KV_ADFFileBuildName(data_set_path, adf) != 0) return 221;
  std::uint32_t t_data = 0, t_adf = 0;
  if (!FileExists(data_set_path) || !FileExists(adf)) return 221;
  if (FileGetInfo(data_set_path, nullptr, nullptr, nullptr, &t_data) != 0 ||
      FileGetInfo(adf, nullptr, nullptr, nullptr, &t_adf) != 0)
    return 221;
  // Widened to a signed type first, because the unsigned difference would wrap when the ADF file
  // is the newer one. Stamps of 1000 and 1005 count as equal and give 0, 1000 and 1006 give 411.
  const long long difference = static_cast<long long>(t_data) - static_cast<long long>(t_adf);
  return difference > 5 || difference < -5 ? 411 : 0;
}

// The output needs 81 bytes, as the whole buffer is copied whatever the length of the name. The
// name is copied before anything is written, so both arguments may point to the same buffer. A
// name without a matching row comes back unchanged, cut to 80 characters.
int KV_ADFFileGenMeasNameToCurrentVersion(int version, const char* name, char* output) {
  if (version < 0 || version > 2) return 23;
  if (name == nullptr || output == nullptr) return 23;
  char copy[81];
  std::snprintf(copy, sizeof copy, "%s", name);
  if (version != 2) {
    for (const NameRow& row : kNames) {
      const char* old = version == 0 ? row.v0 : row.v1;
      // Comparing 20 characters lets a shortened spelling match: "Schulterbreitedeltoi" still
      // finds the row of "Schulterbreitedeltoidal" and becomes "LSBD".
      if (std::strncmp(copy, old, 20) == 0) {
        std::snprintf(copy, sizeof copy, "%s", row.current);
        break;
      }
    }
  }
  std::memcpy(output, copy, sizeof copy);
  return 0;
}

void KV_AnthroFileContext(int mode, int* context) {
  if (context == nullptr) return;
  if (mode == 0)
    g_context = *context;
  else if (mode == 1)
    *context = g_context;
}

// Mode 0 stores and mode 1 fetches; a null pointer leaves that value out. A stored name is cut to
// 255 characters. Fetching hands out a string from StrNewF2, not the static buffer, so a later
// store does not change it.
void KV_AnthroFileInfo(int mode, int* save_state, char** name) {
  if (mode == 0) {
    if (save_state != nullptr) g_save_state = *save_state;
    if (name != nullptr)
      std::snprintf(g_file_name, sizeof g_file_name, "%s", *name != nullptr ? *name : "");
  } else if (mode == 1) {
    if (save_state != nullptr) *save_state = g_save_state;
    if (name != nullptr) *name = StrNewF2(g_file_name, __FILE__, __LINE__);
  }
}

}  // extern "C"

// Brings the name to its current spelling first, because the lookup for the active manikin is made
// with that one. The output needs 81 bytes and is written only on success.
extern "C" int KV_ADFFileMeasNameStr(int version, const char* name, char* output) {
  if (name == nullptr || output == nullptr) return 1;
  char current[81];
  if (KV_ADFFileGenMeasNameToCurrentVersion(version, name, current) != 0) return 1;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) return 1;
  long kind = 0;
  char* other = nullptr;
  if (GenOrIndName(manikin, current, MPM_BODYMEAS, &kind, &other) != 0 || other == nullptr) {
    StrFreeF2(&other, __FILE__, __LINE__);
    return 1;
  }
  std::snprintf(output, 81, "%.80s", other);
  StrFreeF2(&other, __FILE__, __LINE__);
  return 0;
}

// Needs an active manikin. Any failure on the way, including a gender outside the three known ones
// or a measure without a name, gives 1 before the file is written, so no partial set of measures
// is saved.
extern "C" int KV_ADFFileSave(const char* data_set_path) {
  if (data_set_path == nullptr) return 1;
  long manikin = 0;
  tManState state{};
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || KVS_GetManState(manikin, &state) != KVSERR_OK)
    return 1;
  // The shoe model is not needed for the file, and freeing it here covers every later return.
  kvsFreeString(&state.shoeModel);

  tListObject list{};
  tAnthroIDList& measures = list.bodyMeasIds;
  if (KVS_CalcBodyMeasures(manikin, BMD_SYSTEM, &measures) != KVSERR_OK) {
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return 1;
  }
  int result = 1;
  tADFFileData data{};
  switch (state.gender) {
    case GENDER_MAN:
      data.sex = 0;
      break;
    case GENDER_WOMAN:
      data.sex = 1;
      break;
    case GENDER_CHILD:
      data.sex = 2;
      break;
    default:
      data.sex = -1;
      break;
  }
  // The vector owns the measures that the record points to. It must outlive the write, and the
  // record's array must not be given to MemFreeF2.
  std::vector<tADFMeasure> entries(
      static_cast<std::size_t>(measures.count > 0 ? measures.count : 0));
  bool named = data.sex >= 0;
  for (std::size_t i = 0; named && i < entries.size(); ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikin, MPM_BODYMEAS, measures.ids[i], OF_GENERIC, &name) != KVSERR_OK ||
        name == nullptr) {
      named = false;
    } else {
      std::snprintf(entries[i].name, sizeof entries[i].name, "%.80s", name);
      entries[i].value = measures.values[i];
      entries[i].percentile = -1.0;
      entries[i].kind = 0;
      entries[i].shown = 1;
    }
    // Runs in both branches, so a name delivered along with an error code is released too.
    kvsFreeString(&name);
  }
  if (named) {
    data.ageGroup = static_cast<int32_t>(state.ageGroup);
    data.accelerationYear = static_cast<int32_t>(state.accelerationYear);
    data.typologyHeight = static_cast<int32_t>(state.typologyHeight);
    data.typologyCorpulence = static_cast<int32_t>(state.typologyCorpulence);
    data.typologyProportion = static_cast<int32_t>(state.typologyProportion);
    // Lies in the range for which ReadFile accepts the typology line; with a value such as 2 the
    // three typology numbers would be ignored on reading.
    data.creationType = -1;
    data.listCount = 0;
    data.list = nullptr;
    data.measureCount = static_cast<int32_t>(entries.size());
    data.measures = entries.empty() ? nullptr : entries.data();
    char path[256];
    if (KV_ADFFileBuildName(data_set_path, path) == 0) result = KV_ADFFileWrite(path, &data);
  }
  // The values were copied into the entries, but the list from KVS_CalcBodyMeasures still has to
  // be released, whether or not the file was written.
  DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
  return result;
}
