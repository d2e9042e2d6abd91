// The installation's default-name file (runtime/model_definition/) as the
// manikin base reads it: every generic name that the kernel and its callers
// look up by a fixed spelling has one readable English name.
#include <gtest/gtest.h>
#include "korvel_source_dir.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

const std::string kDefinitions = std::string(KORVEL_SOURCE_DIR) + "/runtime/model_definition/";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Names looked up by a fixed spelling: the joints and body points of the
// automatic-movement result files, the body-model name table, the hand
// compounds, the line of vision and the main centre of gravity.
const char* const kJoints =
    "GHZ GHUR GLK GHUL GLL GBL GBB GHB GHH GBRK GKH GSBR GSBL GSR GELR GHAR GD1R GZ1R GM1R GR1R "
    "GK1R GD2R GD3R GZ2R GZ3R GM2R GM3R GR2R GR3R GK2R GK3R GSL GELL GHAL GD1L GZ1L GM1L GR1L "
    "GK1L GD2L GD3L GZ2L GZ3L GM2L GM3L GR2L GR3L GK2L GK3L GAUM GKNR GSPR GFBR GKNL GSPL GFBL";
const char* const kPoints =
    "GHZ GHUR GLK GHUL PHPT GLL GBL GBB GHB PTN GHH GBRK GKH POBE GSBR GSBL GSR GELR GHAR GD1R "
    "GZ1R GM1R GR1R GK1R GD2R GD3R PDSR GZ2R GZ3R PZSR GM2R GM3R PMSR GR2R GR3R PRSR GK2R GK3R "
    "PKSR GSL GELL GHAL GD1L GZ1L GM1L GR1L GK1L GD2L GD3L PDSL GZ2L GZ3L PZSL GM2L GM3L PMSL "
    "GR2L GR3L PRSL GK2L GK3L PKSL PKSP GAUM GAUR GAUL PFIX GKNR GSPR GFBR PFSR GKNL GSPL GFBL "
    "PFSL";
const char* const kParts =
    "STE BEC ULW OLW UBW OBW UHW OHW BRK KO SEH SBR OAR UAR HAR SBL OAL UAL HAL OSR USR FUR FBR "
    "OSL USL FUL FBL DG1R DG2R DG3R ZG1R ZG2R ZG3R MG1R MG2R MG3R RG1R RG2R RG3R KG1R KG2R KG3R "
    "DG1L DG2L DG3L ZG1L ZG2L ZG3L MG1L MG2L MG3L RG1L RG2L RG3L KG1L KG2L KG3L";
const char* const kCompounds =
    "C_TORSO C_LLEG C_RLEG C_LHAND C_RHAND C_LTHUMB C_RTHUMB C_LINDEX C_RINDEX C_LMIDDLE "
    "C_RMIDDLE C_LRING C_RRING C_LLITTLE C_RLITTLE";

TEST(InstallationNamesTest, GendersAreManWomanChild) {
  std::ifstream file(kDefinitions + "Genders.def");
  ASSERT_TRUE(file) << kDefinitions;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Words(text), (std::vector<std::string>{"Man", "Woman", "Child"}));
}

TEST(InstallationNamesTest, EveryFixedNameHasOneReadableDefaultName) {
  korvel_test::KernelInstallation installation;
  auto manikin = manikin_testing::MakeManikin();
  manikin->loadNameMapping(kDefinitions + "DefaultNames.english", true);
  const auto& mapped = manikin->getMappedNames();

  std::multiset<std::string> generic;
  std::set<std::string> readable;
  for (const auto& entry : mapped) {
    generic.insert(entry.second);
    readable.insert(entry.first);
  }
  // Readable names are no generic names (a generic name listed below whose
  // readable name another entry reused would be missing from the map).
  for (const std::string& name : readable) {
    EXPECT_EQ(name.find('.'), std::string::npos) << name;
    EXPECT_EQ(generic.count("InnerModel." + name), 0u) << name;
  }
  auto expect_once = [&](const std::string& qualified) {
    EXPECT_EQ(generic.count(qualified), 1u) << qualified;
  };
  for (const char* list : {kJoints, kParts, kCompounds}) {
    for (const std::string& name : Words(list)) expect_once("InnerModel." + name);
  }
  for (const std::string& name : Words(kPoints)) {
    expect_once(name == "PHPT" ? "HPointContainer.PHPT" : "InnerModel." + name);
  }
  expect_once("COGContainer.STE-COG");
  EXPECT_EQ(Words(kJoints).size(), 56u);
  EXPECT_EQ(Words(kPoints).size(), 75u);
  EXPECT_EQ(Words(kParts).size(), 57u);
  // A readable name leads to its generic name.
  EXPECT_EQ(mapped.at("Right knee joint"), "InnerModel.GKNR");
  EXPECT_EQ(mapped.at("Body centre of gravity"), "COGContainer.STE-COG");
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
