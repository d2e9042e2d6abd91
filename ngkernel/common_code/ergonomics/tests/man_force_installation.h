// Test helper: the standard bodies' installation (standard_body_
// installation.h) plus strength files for
// the Man's joints and a private copy of the numerical parameters.  The
// installation's own strength files cover hips, knees and ankles only; the
// values here are test values for every joint, chosen to be easy to
// follow, no published strength figures: every body
// joint bears constant limits, the right elbow and knee limits vary with
// their flexion angle, and the right elbow and knee have receding moments.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_TESTS_MAN_FORCE_INSTALLATION_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_TESTS_MAN_FORCE_INSTALLATION_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace ergonomics_testing {

class ManForceInstallation {
 public:
  // `shipped_mass`: the installation's mass definitions (slow, realistic
  // weight moments) instead of a stand-in box on the pelvis (registered test
  // volumes, testsupport/mass_test_doubles.h).
  explicit ManForceInstallation(bool shipped_mass = true)
      : shipped_mass_(shipped_mass), ini_("KORVELNG_INI_FILE", iniFile()) {
    NSModelFoundation::Log::reset();
    NSModelFoundation::PathMap::reset();
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  ~ManForceInstallation() {
    NSModelFoundation::NumericalParamFile::resetCache();
    NSModelFoundation::PathMap::reset();
  }

  // A Man of the age group "18-60" (the strength scale factor's row).
  static std::unique_ptr<NSKorvel::KorvelManikin> makeMan(const std::string& name = "Man") {
    auto man = std::make_unique<NSKorvel::KorvelManikin>(name, "Man");
    auto* info = new NSKorvel::Typology::TypologyInfo;
    info->setAgeGroup("18-60");
    man->getAttrList().addAttribute(
        new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info),
        true);
    return man;
  }

  // Sets "<group>:<name>" in the private parameter copy (an empty value
  // removes it) and drops the cache.
  void setParam(const std::string& group, const std::string& name, const std::string& value) {
    const std::string path = dir_.path() + "/params/" + group + ".par";
    std::ifstream in(path);
    std::ostringstream out;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
      if (line.rfind(name + " ", 0) == 0 || line.rfind(name + "=", 0) == 0) {
        if (!value.empty()) out << name << " = " << value << "\n";
        found = true;
      } else {
        out << line << "\n";
      }
    }
    if (!found && !value.empty()) out << name << " = " << value << "\n";
    in.close();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out.str();
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  static const char* strengthJoints() {
    return "GAUM GBB GBL GELL GFBL GFBR GHAL GHAR GHB GHH GHUL GHUR GKH GKNL GLK GLL GSBL GSBR "
           "GSL GSPL GSPR GSR GBRK";
  }

 private:
  std::string iniFile() {
    namespace fs = std::filesystem;
    const char* current = std::getenv("KORVELNG_INI_FILE");
    fs::copy(korvel_test::SourceDir() + "/runtime/numerical_params", dir_.path() + "/params");
    fs::create_directories(dir_.path() + "/force");
    dir_.write("force/MaxMoments", maxMoments());
    dir_.write("force/PermInfo", "0\n");
    dir_.write("force/RecMoments",
               "2\n"
               "GELR 5\n0 1 0\n0 1 0\n1\n-150 6\n-100 2\n-50 0.5\n0 -1\n30 -3\n"
               "GKNR 4\n0 1 0\n0 1 0\n1\n-10 -4\n40 0\n90 3\n140 9\n");
    std::ifstream in(current != nullptr ? std::string(current)
                                        : korvel_test::SourceDir() + "/runtime/korvelng.ini");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("FORCE_DIR", 0) == 0 || line.rfind("NUMERICAL_PARAMS", 0) == 0) continue;
      if (!shipped_mass_ && line.rfind("MASS_DEFINITION_PATH", 0) == 0) continue;
      out << line << "\n";
    }
    if (!shipped_mass_) {
      for (const char* body : {"Man", "Woman", "Child"}) {
        dir_.write(std::string("mass/") + body + "MassDefinition.def", standInMass());
      }
      out << "MASS_DEFINITION_PATH \"" << dir_.path() << "/mass\"\n";
    }
    out << "FORCE_DIR \"" << dir_.path() << "/force\"\n";
    out << "NUMERICAL_PARAMS \"" << dir_.path() << "/params\"\n";
    return dir_.write("korvelng.ini", out.str());
  }

  // One box of 8 kg on the pelvis, no mass correction.
  static std::string standInMass() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n"
           "<BCOGContainer::VolumeDefinition Name=\"Stand-in\">\n"
           "<MBoxBodyPartVolume Name=\"BEC\" BodyPart=\"BEC\" Density=\"1000\" X=\"-100\" "
           "Y=\"-100\" Z=\"-100\" DX=\"200\" DY=\"200\" DZ=\"200\"/>\n"
           "<MMassCorrection BodyHeightCoeff=\"0\" WaistCircumferenceCoeff=\"0\" "
           "SH2BHRatioCoeff=\"0\" ConstantCoeff=\"1\"/>\n"
           "</BCOGContainer::VolumeDefinition>\n</KORVELModelNode>\n";
  }

  static std::string maxMoments() {
    std::istringstream names(strengthJoints());
    std::ostringstream blocks;
    int count = 0;
    std::string joint;
    while (names >> joint) {
      blocks << joint << " 1\n0 0 0\n1 1 1 1 1 1\n0\n60 50 55 45 30 25\n";
      ++count;
    }
    // Limits (+y +z -y -z +x -x, N·m) over the flexion angle.
    blocks << "GELR 3\n0 1 0\n1 1 1 1 1 1\n0\n"
              "-140 40 35 45 30 20 18\n -70 55 45 60 40 25 22\n   0 50 40 52 36 22 20\n";
    blocks << "GKNR 3\n0 1 0\n1 1 1 1 1 1\n0\n"
              "   0 150 90 160 95 40 35\n  70 180 100 190 105 45 40\n 140 140 80 150 85 35 30\n";
    return std::to_string(count + 2) + "\n" + blocks.str();
  }

  bool shipped_mass_;
  korvel_test::StandardBodyInstallation bodies_;
  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv ini_;
};

}  // namespace ergonomics_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_TESTS_MAN_FORCE_INSTALLATION_H
