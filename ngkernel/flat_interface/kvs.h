/* The flat interface of the kernel: the KVS_ functions.
 *
 * Every KVS_ function returns a long result: 0 (KVSERR_OK) on success, or
 * one of the KVSERR_ codes of kvs_types.h.  No function lets an exception
 * out.  Pointer arguments a function requires are checked in argument
 * order first (KVSERR_NULL_POINTER for the first null one); then, for all
 * but the functions that say otherwise, whether KVS_Init has opened the
 * interface (KVSERR_NOT_INITIALIZED).  Outputs that a function presets
 * (identifier -1, an empty list) keep that value when it fails.
 *
 * Angles are degrees, lengths and coordinates millimetres, masses
 * kilograms.  Texts handed out are the caller's, freed with kvsFreeString;
 * lists are freed with DestroyListObjectCont and their LT_ list type.
 *
 * Threads: one call at a time, from any thread.  The interface keeps
 * process-wide state (the manikins, the active manikin) without locks; a
 * caller that uses it from several threads serialises its calls.
 */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_func_animarcs.h"
#include "ngkernel/flat_interface/kvs_func_animate.h"
#include "ngkernel/flat_interface/kvs_func_anthro.h"
#include "ngkernel/flat_interface/kvs_func_coordsys.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_func_dragchain.h"
#include "ngkernel/flat_interface/kvs_func_dragguide.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_extgrip.h"
#include "ngkernel/flat_interface/kvs_func_geoobj.h"
#include "ngkernel/flat_interface/kvs_func_grasp.h"
#include "ngkernel/flat_interface/kvs_func_joints.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_mass.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_posture.h"
#include "ngkernel/flat_interface/kvs_func_reach.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_func_restr.h"
#include "ngkernel/flat_interface/kvs_func_roles.h"
#include "ngkernel/flat_interface/kvs_func_seats.h"
#include "ngkernel/flat_interface/kvs_func_shoes.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"
#include "ngkernel/flat_interface/kvs_func_skinpoints.h"
#include "ngkernel/flat_interface/kvs_func_skins.h"
#include "ngkernel/flat_interface/kvs_func_state.h"
#include "ngkernel/flat_interface/kvs_func_sym.h"
#include "ngkernel/flat_interface/kvs_func_targetlines.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"
#include "ngkernel/flat_interface/kvs_func_trunk.h"
#include "ngkernel/flat_interface/kvs_func_typology.h"
#include "ngkernel/flat_interface/kvs_func_collision.h"
#include "ngkernel/flat_interface/kvs_func_belt.h"
#include "ngkernel/flat_interface/kvs_func_comfort.h"
#include "ngkernel/flat_interface/kvs_func_comfort_values.h"
#include "ngkernel/flat_interface/kvs_func_discomfort.h"
#include "ngkernel/flat_interface/kvs_func_skinsurf.h"
#include "ngkernel/flat_interface/kvs_records.h"
#include "ngkernel/flat_interface/kvs_types.h"

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_H */
