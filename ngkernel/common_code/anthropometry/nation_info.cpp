#include "ngkernel/common_code/anthropometry/nation_info.h"

#include <algorithm>
#include <utility>

#include "ngkernel/common_code/anthropometry/typology.h"

namespace NSCommonCode {

namespace {

// The fixed table.  A nation row is followed by the age group rows of men
// and women: ALL (order 0), YOUNG (1), MEDIUM (2), OLD (3); an empty name
// ends a sex's list early ("18-70 only").
struct FixedNation {
  tNation nation;
  const char* enumName;
  int id;
  const char* typologyName;
  const char* men[4];
  const char* women[4];
};

#define STD4 \
  { "18-70", "18-29", "30-49", "50-70" }
#define ONLY(x) \
  { x, "", "", "" }
const FixedNation kFixedTable[] = {
    {NATION_GERMANY, "NATION_GERMANY", 1, "Germany", STD4, STD4},
    {NATION_JAPAN, "NATION_JAPAN", 2, "Japan", STD4, STD4},
    {NATION_KOREA, "NATION_KOREA", 3, "Corea", ONLY("18-70"), ONLY("18-70")},
    {NATION_USA, "NATION_USA", 4, "USA", ONLY("18-70"), ONLY("18-70")},
    {NATION_USA_WORKS, "NATION_USA_WORKS", 5, "USA_Works", STD4, STD4},
    {NATION_MEXICO, "NATION_MEXICO", 6, "Mexico", ONLY("18-70"), ONLY("18-70")},
    {NATION_SOUTH_AMERICA, "NATION_SOUTH_AMERICA", 7, "South_America", ONLY("18-70"),
     ONLY("18-70")},
    {NATION_FRANCE, "NATION_FRANCE", 8, "France", ONLY("18-70"), ONLY("18-70")},
    {NATION_CHINA,
     "NATION_CHINA",
     9,
     "China",
     {"18-60", "18-25", "26-35", "36-60"},
     {"18-55", "18-25", "26-35", "36-55"}},
    {NATION_USA_NHANES_III, "NATION_USA_NHANES_III", 10, "USA_Nhanes_III", STD4, STD4},
    {NATION_GERMANY_2004, "NATION_GERMANY_2004", 11, "Germany_2004", STD4, STD4},
    {NATION_SWEDEN,
     "NATION_SWEDEN",
     12,
     "Sweden",
     {"18-80", "18-29", "30-49", "50-80"},
     {"18-80", "18-29", "30-49", "50-80"}},
    {NATION_INDIA, "NATION_INDIA", 13, "India", ONLY("18-70"), ONLY("18-70")},
    {NATION_KOREA_2004, "NATION_KOREA_2004", 14, "Corea_2004", STD4, STD4},
    {NATION_EUROPA_CAESAR, "NATION_EUROPA_CAESAR", 15, "Europa_Caesar", STD4, STD4},
    {NATION_USA_CAESAR, "NATION_USA_CAESAR", 16, "USA_Caesar", STD4, STD4},
    {NATION_SIZE_GERMANY,
     "NATION_SIZE_GERMANY",
     17,
     "SizeGERMANY",
     {"18-70", "18-35", "36-55", "56-70"},
     {"18-70", "18-35", "36-55", "56-70"}},
    {NATION_TRUCKER_USA,
     "NATION_TRUCKER_USA",
     18,
     "USA_Trucker",
     {"18-65", "18-29", "30-44", "45-65"},
     ONLY("18-65")},
};
#undef STD4
#undef ONLY

const tTypologyAgeGroup kAgeConstants[4] = {AGE_ALL, AGE_YOUNG, AGE_MEDIUM, AGE_OLD};

}  // namespace

std::unique_ptr<NationInfo>& NationInfo::holder() {
  static std::unique_ptr<NationInfo> table;
  return table;
}

const NationInfo& NationInfo::instance() {
  std::unique_ptr<NationInfo>& table = holder();
  if (!table) {
    std::unique_ptr<NationInfo> built(new NationInfo);
    built->build();  // an exception leaves the table not created
    table = std::move(built);
  }
  return *table;
}

void NationInfo::reset() { holder().reset(); }

void NationInfo::build() {
  std::map<std::string, TNationInfo> from_data;
  const std::pair<const char*, tSex> genders[3] = {
      {"Man", GENDER_MAN}, {"Woman", GENDER_WOMAN}, {"Child", GENDER_CHILD}};
  for (const auto& [gender, sex] : genders) {
    NSKorvel::Typology typology(gender);
    for (const std::string& name : typology.getListOfNations()) {
      TNationInfo& entry = from_data[name];
      entry.nation = NATION_UNKNOWN;
      entry.typologyName = name;
      TAccelerationRange& range = entry.accelerationRanges[sex];
      range = TAccelerationRange();
      typology.getAccelerationRange(name, range.startYear, range.endYear, range.refYear);
      TAgeGroupList list;
      list.sex = sex;
      for (const std::string& group : typology.getListOfAgeGroups(name)) {
        TAgeGroupWithOrder age;
        age.ageGroup = AGE_UNKNOWN;
        age.name = group;
        age.order = -1;
        list.ageGroups.push_back(age);
      }
      entry.ageGroups[sex] = list;
    }
  }

  for (const FixedNation& row : kFixedTable) {
    auto found = from_data.find(row.typologyName);
    if (found == from_data.end()) continue;  // no data: the nation is absent
    TNationInfo entry = found->second;
    entry.nation = row.nation;
    entry.enumName = row.enumName;
    entry.id = row.id;
    entry.typologyName = row.typologyName;
    for (const auto& [sex, names] :
         {std::make_pair(GENDER_MAN, row.men), std::make_pair(GENDER_WOMAN, row.women)}) {
      auto list = entry.ageGroups.find(sex);
      if (list == entry.ageGroups.end()) continue;
      for (int order = 0; order < 4 && names[order][0] != '\0'; ++order) {
        for (TAgeGroupWithOrder& age : list->second.ageGroups) {
          if (age.name == names[order]) {
            age.ageGroup = kAgeConstants[order];
            age.order = order;
            break;
          }
        }
      }
    }
    nations_[row.nation] = entry;
  }

  for (const auto& [nation, entry] : nations_) byTypologyName_[entry.typologyName] = nation;

  for (auto& [nation, entry] : nations_) {
    for (auto& [sex, list] : entry.ageGroups) {
      auto& groups = list.ageGroups;
      groups.erase(
          std::remove_if(groups.begin(), groups.end(),
                         [](const TAgeGroupWithOrder& a) { return a.ageGroup == AGE_UNKNOWN; }),
          groups.end());
      std::stable_sort(groups.begin(), groups.end(),
                       [](const TAgeGroupWithOrder& a, const TAgeGroupWithOrder& b) {
                         return a.order < b.order;
                       });
    }
  }
}

const NationInfo::TNationInfo* NationInfo::find(tNation nation) const {
  auto it = nations_.find(nation);
  return it == nations_.end() ? nullptr : &it->second;
}

std::string NationInfo::mapNation(tNation nation) const {
  const TNationInfo* info = find(nation);
  return info ? info->typologyName : std::string();
}

tNation NationInfo::mapNation(const std::string& typology_name) const {
  auto it = byTypologyName_.find(typology_name);
  return it == byTypologyName_.end() ? NATION_UNKNOWN : it->second;
}

bool NationInfo::getIdForNation(tNation nation, int& id) const {
  const TNationInfo* info = find(nation);
  if (!info) return false;
  id = info->id;
  return true;
}

bool NationInfo::getNationForId(int id, tNation& nation) const {
  for (const auto& [constant, info] : nations_) {
    if (info.id == id) {
      nation = constant;
      return true;
    }
  }
  return false;
}

bool NationInfo::getTypologyString(tNation nation, std::string& typology_name) const {
  const TNationInfo* info = find(nation);
  if (!info) return false;
  typology_name = info->typologyName;
  return true;
}

std::vector<tNation> NationInfo::listNations() const {
  std::vector<tNation> result;
  for (const auto& entry : nations_) result.push_back(entry.first);
  return result;
}

std::vector<std::string> NationInfo::listTypologyStrings() const {
  std::vector<std::string> result;
  for (const auto& entry : nations_) result.push_back(entry.second.typologyName);
  return result;
}

void NationInfo::getAllTypologyStrings(std::vector<tNation>& nations,
                                       std::vector<std::string>& typology_names) const {
  nations.clear();
  typology_names.clear();
  for (const auto& [nation, info] : nations_) {
    nations.push_back(nation);
    typology_names.push_back(info.typologyName);
  }
}

void NationInfo::getAllEnumStrings(std::vector<tNation>& nations, std::vector<std::string>& names) {
  nations.clear();
  names.clear();
  std::map<std::string, const FixedNation*> by_name;
  for (const FixedNation& row : kFixedTable) by_name[row.typologyName] = &row;
  for (const auto& entry : by_name) {
    nations.push_back(entry.second->nation);
    names.push_back(entry.second->enumName);
  }
}

bool NationInfo::getNationAgeGroupsFortNation(tNation nation, tSex sex,
                                              std::vector<TAgeGroup>& age_groups) const {
  const TNationInfo* info = find(nation);
  if (!info) return false;
  auto list = info->ageGroups.find(sex);
  if (list == info->ageGroups.end()) return false;
  age_groups.clear();
  for (const TAgeGroupWithOrder& age : list->second.ageGroups)
    age_groups.push_back(static_cast<const TAgeGroup&>(age));
  return true;
}

bool NationInfo::getNationAgeGroups(const std::string& typology_name, tSex sex,
                                    std::vector<TAgeGroup>& age_groups) const {
  const tNation nation = mapNation(typology_name);
  if (nation == NATION_UNKNOWN) return false;
  return getNationAgeGroupsFortNation(nation, sex, age_groups);
}

std::string NationInfo::mapAgeGroup(tTypologyAgeGroup age_group, tNation nation, tSex sex) const {
  if (sex == GENDER_CHILD) return "0-12";
  const TNationInfo* info = find(nation);
  if (!info) return "";
  auto list = info->ageGroups.find(sex);
  if (list == info->ageGroups.end()) return "";
  for (const TAgeGroupWithOrder& age : list->second.ageGroups)
    if (age.ageGroup == age_group) return age.name;
  return "";
}

tTypologyAgeGroup NationInfo::mapAgeGroup(const std::string& age_group, tNation nation,
                                          tSex sex) const {
  if (sex == GENDER_CHILD) return AGE_CHILD;
  const TNationInfo* info = find(nation);
  if (!info) return AGE_UNKNOWN;
  auto list = info->ageGroups.find(sex);
  if (list == info->ageGroups.end()) return AGE_UNKNOWN;
  for (const TAgeGroupWithOrder& age : list->second.ageGroups)
    if (age.name == age_group) return age.ageGroup;
  return AGE_UNKNOWN;
}

bool NationInfo::getAccelerationRange(const std::string& typology_name, tSex sex, int& start_year,
                                      int& end_year, int& ref_year) const {
  const TNationInfo* info = find(mapNation(typology_name));
  if (!info) return false;
  auto range = info->accelerationRanges.find(sex);
  if (range == info->accelerationRanges.end()) return false;
  start_year = range->second.startYear;
  end_year = range->second.endYear;
  ref_year = range->second.refYear;
  return true;
}

}  // namespace NSCommonCode
