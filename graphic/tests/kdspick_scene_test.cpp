// The arcs and the diagram of the picking tests' scene (see pick_scene.h).
#include <cmath>

#include "base/cm_interface.h"
#include "graphic/kdsarc.h"
#include "graphic/kdsdiagr2d.h"
#include "graphic/tests/pick_scene.h"

namespace korvel_test {

// Builds the scene's arcs and diagram behind void pointers and plain integer constants. Arcs are
// created singly and then shown by one separate call for a workstation, while a diagram is
// created, given its line and displayed in one go.
const int32_t kPickArcFlag = KDS_PICK_ANIMARC;
const int32_t kPickLinesFlag = KDS_PICK_DIAGR2D_LINES;
const int32_t kPickMarkersFlag = KDS_PICK_DIAGR2D_MARKERS;
const int32_t kDiagramLineClass = KDS_DIAGR2D_LINE;

int32_t PickSceneArc(double cx, double cz, double radius, void** arc) {
  // A quarter circle in the plane y = 0, from +x to +z.
  const KDS_CircleDef c{radius, 0, M_PI / 2, {cx, 0, cz}, {1, 0, 0}, {0, 0, 1}};
  KDS_AnimArcHandle h = nullptr;
  const int32_t r = KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &c, c.centre, 0.3, &h);
  *arc = h;
  return r;
}

int32_t PickSceneShowArcs(KDS_Workst ws) { return KDS_AnimArc_Display(ws); }

int32_t PickSceneDiagram(KDS_Workst ws, int32_t key, float x0, float x1, float y, void** diagram) {
  KDS_Diagr2DHandle d = nullptr;
  int32_t r = KDS_Diagr2D_Create(&d);
  *diagram = d;
  // The handle is already stored, so the caller holds it even if drawing fails.
  if (r != 0) return r;
  const float points[] = {x0, y, x1, y};
  const KDS_Diagr2DLineDef line{CM_GetConstColor(CE_GREEN), 0, 1, 2, points};
  r = KDS_Diagr2D_DrawLine(d, key, &line);
  return r != 0 ? r : KDS_Diagr2D_Display(d, ws);
}

}  // namespace korvel_test
