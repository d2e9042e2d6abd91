// Labels of store objects as plain functions: the text drawn next to an
// object, with its position, visibility and font size.
#ifndef KORVEL_GEOM_GEOLABEL_H
#define KORVEL_GEOM_GEOLABEL_H

#include "geom/kgs.h"

// Sets the object's label text, position, visibility and font size (font
// family and colour stay); always 0.
extern "C" int SetLabel(unsigned long identifier, tGeoLabel label);
// The object's label with a new copy of its text (the caller frees it with
// StrFreeF2); an unknown object gives an empty text and zeros.
extern "C" tGeoLabel GetLabel(unsigned long identifier);
extern "C" void RemoveLabel(unsigned long identifier);

#endif  // KORVEL_GEOM_GEOLABEL_H
