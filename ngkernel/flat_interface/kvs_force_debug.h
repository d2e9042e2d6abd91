// The debug level of the maximum-force analysis, from the environment.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FORCE_DEBUG_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FORCE_DEBUG_H

// 0 when KORVEL_FORCE_ANALYSIS_DEBUG_LEVEL is unset; when it is set, its
// value if that is a decimal integer, else 1.
int kvs_force_analysis_debug_level();

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FORCE_DEBUG_H
