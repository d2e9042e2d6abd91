// The body measure adjustment on the fixture manikin with the fixture skin:
// two distance measures (KPH left ankle–head, LTH right hip–knee) and one slice
// circumference (TU), each adjusted by its rule, then a chain smoothing.
// Every run starts from the base dimensions (adjustManikin resets to them).
// Counters: measure evaluations per adjustment (the distance measures count
// theirs; the circumference is evaluated as often per pass).
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ngkernel/common_code/anthropometry/body_measures.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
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

// Times repeated body measure adjustments and the building of a manikin by gender. Each setup
// struct puts an installation into its own temporary directory, points the kernel at it through
// the environment and only then lets a manikin be made. The two namespace-scope registrations tie
// the class names used in the measure files to factories. Both adjustment benchmarks adjust once
// before the timed loop, and they keep set-up evaluations out of the static counters' results by
// taking a difference or by clearing.
const RegisterStorable kRegisterDistance("DistanceBodyMeasure",
                                         &korvel_test::DistanceBodyMeasure::create,
                                         typeid(korvel_test::DistanceBodyMeasure));

// The body goes in unescaped, so callers must pass well-formed XML.
std::string Model(const std::string& body) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + body +
         "</KORVELModelNode>";
}

// The arguments land in single-quoted attributes, so an apostrophe in one would end it early.
// Distance("LTH", "HipR", "KneeR") gives Point1='HipR' Point2='KneeR' with Name='LTH'.
std::string Distance(const std::string& name, const std::string& a, const std::string& b) {
  return "<MDistanceBodyMeasure Point1='" + a + "' Point2='" + b +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MDistanceBodyMeasure>";
}

// The admin is built on a reference to the manikin, so it is declared after it and destroyed
// before it.
struct Setup {
  Setup() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char temp[] = "/tmp/korvel-bench-XXXXXX";
    if (!mkdtemp(temp)) abort();
    dir = temp;
    // ANTHROPOMETRY names the temporary directory itself, where all the rule, posture and
    // dimension files below are written.
    write("korvelng.ini", "RUNTIME \"" KORVEL_SOURCE_DIR
                          "/runtime\"\nERR_MSG \"$RUNTIME/msg\"\n"
                          "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                          "ANTHROPOMETRY \"" +
                              dir + "\"\n");
    write("LogLevels", "Errors NO\n");
    // Set before the manikin exists; the 1 overwrites a value inherited from the shell.
    setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
    setenv("TEMP", temp, 1);
    manikin = std::make_unique<BasicManikin>("Bench", "Body", manikin_testing::MakeSkeleton());
    // The gender value is also the stem of the Man.* files written below, so the two must change
    // together.
    manikin->getAttrList().addAttribute(new StringAttr(kAttrGender, "Man"), true);
    {
      // The inner block ends the guard, and after it the document whose root is read, before
      // anything is saved from the manikin.
      korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml());
      SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
      SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
    }
    // Posture and base dimensions are saved from the manikin as it stands. The name "standing"
    // recurs in postures.master and in the Posture attribute of the measures.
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
    // The names must match those in Man.bmrules and in the wanted map. The priorities put LTH
    // before KPH, unlike the order in the measure file.
    write("Man.bodydimrules",
          Model("<BRules Name='Man.basedims'><MAdjustMeasure Priority='1' Name='LTH'/>"
                "<MAdjustMeasure Priority='2' Name='KPH'/><MAdjustMeasure Priority='3' "
                "Name='TU'/></BRules>"));
    write("Man.smoothingrules",
          Model("<BRules><MChainSliceSmoothing Priority='1' Slice='Trunk_2' DirectionToEnd='no'>"
                "<MSliceSmoothingDirection Direction='-posY'/></MChainSliceSmoothing></BRules>"));
    // Made last, when all its input files are on disk. The targets are factors on the admin's own
    // values, so they follow the fixture: a base LTH of 400 would give a target of 440.
    admin = std::make_unique<KorvelBodyMeasureAdmin>(*manikin);
    wanted = {{"LTH", admin->getBodyMeasureValue("LTH", true) * 1.1},
              {"KPH", admin->getBodyMeasureValue("KPH", true) * 1.04},
              {"TU", admin->getBodyMeasureValue("TU", true) * 1.05}};
  }
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // method returns.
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
    // The counter is a running total shared by all distance measures, so only its growth counts:
    // 40 before and 100 after means 60 lookups, or 30 evaluations.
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

// ----------------------------------------------- the system manikin "Fixture"
// The fixture installation (testsupport/installation) with its length
// measures counted: the bench reads a copy of its anthropometry directory
// whose measure file names "CountedLengthBodyMeasure".

class CountedLengthBodyMeasure : public NSCommonCode::LengthBodyMeasure {
 public:
  using LengthBodyMeasure::LengthBodyMeasure;
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new CountedLengthBodyMeasure(node, prefix);
  }
  // The counts live in a static map outside the object, which lets this const method change them.
  // A name seen for the first time starts at zero.
  double getValue(bool restorePosture) const override {
    ++evaluations()[getName()];
    return LengthBodyMeasure::getValue(restorePosture);
  }
  // Copies keep the counting type, so evaluations made on a clone reach the same map.
  BodyMeasure* clone() const override { return new CountedLengthBodyMeasure(*this); }
  // Built on first use and shared by all instances; the reference lets a benchmark clear it.
  static std::map<std::string, long>& evaluations() {
    static std::map<std::string, long> counts;
    return counts;
  }
};
// This name must equal the one FixtureSetup writes into the measure file.
const RegisterStorable kRegisterCounted("CountedLengthBodyMeasure",
                                        &CountedLengthBodyMeasure::create,
                                        typeid(CountedLengthBodyMeasure));

// Declare it before any manikin that uses it, so that the manikin is destroyed while the directory
// still exists.
struct FixtureSetup {
  FixtureSetup() {
    namespace fs = std::filesystem;
    char temp[] = "/tmp/korvel-bench-XXXXXX";
    if (!mkdtemp(temp)) abort();
    dir = temp;
    const std::string fixture = KORVEL_SOURCE_DIR "/testsupport/installation";
    fs::copy(fixture + "/anthropometry", dir + "/anthropometry", fs::copy_options::recursive);
    std::ifstream in(fixture + "/anthropometry/Fixture.bmrules");
    std::ostringstream rules;
    rules << in.rdbuf();
    std::string text = rules.str();
    for (const std::string from : {"<MLengthBodyMeasure", "</MLengthBodyMeasure"}) {
      // "LengthBodyMeasure" has 17 characters, so cutting them leaves "<M" or "</M", and the
      // opening tag becomes "<MCountedLengthBodyMeasure".
      const std::string to = from.substr(0, from.size() - 17) + "CountedLengthBodyMeasure";
      // The search resumes behind the inserted text, so a replaced tag is not scanned again.
      for (std::size_t at = text.find(from); at != std::string::npos;
           at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
      }
    }
    std::ofstream(dir + "/anthropometry/Fixture.bmrules", std::ios::binary) << text;
    std::ifstream ini_in(fixture + "/korvelng.ini");
    std::ostringstream ini;
    ini << ini_in.rdbuf();
    std::ofstream(dir + "/korvelng.ini")
        << ini.str() << "ANTHROPOMETRY \"" << dir << "/anthropometry\"\n";
    std::ofstream(dir + "/LogLevels") << "Errors NO\n";
    setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
    setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
    setenv("TEMP", temp, 1);
    // These resets follow the environment changes, so that state left by an earlier benchmark in
    // this process does not hide the new paths.
    Log::reset();
    PathMap::reset();
    NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
  }
  ~FixtureSetup() {
    NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

// The manikin lives for one iteration, so its destruction is timed along with its construction.
void BM_KorvelManikinByGender(benchmark::State& state) {
  FixtureSetup setup;
  for (auto _ : state) {
    NSKorvel::KorvelManikin manikin("M", "Fixture");
    benchmark::DoNotOptimize(&manikin);
  }
}
BENCHMARK(BM_KorvelManikinByGender)->Unit(benchmark::kMillisecond);

// Every measure of the fixture's measure file wanted a little off its base
// value; the adjustment resets to the base dimensions each run.
void BM_AdjustFixtureManikin(benchmark::State& state) {
  FixtureSetup setup;
  NSKorvel::KorvelManikin manikin("M", "Fixture");
  KorvelBodyMeasureAdmin& admin = manikin.getBMAdmin();
  KorvelBodyMeasureAdmin::MeasureMap wanted;
  const double factors[] = {1.04, 0.97, 0.92, 1.15, 1.05};
  int k = 0;
  // Names and factors pair by position, so a new name needs a factor at the same place. STL takes
  // 0.97: a base of 500 becomes 485.
  for (const char* name : {"KPH", "STL", "LKNHS", "LFUL", "TU"}) {
    wanted[name] = admin.getBodyMeasureValue(name, true) * factors[k++];
  }
  admin.adjustManikin(wanted);  // fills the influence caches
  // Drops the counts from reading the base values and from the warm-up, leaving only the timed
  // adjustments.
  CountedLengthBodyMeasure::evaluations().clear();
  long runs = 0;
  for (auto _ : state) {
    admin.adjustManikin(wanted);
    ++runs;
  }
  long total = 0;
  // Only measures evaluated in the loop have an entry. Counts of 12 and 8 over 2 runs report 6 and
  // 4, and 10 for the total.
  for (const auto& entry : CountedLengthBodyMeasure::evaluations()) {
    total += entry.second;
    state.counters[entry.first + " evaluations per adjustment"] =
        static_cast<double>(entry.second) / static_cast<double>(runs);
  }
  state.counters["length evaluations per adjustment"] =
      static_cast<double>(total) / static_cast<double>(runs);
}
BENCHMARK(BM_AdjustFixtureManikin)->Unit(benchmark::kMillisecond);

}  // namespace
