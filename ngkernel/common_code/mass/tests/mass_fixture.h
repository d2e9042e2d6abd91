// The installation and manikin of the mass and body-measure tests.
//
// The manikin is the fixture skeleton of the manikin tests (pelvis BEC,
// trunk, mirrored legs) with the attribute "Gender" = "Man", a body measure
// administration ("BMAdmin") of three distance measures in the measuring
// posture "standing":
//   KPH  LAnkle – Head,   STL  LWS – Head,   TU  HipL – HipR,
// and one box volume per simple body part below STE.  The data lie in a
// private directory named by the installation's own path master file.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_TESTS_MASS_FIXTURE_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_TESTS_MASS_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/scoped_env.h"

namespace mass_testing {

using namespace NSModelFoundation;

// One box volume of the mass definition file.
struct Box {
  std::string part;
  double density;
  Point3d corner;
  Vector3d size;
};

inline std::vector<Box> DefaultBoxes() {
  return {{"BEC", 1050, Point3d(-50, -100, -150), Vector3d(100, 200, 300)},
          {"Trunk", 1000, Point3d(-60, -80, 0), Vector3d(120, 160, 400)},
          {"LThigh", 1080, Point3d(-20, -15, -40), Vector3d(40, 30, 40)},
          {"RThigh", 1080, Point3d(-20, -15, -40), Vector3d(40, 30, 40)},
          {"LShank", 1100, Point3d(-15, -10, -40), Vector3d(30, 20, 40)},
          {"RShank", 1100, Point3d(-15, -10, -40), Vector3d(30, 20, 40)}};
}

inline std::string ModelXml(const std::string& body) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + body +
         "</KORVELModelNode>";
}

inline std::string BoxXml(const Box& box, const std::string& name = "") {
  std::ostringstream out;
  out.precision(17);
  out << "<MBoxBodyPartVolume Name='" << (name.empty() ? box.part : name) << "' BodyPart='"
      << box.part << "' Density='" << box.density << "' X='" << box.corner.x() << "' Y='"
      << box.corner.y() << "' Z='" << box.corner.z() << "' DX='" << box.size.x() << "' DY='"
      << box.size.y() << "' DZ='" << box.size.z() << "'/>";
  return out.str();
}

inline std::string CorrectionXml(double height, double waist, double ratio, double constant) {
  std::ostringstream out;
  out.precision(17);
  out << "<MMassCorrection BodyHeightCoeff='" << height << "' WaistCircumferenceCoeff='" << waist
      << "' SH2BHRatioCoeff='" << ratio << "' ConstantCoeff='" << constant << "'/>";
  return out.str();
}

inline std::string DefinitionXml(const std::string& members) {
  return ModelXml("<BCOGContainer::VolumeDefinition Name='Man'>" + members +
                  "</BCOGContainer::VolumeDefinition>");
}

inline std::string MeasureXml(const std::string& name, const std::string& first,
                              const std::string& second, const std::string& posture = "standing") {
  return "<MDistanceBodyMeasure Point1='" + first + "' Point2='" + second +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name + "' Posture='" + posture +
         "'/></MDistanceBodyMeasure>";
}

// The measure posture and the measuring posture "standing".
inline std::map<std::string, double> MeasurePostureValues() {
  return {{"GHZ-y", 0.1}, {"LWS-x", 0.05}, {"HipL-y", 0.3}, {"KneeL-y", -0.5}, {"HipR-x", -0.2}};
}
inline std::map<std::string, double> StandingValues() { return {{"HipL-x", 0.1}, {"LWS-y", -0.2}}; }

class MassFixture : public ::testing::Test {
 protected:
  MassFixture()
      : installation_(ini_dir_.write(
            "korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() + "/runtime\"\n" +
                                "ERR_MSG \"$RUNTIME/msg\"\n"
                                "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                "MASS_DEFINITION_PATH \"" +
                                data_.path() + "\"\nMEASURE_POSTURE_PATH \"" + data_.path() +
                                "\"\nANTHROPOMETRY \"" + data_.path() + "\"\nSEATS \"" +
                                data_.path() + "\"\n")) {
    // Before the log's first use: tests count the files read.
    installation_.temp().write("LogLevels", "FileAccess YES\n");
    BodyMeasureAdmin::resetMeasurePostureList();
    manikin_ = manikin_testing::MakeManikin();
    manikin_->getAttrList().addAttribute(new StringAttr(kAttrGender, "Man"), true);
    writePosture("ManMeasurePosture.pos", MeasurePostureValues());
    writePosture("standing", StandingValues());
    data_.write("postures.master", "standing\n");
    data_.write("measures.def",
                ModelXml("<BBodyMeasureAdmin>" + MeasureXml("KPH", "LAnkle", "Head") +
                         MeasureXml("STL", "LWS", "Head") + MeasureXml("TU", "HipL", "HipR") +
                         "</BBodyMeasureAdmin>"));
    manikin_->getAttrList().addAttribute(
        new NSCommonCode::BMAdminAttr(
            kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin_, data_.file("measures.def")),
            false),
        true);
  }
  ~MassFixture() override { NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList(); }

  using BodyMeasureAdmin = NSCommonCode::BodyMeasureAdmin;

  // A posture file holding the manikin's posture with `values` set.
  void writePosture(const std::string& file, const std::map<std::string, double>& values) {
    Posture keep(*manikin_, true);
    setPosture(values);
    ModelFile(data_.file(file)).save(Posture(*manikin_, false), ModelFile::Plain);
  }
  void setPosture(const std::map<std::string, double>& values) {
    for (const auto& entry : values) {
      manikin_->findRef<DegreeOfFreedom>(entry.first).setCurrentValue(entry.second);
    }
  }
  // Every posture value of the manikin, in iteration order.
  std::vector<double> postureValues() const {
    std::vector<double> values;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) values.push_back(it->getCurrentValue());
    }
    return values;
  }
  // A working posture unlike the measuring ones.
  void setWorkingPosture() {
    setPosture({{"Translation-x", 12.5},
                {"Translation-z", -3},
                {"GHZ-x", 0.4},
                {"GHZ-z", -0.7},
                {"HipL-x", 0.25},
                {"HipR-y", 0.6},
                {"KneeR-y", 1.1},
                {"LWS-z", 0.3}});
  }

  // Writes the mass definition file with the default boxes (and `extra`
  // members) and a mass correction of factor `constant`.
  std::string writeDefinition(const std::string& extra = "", double constant = 1.0,
                              const std::string& file = "ManMassDefinition.def") {
    std::string members;
    for (const Box& box : DefaultBoxes()) members += BoxXml(box);
    return data_.write(file, DefinitionXml(members + extra + CorrectionXml(0, 0, 0, constant)));
  }
  NSCommonCode::COGContainer& makeContainer(const std::vector<std::string>& files = {
                                                "ManMassDefinition.def"}) {
    return *new NSCommonCode::COGContainer(*manikin_, files, "ManMeasurePosture.pos");
  }

  BodyMeasureAdmin& admin() {
    return *dynamic_cast<NSCommonCode::BMAdminAttr*>(
                manikin_->getAttrList().findAttribute(kAttrBMAdmin))
                ->get();
  }

  // How often the log mentions `text`.
  static int logCount(const std::string& text) {
    const std::string log = korvel_test::TempDir::read(Log::getInstance().getFileName());
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++count;
    return count;
  }

  korvel_test::TempDir ini_dir_;
  korvel_test::TempDir data_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

}  // namespace mass_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_TESTS_MASS_FIXTURE_H
