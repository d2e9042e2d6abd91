// Arbitrary bytes as one typology data file, read and used: the first byte
// chooses the file, the rest is its content.
//   0: the nations file (every nation and age group is then selected)
//   1: the measure table of a fixed nation (then every way of asking for
//      measures: type codes, child ages, 0 to 3 free leading measures)
//   2: the coefficient file of individual acceleration
//   3: a body-dimension set (.anthro) of the fixed nation, restored into
//      body dimensions that are then saved
//   4: the index of the body-dimension sets (.anthromaster): every listed
//      set is restored
//   5: the geometry scaling table "GeometryScalingTable.xml", asked for
//      several lengths
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "fuzz/save_fuzz_support.h"

namespace {

using NSKorvel::MeasureMap;
using NSKorvel::Typology;
using LM = Typology::LeadingMeasure;

// Set once by LLVMFuzzerInitialize and then only read; the file names below are all built on it.
std::string g_dir;
const char* const kCoefficients =
    "<KORVELModelNode><VersionInfoNode VERSION='0'/><BC><MG><MCoeff A0='0.5' A1='0.01'/>"
    "<MMeasure Name='KPH'/><MMeasure Name='STL'/><MMeasure Name='TU'/></MG></BC>"
    "</KORVELModelNode>";

// Overwrites a file below the typology folder. The stream is a temporary, so the file is closed
// when the statement ends and a reader called next sees the whole content. It creates no folders:
// the target folder has to exist already.
void Write(const std::string& relative, const std::string& content) {
  std::ofstream(g_dir + "/anthro/typology/" + relative, std::ios::binary) << content;
}

std::string Model(const std::string& top) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + top +
         "</KORVELModelNode>";
}

// The numbers pass through std::to_string, which gives six decimals, so 1560 is written as
// 1560.000000 in the C locale.
std::string Row(const std::string& code, double kph, double tu, double stl) {
  return "<MType Code='" + code + "'><MMeasure Name='KPH' Value='" + std::to_string(kph) +
         "'/><MMeasure Name='TU' Value='" + std::to_string(tu) + "'/><MMeasure Name='STL' Value='" +
         std::to_string(stl) + "'/></MType>";
}

// A regular table of 45 rows (the content of the fixed files).
std::string Table(double scale) {
  std::string rows;
  // 5 * 3 * 3 gives the 45 rows. With scale 1, k = 3, t = 2, s = 2 gives KPH 1680, TU 930 and STL
  // 915; with scale 1.05 the same row has 1764, 976.5 and 960.75.
  for (int k = 1; k <= 5; ++k)
    for (int t = 1; t <= 3; ++t)
      for (int s = 1; s <= 3; ++s)
        rows += Row(Typology::makeClassKey(k, t, s), scale * (1500 + 60 * k),
                    scale * (800 + 50 * t + 10 * k), scale * (850 + 25 * s + 5 * k));
  return Model("<BT>" + rows + "</BT>");
}

// Kernel exceptions count as a proper refusal of the input; any other exception passes through and
// ends the run. A throw skips the rest of f, so calls that must run independently of each other
// need a Try each.
template <class F>
void Try(F f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException&) {
  }
}

void AskEverything(const Typology& t) {
  Typology::TypologyInfo info;
  Try([&] { t.getBodyMeasures("322", 2012, info); });
  Try([&] { t.getBodyMeasures(30, 2012, info); });
  // Values inside the ranges of the regular table at scale 1: KPH 1560 to 1800, TU 860 to 1000,
  // STL 880 to 950.
  const double kph = 1700.0, tu = 930.0, stl = 921.0;
  // The bits of free choose, for each of the three measures, between a value (bit set) and a class
  // number with -1.0 (bit clear). For example, free = 5 passes 1700 for measure 0, class 2 for
  // measure 1 and 921 for measure 2.
  for (int free = 0; free < 8; ++free)
    Try([&] {
      t.getBodyMeasures(free & 1 ? LM(0, kph) : LM(0, 3, -1.0),
                        free & 2 ? LM(1, tu) : LM(1, 2, -1.0),
                        free & 4 ? LM(2, stl) : LM(2, 1, -1.0), 2015, info);
    });
  // Both calls share one Try because the check works on the map that the first call delivers.
  Try([&] {
    MeasureMap m = t.getMeasuresOfType("322", 2012);
    t.checkSTL2KPH(m, false);
  });
}

const char* const kBodyDimensions =
    "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' "
    "PATCHLVL='0'/><BBodyDimensions><BDOFBackup-double->"
    "<MDOFInfo Name='LThigh-sz' Value='1.25'/><MAttrList/></BDOFBackup-double->"
    "</BBodyDimensions></KORVELModelNode>";
// Lists one type whose set file is written below and one, 'missing', for which no file is written,
// so a listed set without a file is tried too.
const char* const kAnthroMaster =
    "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/><BIndex><MAnthro "
    "Type='set'/>"
    "<MAnthro Type='missing'/></BIndex></KORVELModelNode>";
const char* const kScaling =
    "<KORVELModelNode><VersionInfoNode VERSION='0'/><BTable>"
    "<MGeometryScalingEntry Bodypartlength='100' Fy='1' Fz='1'/></BTable></KORVELModelNode>";

// The types the index of the fixed nation's body-dimension sets lists.
std::vector<std::string> AnthroTypes() {
  // Declared outside the Try, so the types read before a broken node are still returned; an index
  // that cannot be read gives an empty list.
  std::vector<std::string> types;
  Try([&] {
    NSModelFoundation::ModelFile file(g_dir + "/anthro/typology/Land/Manall.anthromaster");
    for (const NSModelFoundation::IModelNode& node : file.getTopNode().getMemberNodes("Anthro"))
      types.push_back(node.getStringAttribute("Type"));
  });
  return types;
}

// Every body-dimension set the index lists, restored and saved.
void RestoreAnthroSets() {
  Try([&] {
    Typology t("Man");
    t.setNationAndAgeGroup("Land", "all", 1);
    // The inner Try keeps one refused set from stopping those after it, and each set gets fresh
    // body dimensions, so nothing carries over from the set before.
    for (const std::string& type : AnthroTypes())
      Try([&] {
        NSModelFoundation::BodyDimensions dimensions;
        t.restoreFromAnthroFile(type, dimensions);
        fuzz_floor::Reached();
        fuzz_support::SaveToDocument(dimensions);
      });
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The private directory, removed when the run ends.
  g_dir = fuzz_support::TempDir("typology-fuzz");
  setenv("TEMP", g_dir.c_str(), 1);
  std::ofstream(g_dir + "/LogLevels") << "Errors NO\n";
  std::ofstream(g_dir + "/DefaultLogLevels") << "Errors NO\n";
  // ANTHROPOMETRY names the folder whose typology subfolder Write fills; the two paths must stay
  // in step.
  std::ofstream(g_dir + "/korvelng.ini")
      << "ERR_MSG \"" << g_dir << "\"\nMODEL_DEFINITION \"" << g_dir << "\"\nANTHROPOMETRY \""
      << g_dir << "/anthro\"\n";
  setenv("KORVELNG_INI_FILE", (g_dir + "/korvelng.ini").c_str(), 1);
  // Has to come before the first Write, which cannot create the Land folder itself.
  std::filesystem::create_directories(g_dir + "/anthro/typology/Land");
  Write("Man.acceleration",
        Model("<BS><MM Name='KPH' Acceleration='yes'/><MM Name='TU' Acceleration='no'/>"
              "<MM Name='STL' Acceleration='yes'/></BS>"));
  // Two entries share the name Land and differ in their acceleration type. The second names
  // coeff.xml, the file that selector 2 replaces with the input.
  Write("Man.nations",
        Model("<BN><MN Name='Land' StartYear='2000' EndYear='2020' RefYear='2010' "
              "LowerFactor='0.4' UpperFactor='0.6' AccelerationType='Generic'>"
              "<MAcceleration Measure='KPH' Value='1.5'/><MAgeGroup Name='all'/></MN>"
              "<MN Name='Land' StartYear='2000' EndYear='2020' RefYear='2010' "
              "LowerFactor='0.4' UpperFactor='0.6' AccelerationType='Indiv'>"
              "<MAcceleration CoeffFile='coeff.xml'/><MAgeGroup Name='all'/>"
              "<MAgeGroup Name='gen'/></MN></BN>"));
  Write("Land/ManallStart.typology", Table(1.0));
  Write("Land/ManallEnd.typology", Table(1.05));
  Write("Land/coeff.xml", kCoefficients);
  Write("Land/Manall.anthromaster", kAnthroMaster);
  std::ofstream(g_dir + "/anthro/GeometryScalingTable.xml", std::ios::binary) << kScaling;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no file to choose, and size - 1 below would wrap around.
  if (g_dir.empty() || size == 0) return 0;
  // Built with an explicit length, so NUL bytes stay in the content; a one-byte input gives an
  // empty file.
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: {
      // Uses names of its own, so the fixed files for "Man" stay as they are and nothing has to be
      // put back.
      Write("Woman.nations", content);
      Write("Woman.acceleration", Model("<BS><MM Name='KPH' Acceleration='yes'/></BS>"));
      Try([&] {
        Typology t("Woman");
        fuzz_floor::Reached();
        for (const std::string& nation : t.getListOfNations())
          for (const std::string& group : t.getListOfAgeGroups(nation)) {
            // Each age group starts from a fresh copy of the loaded object. The questions are
            // asked even when the selection was refused, which also exercises an object left in
            // that state.
            Typology each(t);
            Try([&] { each.setNationAndAgeGroup(nation, group, 0); });
            AskEverything(each);
          }
      });
      break;
    }
    case 1: {
      Write("Land/ManallStart.typology", content);
      Try([&] {
        Typology t("Man");
        t.setNationAndAgeGroup("Land", "all", 0);
        fuzz_floor::Reached();
        AskEverything(t);
      });
      // Puts the regular table back, because later inputs in the same process read this file;
      // otherwise a result would depend on the inputs before it and could not be repeated from one
      // input alone.
      Write("Land/ManallStart.typology", Table(1.0));
      break;
    }
    case 3:
      // Relies on the regular index, which lists 'set'. The file may stay behind, since selector 4
      // writes its own content over it before reading.
      Write("Land/Manall-set.anthro", content);
      RestoreAnthroSets();
      break;
    case 4:
      Write("Land/Manall.anthromaster", content);
      // Gives the type 'set' a regular file, so an index from the input that lists it has
      // something to restore.
      Write("Land/Manall-set.anthro", kBodyDimensions);
      RestoreAnthroSets();
      Write("Land/Manall.anthromaster", kAnthroMaster);
      break;
    case 5: {
      std::ofstream(g_dir + "/anthro/GeometryScalingTable.xml", std::ios::binary) << content;
      using NSKorvel::KorvelBodyMeasureAdmin;
      Try([&] {
        KorvelBodyMeasureAdmin::getGeometryScalingTable();
        fuzz_floor::Reached();
        // Negative, zero, ordinary and huge lengths. They share one Try, so the first refused
        // length ends the loop.
        for (double length : {-1e300, 0.0, 150.0, 1e300})
          KorvelBodyMeasureAdmin::getGeometryScalingForLength(length);
      });
      break;
    }
    // Reached by selector 2 only, as the remainder is 0 to 5 and the other five values have their
    // own case.
    default: {
      Write("Land/coeff.xml", content);
      Try([&] {
        Typology t("Man");
        t.setNationAndAgeGroup("Land", "all", 0);
        fuzz_floor::Reached();
        AskEverything(t);
      });
      Write("Land/coeff.xml", kCoefficients);
      break;
    }
  }
  return 0;
}
