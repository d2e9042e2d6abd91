// The set-up shared by the fuzz targets that read mass definitions: a
// configuration whose mass definition, measure posture and anthropometry
// paths are the target's private directory, and a body measure
// administration on the manikin with three distance measures and its
// measure posture files there.
#ifndef KORVEL_FUZZ_MASS_FUZZ_SUPPORT_H
#define KORVEL_FUZZ_MASS_FUZZ_SUPPORT_H

#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace fuzz_support {

// The target's quiet private directory (UseQuietTempDir(name)) as the mass
// definition, measure posture and anthropometry path of the configuration.
inline std::string UseMassDirectory(const char* name) {
  const std::string dir = UseQuietTempDir(name);
  WriteConfiguration(dir, "MASS_DEFINITION_PATH \"" + dir + "\"\nMEASURE_POSTURE_PATH \"" + dir +
                              "\"\nANTHROPOMETRY \"" + dir + "\"\n");
  return dir;
}

// Bends HipL-x to 0.2, saves that posture in `dir` as the standing and the
// measure posture, and gives the manikin a body measure administration
// (KPH, STL and TU as distance measures) read from `dir`/measures.def.
inline void AddMeasureAdmin(NSModelFoundation::BasicManikin& manikin, const std::string& dir) {
  using namespace NSModelFoundation;
  static const char kMeasures[] =
      "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>"
      "<BBodyMeasureAdmin>"
      "<MDistanceBodyMeasure Point1='LAnkle' Point2='Head'><BBodyMeasureAdmin::BodyMeasure "
      "Name='KPH' Posture='standing'/></MDistanceBodyMeasure>"
      "<MDistanceBodyMeasure Point1='LWS' Point2='Head'><BBodyMeasureAdmin::BodyMeasure "
      "Name='STL' Posture='standing'/></MDistanceBodyMeasure>"
      "<MDistanceBodyMeasure Point1='HipL' Point2='HipR'><BBodyMeasureAdmin::BodyMeasure "
      "Name='TU' Posture='standing'/></MDistanceBodyMeasure>"
      "</BBodyMeasureAdmin></KORVELModelNode>";
  manikin.findRef<DegreeOfFreedom>("HipL-x").setCurrentValue(0.2);
  ModelFile(dir + "/standing").save(Posture(manikin, false), ModelFile::Plain);
  ModelFile(dir + "/MeasurePosture.pos").save(Posture(manikin, false), ModelFile::Plain);
  std::ofstream(dir + "/postures.master", std::ios::binary) << "standing\n";
  std::ofstream(dir + "/measures.def", std::ios::binary) << kMeasures;
  manikin.getAttrList().addAttribute(
      new NSCommonCode::BMAdminAttr(
          kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(manikin, dir + "/measures.def"), false),
      true);
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_MASS_FUZZ_SUPPORT_H
