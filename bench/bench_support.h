// Pieces the benchmarks share: the kernel's environment, and the benchmark
// chain of parts in KDL for the comparisons with Orocos KDL.
#ifndef KORVEL_BENCH_BENCH_SUPPORT_H
#define KORVEL_BENCH_BENCH_SUPPORT_H

#include <stdlib.h>

#include <string>
#include <vector>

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

}  // namespace bench_support

#endif  // KORVEL_BENCH_BENCH_SUPPORT_H
