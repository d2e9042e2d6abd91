/* The public header of the geometry interface compiles as plain C11. */
#include "geom/kgs.h"
/* The evaluation and group-member headers as well. */
#include "geom/evalbyid.h"
#include "geom/groupobjects.h"

int main(void) {
  tGeoIDList list = {0, 0, 0, 0};
  tGeoLabel label = {0, {0.0, 0.0, 0.0}, 1, 0u};
  long (*get)(long, unsigned long, kvs_geometry_object*) = KGS_GetData;
  (void)get;
  int (*eval)(unsigned long, double, t3DPoint*) = EvalBSplineCurveById;
  int (*members)(unsigned long, long, tIDList*) = KGSU_GetObjectsOfGroup;
  (void)eval;
  (void)members;
  return (int)(list.count + label.fontSize) + (KGS_SELECT_ALL == 6200 ? 0 : 1) +
         (KGSERR_IN_OTHER_GROUP == 4009 ? 0 : 1) + (KVSERR_ELEMENT_NOT_FOUND == 3012 ? 0 : 1);
}
