// Test helper of the motion simulation: the installation's generated motion
// database with a changed copy of its model.  The copy adds stages (body
// point trajectories of the hand point, key postures for the trajectory
// adaption, the inverse-kinematic adaption, interpolated postures; a later
// stage of a kind replaces the installed one) or drops its neutral motion;
// the tables and recorded motions stay the installation's (a link, or a
// copy to change).
#ifndef KORVEL_TESTSUPPORT_MOTION_DATABASE_FIXTURE_H
#define KORVEL_TESTSUPPORT_MOTION_DATABASE_FIXTURE_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/scoped_env.h"

namespace korvel_test {

struct MotionModelChanges {
  bool handTrajectory = false;  // GENERATION_BODY_POINT_TRAJECTORIES of "PMSR" from "GHZ"
  std::string keyPostures;      // POSTURE elements of a TRAJECTORY_ADAPTION
  std::string adaptationMethod = "ACCELERATION_PRESERVING";
  int ikFrameFilterRate = -1;     // >= 0: an IK_ADAPTION of "PMSR" at that rate
  int interpolatedPostures = -1;  // >= 0: POSTURE_INTERPOLATION
  bool withoutNeutral = false;
  std::string restrictionName;  // not empty: the target rule's restriction name
  bool copyTables = false;      // the reach tables copied instead of linked
};

// The element that adds one key posture.
inline std::string KeyPostureXml(const std::string& name, const std::string& bodyPoint,
                                 const std::string& preAdjustment = "") {
  return "<POSTURE KeyFrameName=\"" + name + "\" PreAdjustmentPoint=\"" + preAdjustment +
         "\" BasisPostureModel=\"AUTO\"><BODY_POINT_LIST>" +
         (bodyPoint.empty() ? "" : "<BODY_POINT Name=\"" + bodyPoint + "\" />") +
         "</BODY_POINT_LIST><JOINT_LIST /></POSTURE>";
}

// Writes dir/MotionDatabase.xml and dir/reach; returns the database file.
inline std::string WriteMotionDatabaseFixture(const std::string& dir, const MotionModelChanges& c) {
  namespace fs = std::filesystem;
  const fs::path shipped = fs::path(SourceDir()) / "runtime/dbbmotsim/database";
  std::ifstream in(shipped / "MotionDatabase.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string xml = text.str();
  std::string steps;
  if (c.handTrajectory)
    steps +=
        "<GENERATION_BODY_POINT_TRAJECTORIES ReferenceBodyPoint=\"GHZ\" PercentageProgress=\"5\">"
        "<BODY_POINT_LIST><BODY_POINT Name=\"PMSR\" /></BODY_POINT_LIST>"
        "</GENERATION_BODY_POINT_TRAJECTORIES>";
  if (!c.keyPostures.empty())
    steps +=
        "<TRAJECTORY_ADAPTION PercentageProgress=\"10\" AdaptationMethod=\"" + c.adaptationMethod +
        "\" DoJointAngleAdaption=\"YES\"><KEY_POSTURES Direction=\"FORWARD\">" + c.keyPostures +
        "</KEY_POSTURES><BODY_POINT_LIST><BODY_POINT Name=\"PMSR\" "
        "Reference=\"KEY_POSTURE\" /></BODY_POINT_LIST></TRAJECTORY_ADAPTION>";
  if (c.ikFrameFilterRate >= 0)
    steps +=
        "<IK_ADAPTION PercentageProgress=\"20\" PreAdjustmentPoint=\"PMSR\" "
        "BasisPostureModel=\"AUTO\" FrameFilterRate=\"" +
        std::to_string(c.ikFrameFilterRate) +
        "\"><JOINT_LIST /><TRAJECTORY_BODY_POINT_LIST><BODY_POINT Name=\"PMSR\" />"
        "</TRAJECTORY_BODY_POINT_LIST><TARGET_BODY_POINT_LIST><BODY_POINT Name=\"PMSR\" />"
        "</TARGET_BODY_POINT_LIST></IK_ADAPTION>";
  if (c.interpolatedPostures >= 0)
    steps += "<POSTURE_INTERPOLATION NumberInterpolatedPostures=\"" +
             std::to_string(c.interpolatedPostures) + "\" />";
  const std::string end = "</SPECIFICATION_CALCULATION_PROCESS>";
  xml.replace(xml.find(end), 0, steps);
  if (c.withoutNeutral) {
    const std::string neutral = "<RESULT_NEUTRAL Prefix=\"N_\" />";
    xml.erase(xml.find(neutral), neutral.size());
  }
  if (!c.restrictionName.empty()) {
    const std::string name = "RestrictionName=\"TARGET\"";
    xml.replace(xml.find(name), name.size(), "RestrictionName=\"" + c.restrictionName + "\"");
  }
  fs::create_directories(dir);
  std::ofstream(fs::path(dir) / "MotionDatabase.xml") << xml;
  if (c.copyTables)
    fs::copy(shipped / "reach", fs::path(dir) / "reach", fs::copy_options::recursive);
  else
    fs::create_directory_symlink(shipped / "reach", fs::path(dir) / "reach");
  return (fs::path(dir) / "MotionDatabase.xml").string();
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_MOTION_DATABASE_FIXTURE_H
