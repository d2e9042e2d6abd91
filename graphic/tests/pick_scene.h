// The animated arcs and the 2D diagram of the picking tests' scene, made in
// a file of their own: their headers and the manikin display's name the box
// type differently, so one file cannot include both.
#ifndef KORVEL_GRAPHIC_TESTS_PICK_SCENE_H
#define KORVEL_GRAPHIC_TESTS_PICK_SCENE_H

#include <cstdint>

#include "graphic/kdsworkst.h"

namespace korvel_test {

extern const int32_t kPickArcFlag;
extern const int32_t kPickLinesFlag;
extern const int32_t kPickMarkersFlag;
extern const int32_t kDiagramLineClass;

// A green quarter arc about (cx, 0, cz) in the x-z plane, from +x to +z.
int32_t PickSceneArc(double cx, double cz, double radius, void** arc);
int32_t PickSceneShowArcs(KDS_Workst ws);
// A diagram holding one horizontal line (key `key`) from (x0, y) to (x1, y),
// displayed on the workstation.
int32_t PickSceneDiagram(KDS_Workst ws, int32_t key, float x0, float x1, float y, void** diagram);

}  // namespace korvel_test

#endif  // KORVEL_GRAPHIC_TESTS_PICK_SCENE_H
