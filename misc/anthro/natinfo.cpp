#include "misc/anthro/natinfo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"

namespace {

struct NationRow {
  int nation;
  const char* name;
  const char* directory;
  const char* key;
};

// One row per nation constant, 21401 onwards without gaps.
constexpr NationRow kNations[] = {
    {21401, "NATION_GERMANY", "typgerman", "TX_KV_Germany"},
    {21402, "NATION_JAPAN", "typjapan", "TX_KV_Japan"},
    {21403, "NATION_KOREA", "typkorea", "TX_KV_Korea"},
    {21404, "NATION_USA", "typusa", "TX_KV_Nordamerika"},
    {21405, "NATION_USA_TARVO", "typusq", "TX_KV_USA_Q"},
    {21406, "NATION_MEXICO", "typmex", "TX_KV_MexBras"},
    {21407, "NATION_SOUTH_AMERICA", "typsam", "TX_KV_SuedAmerika"},
    {21408, "NATION_FRANCE", "typfra", "TX_KV_Frankreich"},
    {21409, "NATION_CHINA", "typchina", "TX_KV_China"},
    {21410, "NATION_USA_NHANES_III", "typnhanes3", "TX_KV_USA_Nhanes_III"},
    {21411, "NATION_GERMANY_2004", "typgerman-2004", "TX_KV_Germany_2004"},
    {21412, "NATION_SWEDEN", "typsweden", "TX_KV_Sweden"},
    {21413, "NATION_INDIA", "typindia", "TX_KV_India"},
    {21414, "NATION_KOREA_2004", "typkorea-2004", "TX_KV_Korea_2004"},
    {21415, "NATION_EUROPA_CAESAR", "typeurcaesar", "TX_KV_Europa_Caesar"},
    {21416, "NATION_USA_CAESAR", "typuscaesar", "TX_KV_USA_Caesar"},
    {21417, "NATION_SIZE_GERMANY", "typsizegermany", "TX_KV_SizeGERMANY"},
    {21418, "NATION_TRUCKER_USA", "typustrucker", "TX_KV_USA_Trucker"},
};

const NationRow* FindNation(int nation) {
  for (const NationRow& row : kNations)
    if (row.nation == nation) return &row;
  return nullptr;
}

// Text keys of the age groups all, young, medium and old.
struct AgeKeys {
  const char* keys[4];
};

constexpr AgeKeys kAgeDefault = {{"TX_KV_AgeGroup_Total", "TX_KV_AgeGroup_Young",
                                  "TX_KV_AgeGroup_Middle", "TX_KV_AgeGroup_Old"}};
constexpr AgeKeys kAgeChinaMan = {{"TX_KV_AgeGroup_ChinaMan_Total", "TX_KV_AgeGroup_China_Young",
                                   "TX_KV_AgeGroup_China_Middle", "TX_KV_AgeGroup_ChinaMan_Old"}};
constexpr AgeKeys kAgeChinaWoman = {{"TX_KV_AgeGroup_ChinaWoman_Total",
                                     "TX_KV_AgeGroup_China_Young", "TX_KV_AgeGroup_China_Middle",
                                     "TX_KV_AgeGroup_ChinaWoman_Old"}};
constexpr AgeKeys kAgeSweden = {{"TX_KV_AgeGroup_Sweden_Total", "TX_KV_AgeGroup_Young",
                                 "TX_KV_AgeGroup_Middle", "TX_KV_AgeGroup_Sweden_Old"}};
constexpr AgeKeys kAgeSizeGermany = {
    {"TX_KV_AgeGroup_SizeGer_Total", "TX_KV_AgeGroup_SizeGer_Young",
     "TX_KV_AgeGroup_SizeGer_Middle", "TX_KV_AgeGroup_SizeGer_Old"}};
constexpr AgeKeys kAgeTruckerMan = {
    {"TX_KV_AgeGroup_UsTrck_Total", "TX_KV_AgeGroup_UsTrckMan_Young",
     "TX_KV_AgeGroup_UsTrckMan_Middle", "TX_KV_AgeGroup_UsTrckMan_Old"}};
constexpr AgeKeys kAgeTruckerWoman = {{"TX_KV_AgeGroup_UsTrck_Total", "", "", ""}};
constexpr AgeKeys kAgeNone = {{"", "", "", ""}};

const AgeKeys& AgeKeysFor(int nation, int gender) {
  switch (nation) {
    case NATION_CHINA:
      if (gender == GENDER_MAN) return kAgeChinaMan;
      if (gender == GENDER_WOMAN) return kAgeChinaWoman;
      return kAgeNone;
    case NATION_SWEDEN:
      return kAgeSweden;
    case NATION_SIZE_GERMANY:
      return kAgeSizeGermany;
    case NATION_TRUCKER_USA:
      if (gender == GENDER_MAN) return kAgeTruckerMan;
      if (gender == GENDER_WOMAN) return kAgeTruckerWoman;
      return kAgeNone;
    default:
      return kAgeDefault;
  }
}

// The records of the last NATINFO_GetAgeGroups call.
std::vector<tNatInfoAgeGroup>& AgeGroupList() {
  static std::vector<tNatInfoAgeGroup> list;
  return list;
}

// The kernel's typology list, copied once.
struct TypologyCopy {
  TypologyCopy() = default;
  TypologyCopy(const TypologyCopy&) = delete;
  TypologyCopy& operator=(const TypologyCopy&) = delete;
  ~TypologyCopy() {
    for (tNatInfoTypology& p : pairs) std::free(p.name);
  }
  bool fetched = false;
  std::vector<tNatInfoTypology> pairs;
};

TypologyCopy& Typologies() {
  static TypologyCopy copy;
  return copy;
}

}  // namespace

extern "C" int NATINFO_GetString(int nation, const char** key) {
  const NationRow* row = FindNation(nation);
  if (row == nullptr || key == nullptr) return 1;
  *key = row->key;
  return 0;
}

extern "C" int NATINFO_GetK38TypologyString(int nation, const char** directory) {
  const NationRow* row = FindNation(nation);
  if (row == nullptr || directory == nullptr) return 1;
  *directory = row->directory;
  return 0;
}

extern "C" int NATINFO_GetNationById(int nation_id, int* nation) {
  if (nation == nullptr) return 3;
  long found = 0;
  if (KVS_GetNationById(nation_id, &found) != KVSERR_OK) return 3;
  *nation = static_cast<int>(found);
  return 0;
}

extern "C" int NATINFO_GetAllTypologyStrings(int* count, const tNatInfoTypology** list) {
  if (count == nullptr || list == nullptr) return 1;
  TypologyCopy& copy = Typologies();
  if (!copy.fetched) {
    long n = 0;
    long* nations = nullptr;
    char** names = nullptr;
    if (KVS_GetAllNationTypologyStrings(&n, &nations, &names) != KVSERR_OK) return 1;
    std::vector<tNatInfoTypology> pairs;
    pairs.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (long i = 0; i < n; ++i) {
      const char* name = names[i] != nullptr ? names[i] : "";
      char* own = static_cast<char*>(std::malloc(std::strlen(name) + 1));
      if (own == nullptr) {
        for (tNatInfoTypology& p : pairs) std::free(p.name);
        return 1;
      }
      std::strcpy(own, name);
      pairs.push_back({static_cast<int>(nations[i]), own});
    }
    // Kept for the life of the process.
    copy.pairs = std::move(pairs);
    copy.fetched = true;
  }
  *count = static_cast<int>(copy.pairs.size());
  *list = copy.pairs.empty() ? nullptr : copy.pairs.data();
  return 0;
}

namespace {

// The dialog text key of an age group of a nation and gender; "" for none.
const char* AgeGroupKey(int nation, int gender, int age_group) {
  const AgeKeys& keys = AgeKeysFor(nation, gender);
  switch (age_group) {
    case AGE_ALL:
      return keys.keys[0];
    case AGE_YOUNG:
      return keys.keys[1];
    case AGE_MEDIUM:
      return keys.keys[2];
    case AGE_OLD:
      return keys.keys[3];
    default:
      return "";
  }
}

}  // namespace

extern "C" int NATINFO_GetAgeGroups(int nation, int gender, int* count,
                                    const tNatInfoAgeGroup** list) {
  if (count == nullptr || list == nullptr) return 1;
  // Only the sexes the kernel knows reach it.
  if (gender < GENDER_MAN || gender > GENDER_UNISEX) return 1;
  long n = 0;
  long* groups = nullptr;
  if (KVS_GetNationAgeGroups(nation, gender, &n, &groups) != KVSERR_OK) return 1;
  std::vector<tNatInfoAgeGroup> records;
  records.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (long i = 0; i < n; ++i) {
    const int age = static_cast<int>(groups[i]);
    records.push_back({age, AgeGroupKey(nation, gender, age)});
  }
  std::vector<tNatInfoAgeGroup>& kept = AgeGroupList();
  kept.swap(records);  // the previous call's records go with `records`
  *count = static_cast<int>(kept.size());
  *list = kept.empty() ? nullptr : kept.data();
  return 0;
}
