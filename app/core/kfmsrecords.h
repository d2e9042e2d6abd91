// Records shared with the key-frame motion simulation and the seat front
// ends: an end-effector of the motion simulation's parameter file, the frame
// of the body point it acts on, an entry of the seat stiffness library, and
// the kind of a stored stiffness choice.
//
// The end-effector, body-point frame and seat stiffness records and
// `KV_SeatStiffnessNameKind`.
#ifndef KORVEL_APP_CORE_KFMSRECORDS_H
#define KORVEL_APP_CORE_KFMSRECORDS_H

#include <cstdint>
#include <string>
#include <utility>

#include "base/baseutils.h"

// One end-effector: records compare by name alone (byte-wise), so an
// ordered set of them holds one record per name.
struct KFMSEndEffector {
  KFMSEndEffector(std::string name, std::int32_t kind, bool parabolicTrajectory,
                  std::int32_t timeDefinition, double startTime, double duration)
      : name(std::move(name)),
        kind(kind),
        parabolicTrajectory(parabolicTrajectory),
        timeDefinition(timeDefinition),
        startTime(startTime),
        duration(duration) {}
  bool operator<(const KFMSEndEffector& other) const { return name < other.name; }
  bool operator==(const KFMSEndEffector& other) const { return name == other.name; }

  std::string name;   // also the name of the body point it acts on
  std::int32_t kind;  // 0 hand, 1 foot, 2 any other
  bool parabolicTrajectory;
  std::int32_t timeDefinition;  // 0 none, 1 absolute, 2 relative
  double startTime;
  double duration;
};

// Where an end-effector acts and the axes of the element that carries it.
struct KFMSBodyPointFrame {
  t3DPoint point{0, 0, 0};
  t3DVector xAxis{0, 0, 0};
  t3DVector yAxis{0, 0, 0};
  t3DVector zAxis{0, 0, 0};
};

// One entry of the seat stiffness library.
struct SeatStiffnessEntry {
  std::string name;        // in the interface language
  std::string key;         // the library's non-German name: what a choice stores
  std::string identifier;  // in the interface language
  std::string file;        // relative to the library's folder
};

extern "C" {
// 1 "undefined" (no stiffness; also no name at all), 0 "user defined", 2
// anything else (a library entry's key); exact, case-sensitive comparison.
int KV_SeatStiffnessNameKind(const char* name);
}

#endif  // KORVEL_APP_CORE_KFMSRECORDS_H
