// The timing objects that KVS_Init makes for the variables that are set
// (KORVEL_PERFORM_MEASURE_DLC, _COLLDETECT, _AUTOGRASP) and KVS_End
// deletes.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_PERF_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_PERF_H

#include "base/stopwatch.h"

enum KvsPerfKind { KVS_PERF_DLC = 0, KVS_PERF_COLLDETECT = 1, KVS_PERF_AUTOGRASP = 2 };

// The timing object of that kind; null while its variable was not set at
// KVS_Init, and outside a session.
PerfMeasure* kvsPerfMeasure(KvsPerfKind kind);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_PERF_H
