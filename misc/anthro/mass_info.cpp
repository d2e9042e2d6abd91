// Measure distributions, percentiles and growth correction.
#include "misc/anthro/mass_info.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/codtrans.h"
#include "base/normdist.h"
#include "misc/anthro/kaeutils.h"

namespace {

// Keeps body-measure distributions per sex in one process-wide state and derives values for a
// requested year from them. The order of calls matters: Read_Mass_Nr_Name supplies the measure
// list, Read_Mass_Info with type 1 builds a row per measure, type 2 adds a second survey, and
// Read_Mass_Class adds the classes. KAE_CalculateAndSetAcceleration then writes a growth factor or
// weight into the rows, and Get_Mass_Info applies it on each query. The integer loaders return 0
// on success.
constexpr int kAgeAll = 21041;
constexpr int kAgeOld = 21044;
// Bounds of a distribution file's header, far above every survey's.
constexpr int kMaxAgeGroups = 64;
constexpr int kMaxParameters = 64;
constexpr int kMaxMeasures = 100000;

struct MeasureName {
  int number;
  std::string name;
};

// Index 0 holds men and index 1 women in the three arrays.
struct State {
  std::vector<MeasureName> list;
  std::vector<tMeasureDistribution> table[2];
  // True once the rows exist, which is before their distribution file has been read. A row's
  // ageEntries can therefore still be null.
  bool hasTable[2] = {false, false};
  tMeasureClassTable classes[2] = {};
};

// Never destroyed: callers at exit still find it.
State& S() {
  static State* state = new State;
  return *state;
}

// Takes the pointer by reference so that the owner is reset to null. Because free accepts null, it
// also cleans up an array whose parameters were only partly allocated, provided the array was
// zeroed.
void FreeAgeEntries(tAgeDistribution*& entries, int count) {
  if (entries == nullptr) return;
  for (int i = 0; i < count; ++i) std::free(entries[i].parameters);
  std::free(entries);
  entries = nullptr;
}

void FreeTable(int sex) {
  State& s = S();
  for (tMeasureDistribution& e : s.table[sex]) {
    FreeAgeEntries(e.ageEntries, e.ageCount);
    // The second survey has no count of its own; vffread_full_info admits it only with the same
    // number of age groups.
    FreeAgeEntries(e.secondAgeEntries, e.ageCount);
  }
  s.table[sex].clear();
  s.hasTable[sex] = false;
}

void Log(const char* function, const char* called, long code, const char* comment) {
  KAEutils_LogFileErrorMessage(function, called, code, comment);
}

// The position reported here is also the index into the second survey's array.
const tAgeDistribution* FindAge(const tMeasureDistribution& e, int ageKey, int* position) {
  if (e.ageEntries == nullptr) return nullptr;
  for (int i = 0; i < e.ageCount; ++i) {
    if (e.ageEntries[i].ageKey == ageKey) {
      if (position) *position = i;
      return &e.ageEntries[i];
    }
  }
  return nullptr;
}

// Points into the table's vector, so the result is invalid once FreeTable has run for that sex.
tMeasureDistribution* FindMeasure(int sex, int number) {
  State& s = S();
  for (tMeasureDistribution& e : s.table[sex])
    if (e.number == number) return &e;
  return nullptr;
}

}  // namespace

extern "C" {

int Read_Mass_Nr_Name(void) {
  State& s = S();
  // Cleared before anything is read, so after a failure the list is empty rather than stale.
  s.list.clear();
  std::string path;
  if (!kae::BuildName("%ANTHROKFG%", "MASSNR", path)) {
    Log("Read_Mass_Nr_Name", "KAEutils_BuildFileName", 8, "MASSNR");
    return 8;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Log("Read_Mass_Nr_Name", "_fopen_", 3, path.c_str());
    return 3;
  }
  std::string line;
  int count = 0;
  int result = 0;
  if (kae::NextLine(file, line) != 0 || !kae::ToInt(line, count) || count <= 0 ||
      count > kMaxMeasures) {
    Log("Read_Mass_Nr_Name", "KAEutils_GetFileString", 8, "count of measures");
    result = 8;
  }
  std::vector<MeasureName> list;
  for (int i = 0; result == 0 && i < count; ++i) {
    if (kae::NextLine(file, line) != 0) {
      Log("Read_Mass_Nr_Name", "KAEutils_GetFileString", 8, "measure line missing");
      result = 8;
      break;
    }
    // "%d %s": the number, then the name as one word.
    const size_t blank = line.find_first_of(" \t");
    // Without a blank, find_first_of yields npos and the whole line is taken as the number; the
    // empty name is then rejected below. A line "12 Height extra" gives 12 and Height.
    std::string number = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank);
    // The file is opened in binary mode, so a carriage return may end the line; treating it as a
    // blank keeps it out of the name.
    const size_t first = rest.find_first_not_of(" \t\r");
    std::string name;
    if (first != std::string::npos) {
      const size_t end = rest.find_first_of(" \t\r", first);
      name = rest.substr(first, end == std::string::npos ? std::string::npos : end - first);
    }
    MeasureName entry{};
    // At most 79 characters, so that a name and its terminator fit the 80 characters compared in
    // Mass_Name_To_Nr.
    if (!kae::ToInt(number, entry.number) || name.empty() || name.size() > 79) {
      Log("Read_Mass_Nr_Name", "sscanf", 8, line.c_str());
      result = 8;
      break;
    }
    entry.name = name;
    list.push_back(entry);
  }
  std::fclose(file);
  // The list is published only when the announced number of lines was read without error.
  if (result == 0) s.list = std::move(list);
  return result;
}

// Stored names are at most 79 characters long, so comparing 80 includes the terminator and only
// exact, case-sensitive matches count. With duplicates the first one wins.
int Mass_Name_To_Nr(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  for (const MeasureName& m : S().list)
    if (std::strncmp(m.name.c_str(), name, 80) == 0) return m.number;
  return -1;
}

int Mass_Count(void) { return static_cast<int>(S().list.size()); }
// The text belongs to the list and becomes invalid when the list is read again or freed.
const char* Mass_Name(int index) {
  const State& s = S();
  return index >= 0 && index < static_cast<int>(s.list.size()) ? s.list[index].name.c_str()
                                                               : nullptr;
}
int Mass_Number(int index) {
  const State& s = S();
  return index >= 0 && index < static_cast<int>(s.list.size()) ? s.list[index].number : -1;
}

// Gives direct access to the internal rows. The pointer stays owned here and ends with the next
// first-survey load or Free_Full_Mass_Info.
tMeasureDistribution* Mass_Info_Table(int sex, int* count) {
  State& s = S();
  if ((sex != 0 && sex != 1) || !s.hasTable[sex]) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = static_cast<int>(s.table[sex].size());
  return s.table[sex].data();
}

// Expects a header with the age keys, then type, parameter count and block count, then one block
// per measure. Returns 1 for bad arguments or an unopened file, -3 for invalid content and 5 for
// lack of memory. Blocks stored before an error stay in the table.
int vffread_full_info(int type, int coded, const char* path, int n, tMeasureDistribution* table) {
  if (path == nullptr || (n > 0 && table == nullptr)) return 1;
  kae::TextCursor in;
  if (!in.Open(path)) return 1;
  int k = 0;
  in.SkipComments();
  if (!in.Int(k) || k <= 0 || k > kMaxAgeGroups) return -3;
  std::vector<int> keys(k);
  for (int& key : keys)
    if (!in.Int(key)) return -3;
  in.SkipLine();
  int distributionType = 0, p = 0, m = 0;
  in.SkipComments();
  if (!in.Int(distributionType) || !in.Int(p) || !in.Int(m)) return -3;
  // At least two parameters are required because the first two are later read as mean and standard
  // deviation.
  if (p < 2 || p > kMaxParameters || m < 0) return -3;
  std::vector<double> values(static_cast<size_t>(k) * p);
  for (int block = 0; block < m; ++block) {
    in.SkipLine();
    in.SkipComments();
    int number = 0;
    if (!in.Int(number)) return -3;
    for (double& v : values) {
      if (!in.Double(v)) return -3;
      // Decoding comes before the finiteness test so that the decoded number is the one checked.
      if (coded) v = invcodtrans(v);
      if (!std::isfinite(v)) return -3;
    }
    tMeasureDistribution* entry = nullptr;
    for (int i = 0; i < n; ++i)
      if (table[i].number == number) entry = &table[i];
    // A measure not in the table is skipped only after its values were read, which leaves the
    // cursor at the next block.
    if (entry == nullptr) continue;
    // The second survey is later indexed by a position found in the first, so the first must exist
    // and have the same number of age groups.
    if (type == 2 && (entry->ageEntries == nullptr || entry->ageCount != k)) return -3;
    auto* entries = static_cast<tAgeDistribution*>(std::calloc(k, sizeof(tAgeDistribution)));
    if (entries == nullptr) return 5;
    for (int a = 0; a < k; ++a) {
      entries[a].ageKey = keys[a];
      entries[a].distributionType = distributionType;
      entries[a].parameterCount = p;
      entries[a].parameters = static_cast<double*>(std::calloc(p, sizeof(double)));
      if (entries[a].parameters == nullptr) {
        // calloc left the later parameter pointers null, so releasing the whole array at this
        // point works.
        FreeAgeEntries(entries, k);
        return 5;
      }
      // Values lie one age group after another. With three groups of two parameters, group 1
      // starts at index 2 and takes elements 2 and 3.
      std::memcpy(entries[a].parameters, &values[static_cast<size_t>(a) * p], p * sizeof(double));
    }
    if (type == 2) {
      FreeAgeEntries(entry->secondAgeEntries, entry->ageCount);
      entry->secondAgeEntries = entries;
    } else {
      // Replacing the first survey also drops the second one. Both must be released with the old
      // ageCount, before it is overwritten below.
      FreeAgeEntries(entry->secondAgeEntries, entry->ageCount);
      FreeAgeEntries(entry->ageEntries, entry->ageCount);
      entry->ageEntries = entries;
      entry->ageCount = k;
    }
  }
  return 0;
}

int Read_Mass_Info(int type, int year, const char* men_file, const char* women_file) {
  State& s = S();
  if (men_file == nullptr || women_file == nullptr) {
    Log("Read_Mass_Info", nullptr, 1, "NULL pointer");
    return 1;
  }
  if (type == 1) {
    // The old tables go before the list is checked, so a load without a measure list leaves no
    // table behind.
    FreeTable(0);
    FreeTable(1);
    if (s.list.empty()) {
      Log("Read_Mass_Info", "full_mass_info_init", 1, "no measure list");
      return 1;
    }
    for (int sex = 0; sex < 2; ++sex) {
      for (const MeasureName& m : s.list) {
        tMeasureDistribution e{};
        // Rows come from the measure list, not from the file. A measure missing from the file
        // keeps a row without age entries, and Get_Mass_Info refuses it. A factor of 1.0 means no
        // growth.
        e.number = m.number;
        e.baseYear = year;
        e.growthType = 1;
        e.factor = 1.0;
        s.table[sex].push_back(e);
      }
      s.hasTable[sex] = true;
    }
  } else {
    if (!s.hasTable[0] || !s.hasTable[1]) {
      Log("Read_Mass_Info", "full_mass_info_init2", 1, "no first survey");
      return 1;
    }
    for (int sex = 0; sex < 2; ++sex) {
      for (tMeasureDistribution& e : s.table[sex]) {
        e.secondYear = year;
        e.growthType = 2;
        // Weight 0 stands for the first survey alone until KAE_CalculateAndSetAcceleration sets
        // another.
        e.weight = 0.0;
      }
    }
  }
  const char* files[2] = {men_file, women_file};
  for (int sex = 0; sex < 2; ++sex) {
    const int r = vffread_full_info(type == 2 ? 2 : 1, 1, files[sex],
                                    static_cast<int>(s.table[sex].size()), s.table[sex].data());
    if (r != 0) {
      // The detailed code goes to the log only; callers receive 1.
      Log("Read_Mass_Info", "vffread_full_info", r, files[sex]);
      return 1;
    }
  }
  return 0;
}

// Reads three sections in a row: measure classes, polynomial coefficients, and the assignment of
// age groups to coefficient sets. The codes -3, -4 and -5 tell which kind of content failed.
int mklfread_full_info(const char* path, int n, tMeasureDistribution* table,
                       tMeasureClassTable* classes) {
  if (path == nullptr || classes == nullptr || (n > 0 && table == nullptr)) return 1;
  kae::TextCursor in;
  if (!in.Open(path)) return 1;
  int c = 0;
  in.SkipComments();
  if (!in.Int(c) || c < 0) return -3;
  for (int i = 0; i < c; ++i) {
    in.SkipLine();
    in.SkipComments();
    int number = 0, measureClass = 0;
    if (!in.Int(number) || !in.Int(measureClass)) return -3;
    for (int e = 0; e < n; ++e)
      if (table[e].number == number) table[e].measureClass = measureClass;
  }
  in.SkipLine();
  in.SkipComments();
  int sets = 0;
  if (!in.Int(sets) || sets < 1) return -3;
  if (sets > 4) sets = 4;
  for (int set = 0; set < sets; ++set) {
    // The row is the measure class minus one, and the four columns are the coefficients of t to
    // the power 0 to 3.
    for (int row = 0; row < 3; ++row) {
      in.SkipLine();
      in.SkipComments();
      for (int t = 0; t < 4; ++t)
        if (!in.Double(classes->coefficients[set][row][t]) ||
            !std::isfinite(classes->coefficients[set][row][t]))
          return -4;
    }
  }
  // A single set applies to the four age groups, so no assignment section is read.
  if (sets == 1) {
    for (int& set : classes->ageGroupSet) set = 0;
    return 0;
  }
  in.SkipLine();
  in.SkipComments();
  int g = 0;
  if (!in.Int(g) || g < 0) return -5;
  for (int i = 0; i < g; ++i) {
    in.SkipLine();
    in.SkipComments();
    int key = 0, set = 0;
    if (!in.Int(key) || !in.Int(set)) return -5;
    // Keys outside the range are ignored, and an unknown set number falls back to set 0. Key 21043
    // lands at index 2.
    if (key >= kAgeAll && key <= kAgeOld)
      classes->ageGroupSet[key - kAgeAll] = (set >= 0 && set < sets) ? set : 0;
  }
  // The trailing entries follow the count, not the keys.
  for (int i = g; i < 4; ++i)
    if (i >= 0) classes->ageGroupSet[i] = 0;
  return 0;
}

// Classes are written into the table rows, so the tables must be loaded first. A new first survey
// creates rows with class 0, after which this has to be called again.
int Read_Mass_Class(const char* men_file, const char* women_file) {
  State& s = S();
  if (men_file == nullptr || women_file == nullptr) {
    Log("Read_Mass_Class", nullptr, 1, "NULL pointer");
    return 1;
  }
  const char* files[2] = {men_file, women_file};
  for (int sex = 0; sex < 2; ++sex) {
    s.classes[sex] = tMeasureClassTable{};
    const int r = mklfread_full_info(files[sex], static_cast<int>(s.table[sex].size()),
                                     s.table[sex].data(), &s.classes[sex]);
    if (r != 0) {
      Log("Read_Mass_Class", "mklfread_full_info", r, files[sex]);
      return 1;
    }
  }
  return 0;
}

double Perzentil_to_Wert(double percentile, const tMeasureInfo* info) {
  if (info == nullptr || info->parameterCount < 2 || info->parameters == nullptr) return 0.0;
  double x = 0.0;
  // Percentiles run from 0 to 100 but inverf takes a fraction, so 95 is passed as 0.95. A failure
  // gives 0.0, which callers cannot tell from a real zero.
  if (inverf(percentile / 100.0, info->parameters[0], info->parameters[1], &x) != 0) return 0.0;
  return x;
}

double Wert_to_Perzentil(double value, const tMeasureInfo* info) {
  if (info == nullptr || info->parameterCount < 2 || info->parameters == nullptr) return 0.0;
  double p = 100.0 * derfe(value, info->parameters[0], info->parameters[1]);
  // The negated comparison is also true for NaN, so an undefined result becomes 0 instead of
  // passing through.
  if (!(p >= 0.0)) p = 0.0;
  if (p > 100.0) p = 100.0;
  return p;
}

// Releases only the parameter array; the struct itself stays with the caller. Since the pointer is
// set to null, a repeated call changes nothing.
void Free_Mass_Info(tMeasureInfo* info) {
  if (info == nullptr) return;
  std::free(info->parameters);
  info->parameters = nullptr;
  info->parameterCount = 0;
}

int Copy_Mass_Info(tMeasureInfo* destination, const tMeasureInfo* source) {
  if (destination == nullptr || source == nullptr) return 8;
  if (destination == source) return 0;
  *destination = *source;
  // The struct assignment has copied the source's pointer. Clearing it first keeps the two from
  // sharing one array, even if the allocation fails. An array the destination held before is not
  // released here, so the caller must do that beforehand.
  destination->parameters = nullptr;
  if (source->parameterCount > 0 && source->parameters != nullptr) {
    destination->parameters =
        static_cast<double*>(std::calloc(source->parameterCount, sizeof(double)));
    if (destination->parameters == nullptr) {
      destination->parameterCount = 0;
      return 5;
    }
    std::memcpy(destination->parameters, source->parameters,
                source->parameterCount * sizeof(double));
  } else {
    destination->parameterCount = 0;
  }
  return 0;
}

// The caller supplies number, sex, ageKey and year. The parameters pointer must be null or
// heap-allocated, because it is freed before being replaced; the new array then belongs to the
// caller.
int Get_Mass_Info(tMeasureInfo* info, double low_percentile, double high_percentile) {
  State& s = S();
  if (s.list.empty() || info == nullptr || (info->sex != 0 && info->sex != 1)) return 1;
  if (!s.hasTable[info->sex]) {
    Log("Get_Mass_Info", nullptr, 1, "NULL-Pointer to struct");
    return 1;
  }
  const tMeasureDistribution* e = FindMeasure(info->sex, info->number);
  if (e == nullptr || e->ageEntries == nullptr || e->ageCount <= 0) return 1;
  int position = 0;
  const tAgeDistribution* age = FindAge(*e, info->ageKey, &position);
  if (age == nullptr || age->parameterCount < 2) return 1;
  // Runs only after the lookups have succeeded, so an unknown measure or age group leaves the
  // caller's earlier parameters untouched.
  Free_Mass_Info(info);
  info->distributionType = age->distributionType;
  info->parameters = static_cast<double*>(std::calloc(age->parameterCount, sizeof(double)));
  if (info->parameters == nullptr) {
    Log("Get_Mass_Info", nullptr, 1, "Out of memory");
    return 1;
  }
  info->parameterCount = age->parameterCount;
  const double mean0 = age->parameters[0];
  const double sd0 = age->parameters[1];
  double mean = 0.0, sd = 0.0;
  if (info->year == e->baseYear) {
    mean = mean0;
    sd = sd0;
  } else if (age->distributionType == 0 && e->growthType == 1) {
    // Mean and deviation are scaled alike, so their ratio is kept. A factor of 1.02 turns 1700 and
    // 60 into 1734 and 61.2.
    mean = e->factor * mean0;
    sd = e->factor * sd0;
  } else if (age->distributionType == 0 && e->growthType == 2 && e->secondAgeEntries != nullptr) {
    const tAgeDistribution& second = e->secondAgeEntries[position];
    const double w = e->weight;
    // Takes the second survey's numbers directly, which avoids rounding in the interpolation.
    if (w == 1.0) {
      mean = second.parameters[0];
      sd = second.parameters[1];
    } else {
      // Linear between the surveys: means of 1700 and 1720 with weight 0.5 give 1710. The weight
      // is not limited, so values below 0 or above 1 extrapolate.
      mean = mean0 + w * (second.parameters[0] - mean0);
      sd = sd0 + w * (second.parameters[1] - sd0);
    }
  }
  info->parameters[0] = mean;
  info->parameters[1] = sd;
  // The conversion reads the parameters from info, so both must be stored before this point.
  info->valueAtLow = Perzentil_to_Wert(low_percentile, info);
  info->valueAtHigh = Perzentil_to_Wert(high_percentile, info);
  return 0;
}

// Returns 0 when the age group exists and 1 otherwise. Measure number 0 is looked up on behalf of
// the whole table.
int Check_Age_Group(int sex, int ageKey) {
  State& s = S();
  if (s.list.empty() || (sex != 0 && sex != 1)) return 1;
  if (!s.hasTable[sex]) {
    Log("Check_Age_Group", nullptr, 1, "NULL-Pointer to struct");
    return 1;
  }
  const tMeasureDistribution* e = FindMeasure(sex, 0);
  return e != nullptr && FindAge(*e, ageKey, nullptr) != nullptr ? 0 : 1;
}

// Evaluates a cubic polynomial in the years since the first survey. Coefficients 0, 0.05, 0, 0 and
// 10 years give 0.5. A class or age key out of range gives 0.0, which as a weight means the first
// survey unchanged.
double GetDifferFactor(int measureClass, int ageKey, int years, const tMeasureClassTable* classes) {
  if (classes == nullptr || measureClass < 1 || measureClass > 3 || ageKey < kAgeAll ||
      ageKey > kAgeOld)
    return 0.0;
  const int set = classes->ageGroupSet[ageKey - kAgeAll];
  if (set < 0 || set > 3) return 0.0;
  const double* a = classes->coefficients[set][measureClass - 1];
  const double t = years;
  return a[0] + a[1] * t + a[2] * t * t + a[3] * t * t * t;
}

// Writes the growth settings into the shared rows of both sexes, so they affect later
// Get_Mass_Info calls until they are set again. The weight may depend on the age group passed
// here, so a query for another group needs a new call first.
int KAE_CalculateAndSetAcceleration(int year, int ageKey, double low_percentile,
                                    double high_percentile, const tAccelerationInfo* info) {
  State& s = S();
  if (s.list.empty()) {
    Log("KAE_CalculateAndSetAcceleration", nullptr, 1, "Number of body measures is 0");
    return 1;
  }
  if (!s.hasTable[0] || s.table[0].empty()) {
    Log("KAE_CalculateAndSetAcceleration", nullptr, 1, "NULL-Pointer to struct");
    return 1;
  }
  if (info == nullptr) {
    Log("KAE_CalculateAndSetAcceleration", nullptr, 1, "NULL-Pointer to acceleration");
    return 1;
  }
  const int baseYear = s.table[0][0].baseYear;
  if (info->type == 1) {
    double factor[2] = {1.0, 1.0};
    if (year != baseYear) {
      const double t = year - baseYear;
      const double rate[2] = {info->rateMen, info->rateWomen};
      for (int sex = 0; sex < 2; ++sex) {
        tMeasureInfo request{};
        request.number = 0;
        request.sex = sex;
        request.ageKey = ageKey;
        // Asking for the base year returns the unscaled mean, so a factor left from an earlier
        // call does not enter the new one.
        request.year = baseYear;
        if (Get_Mass_Info(&request, low_percentile, high_percentile) != 0) {
          Free_Mass_Info(&request);
          return 1;
        }
        const double m = request.parameters[0];
        Free_Mass_Info(&request);
        if (m == 0.0) return 1;
        // The yearly rate refers to measure 0, and its relative change is applied to the other
        // measures too. A mean of 1500, 10 years and a rate of 1.5 give 1515 / 1500 = 1.01.
        factor[sex] = (m + t * rate[sex]) / m;
      }
    }
    // Stored only after both factors are known, so a failed lookup leaves the rows as they were.
    for (int sex = 0; sex < 2; ++sex) {
      for (tMeasureDistribution& e : s.table[sex]) {
        e.growthType = 1;
        e.factor = factor[sex];
      }
    }
    return 0;
  }
  if (info->type == 2) {
    for (int sex = 0; sex < 2; ++sex) {
      for (tMeasureDistribution& e : s.table[sex]) {
        e.growthType = 2;
        // The two survey years get exact weights of 0 and 1. Only other years use the class
        // polynomial, which need not pass through those points.
        if (year == baseYear)
          e.weight = 0.0;
        else if (year == e.secondYear)
          e.weight = 1.0;
        else
          e.weight = GetDifferFactor(e.measureClass, ageKey, year - baseYear, &s.classes[sex]);
      }
    }
    return 0;
  }
  Log("KAE_CalculateAndSetAcceleration", nullptr, 1, "invalid accelerationtype");
  return 1;
}

// Invalidates pointers obtained from Mass_Info_Table and Mass_Name. Results of Get_Mass_Info own
// their arrays and stay usable. The class tables are kept.
void Free_Full_Mass_Info(void) {
  FreeTable(0);
  FreeTable(1);
  S().list.clear();
}

}  // extern "C"
