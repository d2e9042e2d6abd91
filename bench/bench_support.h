// Pieces the benchmarks share: the kernel's environment, model file text
// (a model node, a distance measure), and the benchmark chain of parts in
// KDL for the comparisons with Orocos KDL.
#ifndef KORVEL_BENCH_BENCH_SUPPORT_H
#define KORVEL_BENCH_BENCH_SUPPORT_H

#include "korvel_source_dir.h"
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

#ifdef KORVEL_HAVE_KDL
#include <kdl/chain.hpp>
#include <kdl/jntarray.hpp>
#endif

namespace bench_support {

// Points the kernel at the installation of the repository that holds
// `source_file` (a benchmark's __FILE__) and at a private temporary
// directory; to be called before anything of the kernel starts.
inline void UseRepositoryInstallation(const std::string& source_file) {
  setenv("KORVEL_ROOT", source_file.substr(0, source_file.rfind("/bench/")).c_str(), 1);
  unsetenv("KORVELNG_INI_FILE");
  static char temp[] = "/tmp/korvel-bench-XXXXXX";
  if (mkdtemp(temp)) setenv("TEMP", temp, 1);
}

// A private installation: the kernel's runtime/ for messages and log
// levels, the benchmark's data (mass definitions, measure postures, body
// measures) in a temporary directory of its own, removed at the end.
class PrivateInstallation {
 public:
  PrivateInstallation() {
    char pattern[] = "/tmp/korvel_bench_XXXXXX";
    dir_ = mkdtemp(pattern);
    write("korvelng.ini", "RUNTIME \"" KORVEL_SOURCE_DIR
                          "/runtime\"\n"
                          "ERR_MSG \"$RUNTIME/msg\"\n"
                          "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                          "MASS_DEFINITION_PATH \"" +
                              dir_ + "\"\nMEASURE_POSTURE_PATH \"" + dir_ + "\"\nANTHROPOMETRY \"" +
                              dir_ + "\"\n");
    setenv("KORVELNG_INI_FILE", (dir_ + "/korvelng.ini").c_str(), 1);
    setenv("TEMP", dir_.c_str(), 1);
    NSModelFoundation::PathMap::reset();
    NSModelFoundation::Log::reset();
  }
  ~PrivateInstallation() {
    NSModelFoundation::Log::reset();
    NSModelFoundation::PathMap::reset();
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(dir_.c_str());
  }
  PrivateInstallation(const PrivateInstallation&) = delete;
  PrivateInstallation& operator=(const PrivateInstallation&) = delete;

  // Writes the file `name` of the directory; its path.
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << content;
    files_.push_back(path);
    return path;
  }
  // The path of the file `name`, removed at the end.
  std::string file(const std::string& name) {
    files_.push_back(dir_ + "/" + name);
    return dir_ + "/" + name;
  }

 private:
  std::string dir_;
  std::vector<std::string> files_;
};

#ifdef KORVEL_HAVE_KDL

// Appends the benchmark chain to `chain`: three prismatic joints for the
// translation, then per part a fixed offset of `part_length` along z (not
// for the first), and Rz, Ry, Rx.  `part_segment`, when given, receives the
// number of segments up to each part's frame.
inline void AddKdlChain(KDL::Chain* chain, int parts, double part_length,
                        std::vector<int>* part_segment = nullptr) {
  using KDL::Joint;
  using KDL::Segment;
  chain->addSegment(Segment(Joint(Joint::TransX)));
  chain->addSegment(Segment(Joint(Joint::TransY)));
  chain->addSegment(Segment(Joint(Joint::TransZ)));
  for (int i = 0; i < parts; ++i) {
    if (i > 0) {
      chain->addSegment(Segment(Joint(Joint::None), KDL::Frame(KDL::Vector(0, 0, part_length))));
    }
    chain->addSegment(Segment(Joint(Joint::RotZ)));
    chain->addSegment(Segment(Joint(Joint::RotY)));
    chain->addSegment(Segment(Joint(Joint::RotX)));
    if (part_segment) part_segment->push_back(static_cast<int>(chain->getNrOfSegments()));
  }
}

// The benchmark posture of a chain of AddKdlChain: no translation, and per
// part 0.3 about z, -0.2 about y and 0.1 about x.
inline KDL::JntArray KdlPosture(const KDL::Chain& chain, int parts) {
  KDL::JntArray q(chain.getNrOfJoints());
  for (int i = 0; i < parts; ++i) {
    q(3 + 3 * i) = 0.3;   // z
    q(4 + 3 * i) = -0.2;  // y
    q(5 + 3 * i) = 0.1;   // x
  }
  return q;
}

#endif  // KORVEL_HAVE_KDL

// `body` as the content of a model file (node and version element).
inline std::string ModelXml(const std::string& body) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + body +
         "</KORVELModelNode>";
}

// A distance body measure `name` between the body points `a` and `b`,
// measured in the posture "standing", as a measure definition element.
inline std::string Measure(const std::string& name, const std::string& a, const std::string& b) {
  return "<MDistanceBodyMeasure Point1='" + a + "' Point2='" + b +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MDistanceBodyMeasure>";
}

}  // namespace bench_support

#endif  // KORVEL_BENCH_BENCH_SUPPORT_H
