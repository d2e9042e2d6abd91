// The process-wide table of the nations with anthropometric data.  It ties
// together the flat interface's nation constant, an internal id and the
// name under which the typology data list the nation, and records per sex
// the nation's age groups (constant, name, display order) and the year range
// of its acceleration data.
//
// Built on first use from a fixed table and the typology data of "Man",
// "Woman" and "Child": only what both know survives.  Read-only afterwards;
// absence is reported by false, "", NATION_UNKNOWN or AGE_UNKNOWN.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_NATION_INFO_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_NATION_INFO_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/if_util.h"

namespace NSCommonCode {

class NationInfo {
 public:
  using TAgeGroup = NSKorvel::NSInterface::IfUtil::TAgeGroup;

  struct TAgeGroupWithOrder : TAgeGroup {
    int order = -1;
  };
  struct TAgeGroupList {
    tSex sex = GENDER_MAN;
    std::vector<TAgeGroupWithOrder> ageGroups;
  };
  struct TAccelerationRange {
    int startYear = 0;
    int endYear = 0;
    int refYear = 0;
  };
  struct TNationInfo {
    tNation nation = NATION_UNKNOWN;
    std::string enumName;
    std::string typologyName;
    int id = 0;
    std::map<tSex, TAgeGroupList> ageGroups;
    std::map<tSex, TAccelerationRange> accelerationRanges;
  };

  // The table, built on the first call.  Errors reading the typology data
  // pass through; the next call then tries again.
  static const NationInfo& instance();
  // Forgets the table; the next instance() builds it again (for programs
  // and tests that change the installation).
  static void reset();

  std::string mapNation(tNation nation) const;
  tNation mapNation(const std::string& typology_name) const;
  bool getIdForNation(tNation nation, int& id) const;
  bool getNationForId(int id, tNation& nation) const;
  bool getTypologyString(tNation nation, std::string& typology_name) const;
  std::vector<tNation> listNations() const;
  std::vector<std::string> listTypologyStrings() const;
  void getAllTypologyStrings(std::vector<tNation>& nations,
                             std::vector<std::string>& typology_names) const;
  // The eighteen nations of the fixed table with their constant names,
  // ordered by typology name, whatever the data hold.
  static void getAllEnumStrings(std::vector<tNation>& nations, std::vector<std::string>& names);
  bool getNationAgeGroupsFortNation(tNation nation, tSex sex,
                                    std::vector<TAgeGroup>& age_groups) const;
  bool getNationAgeGroups(const std::string& typology_name, tSex sex,
                          std::vector<TAgeGroup>& age_groups) const;
  std::string mapAgeGroup(tTypologyAgeGroup age_group, tNation nation, tSex sex) const;
  tTypologyAgeGroup mapAgeGroup(const std::string& age_group, tNation nation, tSex sex) const;
  bool getAccelerationRange(const std::string& typology_name, tSex sex, int& start_year,
                            int& end_year, int& ref_year) const;

 private:
  NationInfo() = default;
  void build();
  const TNationInfo* find(tNation nation) const;

  std::map<tNation, TNationInfo> nations_;
  std::map<std::string, tNation> byTypologyName_;

  static std::unique_ptr<NationInfo>& holder();
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_NATION_INFO_H
