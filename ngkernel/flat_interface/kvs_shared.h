// Small routines that several KVS_ functions share: setting a degree of
// freedom within its limits, the acceleration-year check, and resetting a
// manikin's skin points.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_SHARED_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_SHARED_H

#include <string>

#include "ngkernel/flat_interface/kvs_man.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/surfaces.h"

// Joints: with `check_only`, whether the value lies within the limits
// widened by 0.1 degree (0.0017453293 rad) on each side, nothing set;
// otherwise the value is set (the joint keeps it within its limits) and
// true returned.
bool kvs_set_current_value(NSKorvel::NSInterface::IJoint& joint, int dof, double value,
                           bool check_only);
// Body parts and skin slices: a value less than 0.001 outside a limit is
// moved onto it, one farther outside gives false and sets nothing;
// otherwise the value is set unless `check_only`, and true returned.  A
// value that is not finite gives false.
bool kvs_set_current_value(NSKorvel::NSInterface::BodyPart& part, int dof, double value,
                           bool check_only);
bool kvs_set_current_value(NSKorvel::NSInterface::ISkinSlice& slice, int dof, double value,
                           bool check_only);

// The joint of the identifier: 90014 when it names no joint of the
// manikin's objects; with `same_manikin`, 90028 when it is not the
// manikin's own.
NSKorvel::NSInterface::IJoint kvs_joint(KvsMan& manikin, long joint_id, bool same_manikin);

// The body part of the render line named "RL_" renderable "_" index (the
// index in decimal digits only): invalid for any other name, a renderable
// the manikin lacks and an index beyond the renderable's lines.
// `is_inner_model` tells whether the renderable's name is "InnerModel"; it
// is set once the name has both underscores.
NSKorvel::NSInterface::BodyPart kvs_is_render_line(const std::string& name,
                                                   NSKorvel::NSInterface::Manikin manikin,
                                                   bool& is_inner_model);

// Whether the year is the nation's reference year or lies within its
// acceleration range (the ranges of the gender man).  False for a nation
// without range.
bool kvs_check_acceleration_year(long nation, int year);
// The rule of that check for one range.
bool kvs_year_in_range(int year, int first, int last, int reference);

// Every skin point of the manikin's skin elements (class 4) becomes active.
void kvs_activate_skin_points(KvsMan& manikin);
// Every active body point of those elements, reference points included,
// becomes inactive.
void kvs_deactivate_skin_points(KvsMan& manikin);
// Removes every user-defined name of the skin points of those elements.
void kvs_remove_userdef_skin_point_names(KvsMan& manikin);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_SHARED_H
