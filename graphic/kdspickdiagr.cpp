// The picking operations of the 2D diagrams and the animated arcs (apart
// from the other kinds: their headers and the manikin display's name one
// box type differently).
#include <cstdint>

#include "graphic/kdsarc.h"
#include "graphic/kdsdiagr2d.h"
#include "graphic/kdspick.h"

namespace {

int32_t diagramExist(void* o) { return KDS_Diagr2D_Exist(static_cast<KDS_Diagr2DHandle>(o)); }
int32_t diagramShown(void* o, KDS_Workst ws) {
  return KDS_Diagr2D_IsDisplayed(static_cast<KDS_Diagr2DHandle>(o), ws);
}
int32_t diagramDraw(void* o, KDS_Workst, int32_t flags) {
  return KDS_IntUtil_Diagr2D_DrawInput(static_cast<KDS_Diagr2DHandle>(o), flags);
}
int32_t diagramInterp(int32_t n, void* const* o, const int32_t* flags, int32_t m,
                      const uint32_t* names, KDS_InputPayload* p) {
  return KDS_IntUtil_Diagr2D_InterpPick(n, o, flags, m, names, &p->diagr2d);
}

int32_t arcExist(void* o) { return KDS_AnimArc_Exist(static_cast<KDS_AnimArcHandle>(o)); }
int32_t arcShown(void* o, KDS_Workst ws) {
  return KDS_AnimArc_IsDisplayed(static_cast<KDS_AnimArcHandle>(o), ws);
}
int32_t arcDraw(void* o, KDS_Workst, int32_t flags) {
  return KDS_IntUtil_AnimArc_DrawInput(static_cast<KDS_AnimArcHandle>(o), flags);
}
int32_t arcInterp(int32_t n, void* const* o, const int32_t* flags, int32_t m, const uint32_t* names,
                  KDS_InputPayload* p) {
  void* arc = nullptr;
  if (KDS_IntUtil_AnimArc_InterpPick(n, o, flags, m, names, &arc) != 1) return 0;
  p->animArc = KDS_HandleSelection{arc, 0};
  return 1;
}

}  // namespace

extern "C" int32_t KDS_IntUtil_Pick_DiagramKinds(KDS_PickKindOps* diagram, KDS_PickKindOps* arc) {
  *diagram = KDS_PickKindOps{};
  diagram->exist = diagramExist;
  diagram->isDisplayed = diagramShown;
  diagram->drawInput = diagramDraw;
  diagram->interpPick = diagramInterp;
  *arc = KDS_PickKindOps{};
  arc->exist = arcExist;
  arc->isDisplayed = arcShown;
  arc->drawInput = arcDraw;
  arc->interpPick = arcInterp;
  return 0;
}
