// The identity of a body measure administration: a number that no other
// administration of the process has had, not even a copy or one that took a
// freed one's address.  A value cached from an administration can so tell
// whether the administration a manikin holds now is still the one it came
// from.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_IDENTITY_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_IDENTITY_H

#include <cstdint>

namespace NSCommonCode {

class BodyMeasureAdmin;

// The identity of a living administration (never 0).
std::uint64_t GetBodyMeasureAdminIdentity(const BodyMeasureAdmin& admin);

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_IDENTITY_H
