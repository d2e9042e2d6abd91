// Nation anthropometry files and model defaults.
#include "misc/anthro/nation_info.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "misc/anthro/kaeutils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kMaxCorrelationTables = 64;
constexpr int kMaxBaseMeasures = 1000;

tModelDefaults& Defaults() {
  static tModelDefaults defaults{};
  return defaults;
}

// A name inside %ANTHROKFG%, joined and expanded into a 256-character field.
bool KfgPath(const std::string& name, char* field) {
  std::string path;
  if (!kae::BuildName("%ANTHROKFG%", name.c_str(), path)) return false;
  std::memcpy(field, path.c_str(), path.size() + 1);
  return true;
}

bool Word(kae::TextCursor& in, std::string& word) { return in.Token(word); }

// One record after its nation line; false when it does not parse (or,
// with *memory set, when memory ran out).
bool ReadRecord(kae::TextCursor& in, tNationInfo* info, bool* memory) {
  std::string word;
  if (!in.Int(info->accelerationType) || !in.Int(info->baseYear)) return false;
  const bool two = info->accelerationType == 2;
  if (info->accelerationType != 1 && !two) return false;
  if (two && !in.Int(info->secondYear)) return false;
  std::string menBase, womenBase, prefix, menDist, womenDist;
  if (!Word(in, menBase) || !Word(in, womenBase)) return false;
  if (!in.Int(info->hasCorrelationFiles) || !in.Int(info->correlationCount)) return false;
  if (info->correlationCount < 0 || info->correlationCount > kMaxCorrelationTables) return false;
  MemFreeF2(reinterpret_cast<void**>(&info->correlationIndices), __FILE__, __LINE__);
  if (info->correlationCount > 0) {
    info->correlationIndices = static_cast<int*>(
        MemAlloc0F2(sizeof(int) * static_cast<size_t>(info->correlationCount), __FILE__, __LINE__));
    if (info->correlationIndices == nullptr) {
      *memory = true;
      return false;
    }
    for (int i = 0; i < info->correlationCount; ++i)
      if (!in.Int(info->correlationIndices[i])) return false;
  }
  if (!Word(in, prefix) || !Word(in, menDist) || !Word(in, womenDist)) return false;
  std::string second[4];
  if (two)
    for (std::string& s : second)
      if (!Word(in, s)) return false;
  if (!in.Double(info->ratioLow) || !in.Double(info->ratioHigh)) return false;
  if (!two && (!in.Double(info->rateMen) || !in.Double(info->rateWomen))) return false;
  // The paths of the record.
  if (!KfgPath(menBase, info->menBaseMeasureFile) ||
      !KfgPath(womenBase, info->womenBaseMeasureFile) ||
      !KfgPath(menDist, info->menDistributionFile) ||
      !KfgPath(womenDist, info->womenDistributionFile))
    return false;
  info->correlationPrefix[0] = '\0';
  if (info->hasCorrelationFiles != 0 && !KfgPath(prefix, info->correlationPrefix)) return false;
  if (two) {
    char* fields[4] = {info->menSecondDistributionFile, info->womenSecondDistributionFile,
                       info->menClassFile, info->womenClassFile};
    for (int i = 0; i < 4; ++i)
      if (!KfgPath(second[i], fields[i])) return false;
  }
  return true;
}

// Splits a line into white-space separated words.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(" \t\r", pos);
    if (pos == std::string::npos) break;
    const size_t end = line.find_first_of(" \t\r", pos);
    words.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end;
  }
  return words;
}

bool CopyName(const std::string& text, char* field) {
  if (text.size() > 80) return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

extern "C" {

void KAE_NationInfo_Free(tNationInfo* info) {
  if (info == nullptr) return;
  MemFreeF2(reinterpret_cast<void**>(&info->correlationIndices), __FILE__, __LINE__);
  info->correlationCount = 0;
}

int KAE_NationInfo_Read(int nation, tNationInfo* info) {
  if (info == nullptr) return 1;
  std::string path;
  if (!kae::BuildName("%ANTHROKFG%", "NATIONSCOD", path)) return 1;
  kae::TextCursor in;
  if (!in.Open(path.c_str())) return 1;
  int count = 0;
  in.SkipComments();
  if (!in.Int(count) || count < 0) return 1;
  for (int r = 0; r < count; ++r) {
    in.SkipLine();
    in.SkipComments();
    if (!in.Int(info->nationId)) return 1;
    in.SkipLine();
    bool memory = false;
    if (!ReadRecord(in, info, &memory)) return memory ? 8 : 1;
    if (info->nationId == nation) return 0;
  }
  return 1;
}

int Posture_Name_to_Nr(const char* name) {
  static const char* const kNames[] = {"SeSt", "VoSt", "SeSi", "VoSi", "VoE",
                                       "SeE",  "ESi",  "ESt",  "E"};
  if (name == nullptr) return -1;
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i;
  return -1;
}

int read_measure_data(const char* path, int* firstCount, int* secondCount, int* total,
                      tBaseMeasure** records) {
  if (path == nullptr || firstCount == nullptr || secondCount == nullptr || total == nullptr ||
      records == nullptr)
    return 3;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 3;
  std::string line;
  std::vector<std::string> w;
  int result = 0;
  int first = 0, second = 0;
  if (kae::NextLine(file, line) != 0 || (w = Words(line)).size() < 2 || !kae::ToInt(w[0], first) ||
      !kae::ToInt(w[1], second) || first < 0 || second < 0 || first + second > kMaxBaseMeasures) {
    std::fclose(file);
    return 3;
  }
  *firstCount = first;
  *secondCount = second;
  *total = first + second;
  *records = nullptr;
  if (*total > 0) {
    *records = static_cast<tBaseMeasure*>(
        MemAlloc0F2(sizeof(tBaseMeasure) * static_cast<size_t>(*total), __FILE__, __LINE__));
    if (*records == nullptr) {
      std::fclose(file);
      return 5;
    }
  }
  for (int i = 0; i < *total && result == 0; ++i) {
    tBaseMeasure& m = (*records)[i];
    m.number = -1;
    m.id = -1;
    m.postureNumber = -1;
    m.kind = -1;
    m.value = -1.0;
    m.further[0] = 0;
    m.further[1] = 1;
    m.further[2] = 1;
    const bool firstGroup = i < first;
    if (kae::NextLine(file, line) != 0 || (w = Words(line)).size() < 3 ||
        !CopyName(w[0], m.postureName) || !CopyName(w[1], m.name)) {
      result = 3;
      break;
    }
    const char letter = w[2][0];
    if (firstGroup)
      m.kind = letter == 'B' ? 1 : letter == 'L' ? 0 : -1;
    else
      m.kind = letter == 'U' ? 2 : -1;
    const size_t refs = firstGroup ? 2 : 4;
    const int bad = firstGroup ? 8 : 3;
    if (kae::NextLine(file, line) != 0 || (w = Words(line)).size() < refs) {
      result = bad;
      break;
    }
    for (size_t r = 0; r < refs; ++r)
      if (!CopyName(w[r], m.references[r])) result = bad;
    if (result == 0 && firstGroup && m.kind == 0 && (w.size() < 3 || !kae::ToInt(w[2], m.extra)))
      result = 8;
    m.number = Mass_Name_To_Nr(m.name);
    m.postureNumber = Posture_Name_to_Nr(m.postureName);
  }
  std::fclose(file);
  if (result != 0) return result;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 8;
  bool any = false;
  for (int i = 0; i < *total; ++i) {
    long id = -1;
    const long r = KVS_MapName2Id(manikin, MPM_BODYMEAS, (*records)[i].name, &id);
    if (r != KVSERR_OK && r != KVSERR_UNKNOWN_OBJECTNAME) return 8;
    (*records)[i].id = r == KVSERR_OK ? static_cast<int>(id) : -1;
    if ((*records)[i].id != -1) any = true;
  }
  return any ? 0 : 8;
}

int KAE_GetModellDataAdress(tModelDefaults** out) {
  if (out == nullptr) return 3;
  *out = &Defaults();
  return 0;
}

int KAE_ModellDataInit(tModelDefaults** out) {
  if (out == nullptr) return 3;
  Defaults() = tModelDefaults{};
  *out = &Defaults();
  return 0;
}

int read_defaults(const char* path, tModelDefaults* d) {
  if (path == nullptr || d == nullptr) return 3;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    KAEutils_LogFileErrorMessage("read_defaults", "_fopen_", 3, path);
    return 3;
  }
  std::string line;
  std::vector<std::string> w;
  auto next = [&](size_t words) -> int {
    if (kae::NextLine(file, line) != 0) {
      KAEutils_LogFileErrorMessage("read_defaults", "KAEutils_GetFileString", 8, path);
      return 8;
    }
    w = Words(line);
    if (w.size() < words) {
      KAEutils_LogFileErrorMessage("read_defaults", "sscanf", 3, line.c_str());
      return 3;
    }
    return 0;
  };
  int r = next(3);
  if (r == 0 && (!kae::ToInt(w[0], d->firstValue) || !kae::ToInt(w[1], d->surveyYear) ||
                 !kae::ToInt(w[2], d->thirdValue)))
    r = 3;
  if (r == 0) r = next(3);
  if (r == 0 && (!kae::ToDouble(w[0], d->d0) || !kae::ToDouble(w[1], d->lowPercentile) ||
                 !kae::ToDouble(w[2], d->highPercentile)))
    r = 3;
  int code = 0;
  if (r == 0) r = next(1);
  if (r == 0 && !kae::ToInt(w[0], code)) r = 3;
  if (r == 0) {
    d->ageGroup = code == 1 ? AGE_YOUNG : code == 2 ? AGE_MEDIUM : code == 3 ? AGE_OLD : AGE_ALL;
    r = next(1);
  }
  if (r == 0) {
    static const struct {
      const char* key;
      long model;
    } kModels[] = {{"m1292", MODEL_M1292},   {"m0297", MODEL_M0297},   {"m0597", MODEL_M0597},
                   {"mvpm1", MODEL_VESTRA1}, {"mvpm2", MODEL_VESTRA2}, {"mtamber", MODEL_TAMBER}};
    d->modelBase = MODEL_UNKNOWN;
    for (const auto& m : kModels)
      if (std::strncmp(w[0].c_str(), m.key, 5) == 0) d->modelBase = static_cast<int>(m.model);
    if (d->modelBase == MODEL_UNKNOWN) {
      KAEutils_LogFileErrorMessage("read_defaults", nullptr, 3, line.c_str());
      r = 3;
    }
  }
  if (r == 0) r = next(1);
  if (r == 0 && !kae::ToInt(w[0], d->lastValue)) r = 3;
  std::fclose(file);
  return r;
}

const char* modbase_nummer_to_name(int model) {
  switch (model) {
    case MODEL_M1292:
      return "M1292";
    case MODEL_M0297:
      return "M0297";
    case MODEL_M0597:
      return "M0597";
    case MODEL_VESTRA1:
      return "MVPM1";
    case MODEL_VESTRA2:
      return "MVPM2";
    case MODEL_TAMBER:
      return "MTAMBER";
    default:
      return "";
  }
}

void GetAccelInfoFromNationInfo(tAccelerationInfo* out, const tNationInfo* info) {
  if (out == nullptr) return;
  *out = tAccelerationInfo{};
  out->type = -1;
  if (info == nullptr || (info->accelerationType != 1 && info->accelerationType != 2)) return;
  out->type = info->accelerationType;
  out->baseYear = info->baseYear;
  if (out->type == 1) {
    out->rateMen = info->rateMen;
    out->rateWomen = info->rateWomen;
  } else {
    out->secondYear = info->secondYear;
  }
}

void GetAccelInfoFromModelData(tAccelerationInfo* out, const tModelDefaults* d) {
  if (out == nullptr) return;
  *out = tAccelerationInfo{};
  out->type = -1;
  if (d == nullptr || (d->accelerationType != 1 && d->accelerationType != 2)) return;
  out->type = d->accelerationType;
  out->baseYear = d->baseYear;
  if (out->type == 1) {
    out->rateMen = d->rateMen;
    out->rateWomen = d->rateWomen;
  } else {
    out->secondYear = d->secondYear;
  }
}

int KAE_GetAbsoluteVariationRange(double* low, double* high) {
  if (low == nullptr || high == nullptr) return 3;
  const tModelDefaults& d = Defaults();
  *low = d.lowPercentile;
  *high = d.highPercentile;
  return (*low < 0.1 || *high > 99.9) ? 5036 : 0;
}

}  // extern "C"
