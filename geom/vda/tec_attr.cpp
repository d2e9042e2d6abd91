/*
 * Builds a filled-in attribute record for one element.
 */
#include "geom/vda/tec_attr.h"

#include "base/memory.h"

static_assert(sizeof(TecAttr) == 20, "the attribute record is 20 bytes");

TecAttr* setTecAttr(const char* name, int32_t colourIndex, int32_t layer) {
  TecAttr* a = static_cast<TecAttr*>(MemAlloc0F2(sizeof(TecAttr), "setTecAttr.c", __LINE__));
  if (a == nullptr) return nullptr;
  // No NUL is written here: the zeroed record supplies it after at most 11 characters. A null name
  // leaves the field empty.
  for (int i = 0; name != nullptr && i < 11 && name[i] != '\0'; ++i) a->name[i] = name[i];
  a->colourIndex = colourIndex;
  a->layer = layer;
  return a;
}
