// Colour materials for procedural callers: handles (pointers to ColorMaterial)
// validated against a registry of the handles the library knows, and
// read-only handles to built-in colour tables.
//
// Result codes of the functions that return one: 0 success, 1 no memory,
// 2 a required output or source pointer is null, 3 the handle is null,
// unknown, or read-only where a change is asked for.  An unknown handle is
// never dereferenced.
#ifndef KORVEL_BASE_CM_INTERFACE_H
#define KORVEL_BASE_CM_INTERFACE_H

#include "base/ColorMaterial.h"

// Constant colours (diffuse only, alpha 1, the other colours black).  The
// type is int, so that a caller's value outside the table is a value of the
// type (CM_GetColor answers null for it) rather than undefined behaviour.
enum tColorEnum : int {
  CE_WHITE = 0,
  CE_BLACK = 1,
  CE_RED = 2,
  CE_GREEN = 3,
  CE_BLUE = 4,
  CE_YELLOW = 5,
  CE_CYAN = 6,
  CE_MAGENTA = 7,
  CE_LIGHT_GREY = 8,
  CE_DARK_GREY = 9,
};

extern "C" {

// Creates a modifiable material with diffuse (r, g, b, 1) into *h.
int CM_CreateFromRGB(float r, float g, float b, ColorMaterial** h);
int CM_CreateFromRGBA(float r, float g, float b, float a, ColorMaterial** h);
int CM_CreateFromFullMaterial(const tFullMaterial* src, ColorMaterial** h);
int CM_CreateFromKorvelMaterial(const tKorvelMaterial* src, ColorMaterial** h);
// Deep copy of a readable handle into a new modifiable handle.
int CM_CreateFromCM(const ColorMaterial* src, ColorMaterial** h);
// Destroys a modifiable handle and nulls *h.
int CM_Destroy(ColorMaterial** h);
// Target (modifiable) becomes a deep copy of source (readable); identity kept.
int CM_Copy(const ColorMaterial* src, ColorMaterial* target);
// Registers a caller-owned material as a readable handle; returns 0.
int CM_SetValidObject(const ColorMaterial* m);
// Sets the texture file name (null gives an empty name).
int CM_SetTextureFilename(ColorMaterial* h, const char* filename);
int CM_SetInvisibilityFlag(ColorMaterial* h, int flag);
// Diffuse colour of a readable handle.
int CM_GetRGB(const ColorMaterial* h, float* r, float* g, float* b);
int CM_GetRGBA(const ColorMaterial* h, float* r, float* g, float* b, float* a);
int CM_GetFullMaterial(const ColorMaterial* h, tFullMaterial* out);
int CM_GetKorvelMaterial(const ColorMaterial* h, tKorvelMaterial* out);
// 1 for a null or unknown handle, for the invisible flag or all alphas 0.
int CM_IsInvisible(const ColorMaterial* h);
// 0 for a null or unknown handle; 1 when any alpha differs from 1.
int CM_IsTransparent(const ColorMaterial* h);
// Texture file name owned by the material, or null (also for an empty name).
const char* CM_GetTextureFilename(const ColorMaterial* h);
// 1 when both handles are readable and the materials equal.
int CM_IsEqual(const ColorMaterial* a, const ColorMaterial* b);
// Read-only handle of a constant colour, null for a value outside the table.
const ColorMaterial* CM_GetColor(tColorEnum color);
const ColorMaterial* CM_GetConstColor(tColorEnum color);
// Read-only handle of old GUI colour slot 0..63, else null.
const ColorMaterial* CM_GetOldGuiColor(int index);
// Puts a copy of a readable material into slot index (0..63).
void CM_SetOldGuiColor(int index, const ColorMaterial* h);
// The old GUI colour slot nearest to (r, g, b, 1); lowest slot on ties.
const ColorMaterial* CM_GetClosestOldGuiColor(float r, float g, float b);
const ColorMaterial* CM_GetOldSatColor(int index);     // 0..47, else null
const ColorMaterial* CM_GetOldSatMaterial(int index);  // 0..47, else null

// Target becomes the material of the given values (texture and flags replaced).
int CMU_CopyFromRGB(float r, float g, float b, ColorMaterial* target);
int CMU_CopyFromFullMaterial(const tFullMaterial* src, ColorMaterial* target);
int CMU_CopyFromKorvelMaterial(const tKorvelMaterial* src, ColorMaterial* target);
// Copy into *target, create it, or destroy it as source and *target are set.
int CMU_ColorCM(const ColorMaterial* src, ColorMaterial** target);
// Copy into *target when set, else create it.
int CMU_ColorRGB(float r, float g, float b, ColorMaterial** target);
int CMU_ColorFullMaterial(const tFullMaterial* src, ColorMaterial** target);
int CMU_ColorKorvelMaterial(const tKorvelMaterial* src, ColorMaterial** target);
// The read-only view of a handle: the argument unchanged.
const ColorMaterial* CMU_GetConstCM(const ColorMaterial* h);
const ColorMaterial* const* CMU_GetConstCMPtr(ColorMaterial* const* h);

}  // extern "C"

// The built-in lists themselves (read only).
const ColorMaterialList& CM_GetOldGuiColors();
const ColorMaterialList& CM_GetOldSatColors();
const ColorMaterialList& CM_GetOldSatMaterials();

#endif  // KORVEL_BASE_CM_INTERFACE_H
