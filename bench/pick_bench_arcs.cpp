// The animated arcs of the pick benchmark's scene, in a file of their own:
// the arcs' header and the manikin display's name the box type differently.
#include <cstdint>

#include "base/cm_interface.h"
#include "graphic/kdsarc.h"

// Quarter arcs of radius r about (x, y, z) in the y-z plane; shown on the
// workstation.  0 when all were made.
int32_t PickBenchArcs(KDS_Workst ws, int32_t count, const float* centres, double r,
                      void** handles) {
  for (int32_t i = 0; i < count; ++i) {
    const float* c = centres + 3 * i;
    const KDS_CircleDef circle{r, 0, 1.5707963267948966, {c[0], c[1], c[2]}, {0, 1, 0}, {0, 0, 1}};
    KDS_AnimArcHandle h = nullptr;
    const int32_t e =
        KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &circle, circle.centre, 0.3, &h);
    if (e != 0) return e;
    handles[i] = h;
  }
  return KDS_AnimArc_Display(ws);
}

int32_t PickBenchArcFlag() { return KDS_PICK_ANIMARC; }
