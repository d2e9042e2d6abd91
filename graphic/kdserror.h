/* Result codes of the display (the KDS_ functions) and their names.
 *
 * Every KDS_ function returns one of these codes (0 for success) unless its
 * contract says it returns a value.  The codes are stable numbers: callers
 * store and compare them.  The constants and the names come from the one
 * table below. */
#ifndef KORVEL_GRAPHIC_KDSERROR_H
#define KORVEL_GRAPHIC_KDSERROR_H

#include <stdint.h>
#include <stdio.h>

/* X(code, name) for every result code, in code order. */
#define KDS_RESULT_CODE_TABLE(X)         \
  X(0, KDS_OK)                           \
  X(1, KDS_NULL_POINTER_ASSIGNED)        \
  X(2, KDS_WARN_VALUE_TOO_LOW)           \
  X(3, KDS_WARN_VALUE_TOO_HIGH)          \
  X(4, KDS_WARN_INVALID_LOGOVALUES)      \
  X(5, KDS_WARN_FAILURE_OPEN_LOGOFILE)   \
  X(6, KDS_WARN_NOT_IMPLEMENTED)         \
  X(7, KDS_ERR_MEMORY_ALLOC)             \
  X(8, KDS_ERR_NOT_INITIALIZED)          \
  X(9, KDS_ERR_IS_INITIALIZED)           \
  X(10, KDS_ERR_INVALID_INIT_DATA)       \
  X(11, KDS_ERR_DATA_EXIST)              \
  X(12, KDS_ERR_NO_MORE_ID)              \
  X(13, KDS_ERR_GENERATE_ID)             \
  X(14, KDS_ERR_WORKSTATION_EXIST)       \
  X(15, KDS_ERR_WORKSTATION_NOT_EXIST)   \
  X(16, KDS_ERR_NO_MORE_WORKSTATION)     \
  X(17, KDS_ERR_GRAPHIC_STORE)           \
  X(18, KDS_ERR_GRAPHIC_INQUIRE)         \
  X(19, KDS_ERR_GRAPHIC_EVALUATE)        \
  X(20, KDS_ERR_GRAPHIC_ESCAPE)          \
  X(21, KDS_ERR_GRAPHIC_SYSTEM)          \
  X(22, KDS_ERR_GRAPHIC_STATE)           \
  X(23, KDS_ERR_MANIKIN_NOT_EXIST)       \
  X(24, KDS_ERR_NO_MORE_MANIKIN)         \
  X(25, KDS_ERR_INVALID_ID)              \
  X(26, KDS_ERR_KVSCALL)                 \
  X(27, KDS_ERR_KGSCALL)                 \
  X(28, KDS_ERR_VIEW_NOT_EXIST)          \
  X(29, KDS_ERR_VECTOR_INVALID)          \
  X(30, KDS_ERR_CONTEXT_CREATE)          \
  X(31, KDS_ERR_WINDOW_CONNECT)          \
  X(32, KDS_ERR_NO_VISUALS_FOUND)        \
  X(33, KDS_ERR_VISUAL_INVALID)          \
  X(34, KDS_ERR_WRONG_OBJECT_TYPE)       \
  X(35, KDS_ERR_INVALID_ORDER)           \
  X(36, KDS_ERR_INVALID_POINT_NUMBER)    \
  X(37, KDS_ERR_ELEMENT_EXIST)           \
  X(38, KDS_ERR_NO_GLX_EXTENSION)        \
  X(39, KDS_ERR_INVALID_ENUM)            \
  X(40, KDS_ERR_INVALID_RGB)             \
  X(41, KDS_ERR_INVALID_LIGHT)           \
  X(42, KDS_ERR_INVALID_NUMBER)          \
  X(43, KDS_ERR_WRONG_CONS_IN_FACE)      \
  X(44, KDS_ERR_INVALID_CASE)            \
  X(45, KDS_ERR_PROTECTED_LIGHT)         \
  X(46, KDS_ERR_INVALID_DATA)            \
  X(47, KDS_ERR_INVALID_VIEWTYPE)        \
  X(48, KDS_ERR_INVALID_AXISTYPE)        \
  X(49, KDS_ERR_NOT_AVAILABLE)           \
  X(50, KDS_ERR_INVALID_TYPE)            \
  X(51, KDS_ERR_NOT_SHADABLE)            \
  X(52, KDS_ERR_NOTHING_PICKED)          \
  X(53, KDS_ERR_NOT_ENOUGH_STENCIL_BITS) \
  X(54, KDS_ERR_OUT_OF_SCREEN)           \
  X(55, KDS_ERR_COLORMATERIAL)

#define KDS_RESULT_CODE_ENUM_ENTRY(code, name) name = code,
enum KDS_ResultCode { KDS_RESULT_CODE_TABLE(KDS_RESULT_CODE_ENUM_ENTRY) };
#undef KDS_RESULT_CODE_ENUM_ENTRY

#ifdef __cplusplus
extern "C" {
#endif

/* The name of a result code ("KDS_OK", ...), a static string; "???" for a
 * value outside the table. */
const char* kdserror_string(int32_t code);

/* For a non-zero code prints `format` to `stream` with the code's name as its
 * one string argument and returns what
 * the print returns; for code 0 prints nothing and returns 0.  A null stream
 * or format, or a format whose conversions are not exactly one plain %s (%%
 * aside), prints nothing and returns -1. */
int print_kdserror(FILE* stream, const char* format, int32_t code);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSERROR_H */
