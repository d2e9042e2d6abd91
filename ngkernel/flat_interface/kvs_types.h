/* Constants and enumeration types of the flat interface.  Every choice
 * crosses the interface as a constant of one number space; each family
 * takes its values from it.  The constants are listed once, in
 * kvs_constants.def and kvs_errors.def (and, for what the base library uses
 * itself, base/kvs_base_constants.def); this header only expands the lists.
 * Records and arguments hold these values as long: the size of a C
 * enumeration is the compiler's choice. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes: 0 is success. */
enum {
#define KVS_ERROR(name, value) name = value,
#include "ngkernel/flat_interface/kvs_errors.def"
};

#define KVS_TYPED_BEGIN(type) typedef enum type {
#define KVS_TYPED_END(type) \
  }                         \
  type;
#define KVS_PLAIN_BEGIN(prefix) enum {
#define KVS_PLAIN_END(prefix) \
  }                           \
  ;
#define KVS_CONST(name, value, named) name = value,
#include "ngkernel/flat_interface/kvs_constants.def"

/* The ranges of motion of a manikin; a plain enumeration outside the
 * number space of the other constants. */
typedef enum tFlexibility {
  FLEX_USERDEFINED = -2,
  FLEX_NONE = 0,
  FLEX_KAPANDJI = 1,
  FLEX_DAMON_95TH_PERCENTILE = 2,
  FLEX_DAMON_50TH_PERCENTILE = 3,
  FLEX_DAMON_5TH_PERCENTILE = 4
} tFlexibility;

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H */
