// Colour materials in configuration sections: written as sixteen numbers,
// read in one of several syntaxes chosen by a format mask.
//
// Format codes (a mask may combine several; see KV_ReadConfigColorMaterial):
//   0x1000  full material, grouped: "r g b a, r g b a, r g b a, r g b a"
//   0x2000  RGB "r, g, b": that colour
//   0x4000  old GUI colour "n": entry n - 1 of the old GUI colour table
//   0x10000 full material, flat: sixteen numbers separated by commas
//   0x20000 RGB "r, g, b": the old GUI colour closest to it
//   0x40000 RGB "r, g, b": a full material with that colour as colour 2
#ifndef KORVEL_MISC_KV_CONFIG_COLOR_H
#define KORVEL_MISC_KV_CONFIG_COLOR_H

#include <cstdio>

#include "base/ColorMaterial.h"

constexpr unsigned KV_CCM_FULL_GROUPED = 0x1000;
constexpr unsigned KV_CCM_RGB = 0x2000;
constexpr unsigned KV_CCM_OLD_GUI = 0x4000;
constexpr unsigned KV_CCM_FULL_FLAT = 0x10000;
constexpr unsigned KV_CCM_RGB_OLD_GUI = 0x20000;
constexpr unsigned KV_CCM_RGB_FULL = 0x40000;

extern "C" {

// Writes the colour material's sixteen values ("%f %f %f %f, " for the first
// three colours, "%f %f %f %f" for the fourth) on the current line, without
// a line end; four times (0, 0, 0, 1) when they cannot be obtained.  0.
int KV_WriteConfigColorMaterial(std::FILE* file, const ColorMaterial* cm);

// Reads one entry from the configuration scanner at its position into *cm
// (created when empty, else overwritten).  Masks: the six codes and 0x3000,
// 0x7000, 0x13000, 0x31000, 0x51000; the combinations choose by looking
// ahead.  format_read, token_kind and token_buffer (1024 bytes) may be null:
// *format_read gets the single code found (0 first), *token_kind the kind of
// a token read beyond the entry and handed back (0 first) with its value in
// token_buffer.  Result: 0; 1 the colour function failed; 2 an unexpected
// token where a syntax had to be chosen, or a mask not in the list (then no
// token is read); 3 a number or comma missing.
int KV_ReadConfigColorMaterial(unsigned mask, ColorMaterial** cm, unsigned* format_read,
                               int* token_kind, void* token_buffer);

}  // extern "C"

#endif  // KORVEL_MISC_KV_CONFIG_COLOR_H
