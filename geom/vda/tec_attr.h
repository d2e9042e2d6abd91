// The attribute record through which the VDA-FS translator hands an
// element's name, colour and layer to the modeller side.
#ifndef KORVEL_GEOM_VDA_TEC_ATTR_H
#define KORVEL_GEOM_VDA_TEC_ATTR_H

#include <cstdint>

struct TecAttr {
  char name[12];  // NUL-terminated, at most 11 characters
  int32_t colourIndex;
  int32_t layer;
};

// A new zeroed record (tracked allocation, freed by the caller with
// MemFreeF2) with a copy of the name, cut to 11 characters; null when memory
// is short.
TecAttr* setTecAttr(const char* name, int32_t colourIndex, int32_t layer);

#endif  // KORVEL_GEOM_VDA_TEC_ATTR_H
