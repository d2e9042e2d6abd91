// Arbitrary bytes as one of the anthropometry rule files on the fixture
// manikin with the fixture skin; the first byte chooses the file:
// 0 the measure definitions (".bmrules"), 1 the body-dimension rules
// (".bodydimrules"), 2 the smoothing rules (".smoothingrules"), each
// followed by an adjustment of two measures; 3 "ShoeSizeTable.xml", then
// every table listed; 4 "PercentileRange.def", then the range of every key;
// 5 "Genders.def", then the list of genders.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/percentile_range.h"
#include "ngkernel/common_code/anthropometry/shoe_size_tables.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/xml_document.h"

namespace {

using namespace NSModelFoundation;
using NSKorvel::KorvelBodyMeasureAdmin;

std::string g_dir;
BasicManikin* g_manikin = nullptr;

void Write(const std::string& name, const std::string& content) {
  std::ofstream(g_dir + "/" + name, std::ios::binary) << content;
}

std::string Model(const std::string& body) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + body +
         "</KORVELModelNode>";
}

const char* const kFiles[] = {"Man.bmrules",       "Man.bodydimrules",    "Man.smoothingrules",
                              "ShoeSizeTable.xml", "PercentileRange.def", "Genders.def"};
constexpr int kKinds = 6;

std::string ValidFile(int kind) {
  switch (kind) {
    case 0:
      return Model(
          "<BBodyMeasureAdmin><MLengthBodyMeasure P1='LAnkle' P2='Head' MeasureAxis='none' "
          "CorrectionAddend='0'><BBodyMeasureAdmin::BodyMeasure Name='KPH' Posture='standing'/>"
          "</MLengthBodyMeasure><MCircumferenceBodyMeasure Slice='Trunk_2' "
          "ProjectionPlane='xy' CorrectionFactor='1'><BBodyMeasureAdmin::BodyMeasure Name='TU' "
          "Posture='standing'/></MCircumferenceBodyMeasure></BBodyMeasureAdmin>");
    case 1:
      return Model(
          "<BRules Name='Man.basedims'><MAdjustMeasure Priority='1' Name='KPH'/>"
          "<MAdjustMeasure Priority='2' Name='TU'/></BRules>");
    case 2:
      return Model(
          "<BRules><MChainSliceSmoothing Priority='1' Slice='Trunk_2' DirectionToEnd='no'>"
          "<MSliceSmoothingDirection Direction='-posY'/></MChainSliceSmoothing></BRules>");
    case 3:
      return Model(
          "<BTables><MSizeTable name='EU'><MGenderRelatedTable gender='Man'>"
          "<MSizeMapping dimension='250' size='39'/></MGenderRelatedTable></MSizeTable>"
          "</BTables>");
    case 4:
      return Model(
          "<BTable><MPercentileRange PointName='Head' CoordType='-z' Variance='2'/>"
          "</BTable>");
    default:
      return "Man Woman\nChild\n";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The repository root from the build (a relative __FILE__ named no
  // installation), and a private directory removed at exit.
  const std::string root = fuzz_support::RepositoryRoot();
  g_dir = fuzz_support::TempDir("anthrorules-fuzz");
  Write("korvelng.ini", "RUNTIME \"" + root +
                            "/runtime\"\nERR_MSG \"$RUNTIME/msg\"\n"
                            "MODEL_DEFINITION \"" +
                            g_dir + "\"\nANTHROPOMETRY \"" + g_dir + "\"\n");
  Write("LogLevels", "Errors NO\n");
  setenv("KORVELNG_INI_FILE", (g_dir + "/korvelng.ini").c_str(), 1);
  setenv("TEMP", g_dir.c_str(), 1);
  g_manikin = new BasicManikin("Fuzz", "Body", manikin_testing::MakeSkeleton());
  g_manikin->getAttrList().addAttribute(new StringAttr(kAttrGender, "Man"), true);
  {
    korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml());
    SaveRestoreRegistry::CreationGuard scope(g_manikin, true);
    SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
  }
  ModelFile(g_dir + "/standing").save(Posture(*g_manikin, false), ModelFile::Plain);
  ModelFile(g_dir + "/standing.posture").save(Posture(*g_manikin, false), ModelFile::Plain);
  ModelFile(g_dir + "/Man.basedims").save(BodyDimensions(*g_manikin, false), ModelFile::Plain);
  Write("postures.master", "standing\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % kKinds;
  for (int k = 0; k < kKinds; ++k) Write(kFiles[k], ValidFile(k));
  Write(kFiles[kind], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
  NSKorvel::ShoeSizeTables::resetSizeTables();
  NSKorvel::PercentileRangeReset();
  const BodyDimensions start(*g_manikin, true);
  try {
    if (kind <= 2) {
      KorvelBodyMeasureAdmin admin(*g_manikin);
      const double kph = admin.getBodyMeasureValue("KPH", true);
      admin.adjustManikin({{"KPH", kph * 1.01}, {"TU", 100}});
      fuzz_floor::Reached();
    } else if (kind == 3) {
      NSKorvel::ShoeSizeTables tables;
      fuzz_floor::Reached();
      for (const std::string& name : tables.getShoeSizeTableNames()) {
        for (const char* gender : {"Man", "Woman", "Child"}) {
          try {
            tables.getAllShoeSizesForTable(gender, name);
          } catch (const BaseException&) {
          }
        }
      }
    } else if (kind == 5) {
      fuzz_floor::Reached();
      for (const std::string& gender : NSKorvel::KorvelManikin::getListOfGenders()) {
        if (gender.empty()) abort();
      }
    } else {
      fuzz_floor::Reached();
      for (const auto& entry : NSKorvel::PercentileRangeGetInfo(*g_manikin)) {
        double lo = 0, hi = 0;
        try {
          NSKorvel::PercentileRangeCalcCoordRange(*g_manikin, entry.first, 0.9, lo, hi);
        } catch (const BaseException&) {
        }
      }
    }
  } catch (const BaseException&) {
    // Rejected input.
  }
  return 0;
}
