// The body measure adjustment on the fixture manikin with the fixture skin:
// two distance measures (KPH left ankle–head, LTH right hip–knee) and one slice
// circumference (TU), each adjusted by its rule, then a chain smoothing.
// Every run starts from the base dimensions (adjustManikin resets to them).
// Counters: measure evaluations per adjustment (the distance measures count
// theirs; the circumference is evaluated as often per pass).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/xml_document.h"

namespace {

using namespace NSModelFoundation;
using NSKorvel::KorvelBodyMeasureAdmin;

const RegisterStorable kRegisterDistance("DistanceBodyMeasure",
                                         &korvel_test::DistanceBodyMeasure::create,
                                         typeid(korvel_test::DistanceBodyMeasure));

std::string Model(const std::string& body) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + body +
         "</KORVELModelNode>";
}

std::string Distance(const std::string& name, const std::string& a, const std::string& b) {
  return "<MDistanceBodyMeasure Point1='" + a + "' Point2='" + b +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MDistanceBodyMeasure>";
}

struct Setup {
  Setup() {
    char temp[] = "/tmp/korvel-bench-XXXXXX";
    if (!mkdtemp(temp)) abort();
    dir = temp;
    write("korvelng.ini", "RUNTIME \"" KORVEL_SOURCE_DIR
                          "/runtime\"\nERR_MSG \"$RUNTIME/msg\"\n"
                          "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                          "ANTHROPOMETRY \"" +
                              dir + "\"\n");
    write("LogLevels", "Errors NO\n");
    setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
    setenv("TEMP", temp, 1);
    manikin = std::make_unique<BasicManikin>("Bench", "Body", manikin_testing::MakeSkeleton());
    manikin->getAttrList().addAttribute(new StringAttr(kAttrGender, "Man"), true);
    {
      korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml());
      SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
      SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
    }
    ModelFile(dir + "/standing").save(Posture(*manikin, false), ModelFile::Plain);
    ModelFile(dir + "/standing.posture").save(Posture(*manikin, false), ModelFile::Plain);
    ModelFile(dir + "/Man.basedims").save(BodyDimensions(*manikin, false), ModelFile::Plain);
    write("postures.master", "standing\n");
    write("Man.bmrules",
          Model("<BBodyMeasureAdmin>" + Distance("KPH", "LAnkle", "Head") +
                Distance("LTH", "HipR", "KneeR") +
                "<MCircumferenceBodyMeasure Slice='Trunk_2' ProjectionPlane='none' "
                "CorrectionFactor='1'><BBodyMeasureAdmin::BodyMeasure Name='TU' "
                "Posture='standing'/></MCircumferenceBodyMeasure></BBodyMeasureAdmin>"));
    write("Man.bodydimrules",
          Model("<BRules Name='Man.basedims'><MAdjustMeasure Priority='1' Name='LTH'/>"
                "<MAdjustMeasure Priority='2' Name='KPH'/><MAdjustMeasure Priority='3' "
                "Name='TU'/></BRules>"));
    write("Man.smoothingrules",
          Model("<BRules><MChainSliceSmoothing Priority='1' Slice='Trunk_2' DirectionToEnd='no'>"
                "<MSliceSmoothingDirection Direction='-posY'/></MChainSliceSmoothing></BRules>"));
    admin = std::make_unique<KorvelBodyMeasureAdmin>(*manikin);
    wanted = {{"LTH", admin->getBodyMeasureValue("LTH", true) * 1.1},
              {"KPH", admin->getBodyMeasureValue("KPH", true) * 1.04},
              {"TU", admin->getBodyMeasureValue("TU", true) * 1.05}};
  }
  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir + "/" + name, std::ios::binary) << content;
  }
  std::string dir;
  std::unique_ptr<BasicManikin> manikin;
  std::unique_ptr<KorvelBodyMeasureAdmin> admin;
  KorvelBodyMeasureAdmin::MeasureMap wanted;
};

void BM_AdjustManikin(benchmark::State& state) {
  Setup setup;
  setup.admin->adjustManikin(setup.wanted);  // fills the influence caches
  long evaluations = 0, runs = 0;
  for (auto _ : state) {
    const int before = korvel_test::DistanceBodyMeasure::evaluations;
    setup.admin->adjustManikin(setup.wanted);
    // Two point lookups per value of a distance measure.
    evaluations += (korvel_test::DistanceBodyMeasure::evaluations - before) / 2;
    ++runs;
  }
  state.counters["distance evaluations per adjustment"] =
      static_cast<double>(evaluations) / static_cast<double>(runs);
}
BENCHMARK(BM_AdjustManikin)->Unit(benchmark::kMillisecond);

}  // namespace
