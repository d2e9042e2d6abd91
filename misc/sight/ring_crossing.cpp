#include "misc/sight/ring_crossing.h"

#include "base/matfunc.h"

namespace sight_detail {

bool insideRings(const t3DPoint& q, const std::vector<const std::vector<t3DPoint>*>& rings,
                 const t3DVector& direction, const t3DVector& normal) {
  int crossings = 0;
  for (const std::vector<t3DPoint>* ring : rings) {
    for (std::size_t k = 0; k + 1 < ring->size(); ++k) {
      const t3DPoint& e0 = (*ring)[k];
      const t3DPoint& e1 = (*ring)[k + 1];
      t3DVector d0, d1, c;
      MAT_VecSub(&d0.x, &e0.x, &q.x);
      MAT_VecSub(&d1.x, &e1.x, &q.x);
      const double s0 = MAT_ScalarProduct(MAT_CrossProduct(&c.x, &d0.x, &direction.x), &normal.x);
      const double s1 = MAT_ScalarProduct(MAT_CrossProduct(&c.x, &d1.x, &direction.x), &normal.x);
      if ((s0 > 0) == (s1 > 0)) continue;
      const double t = s0 / (s0 - s1);
      const t3DPoint meet{e0.x + t * (e1.x - e0.x), e0.y + t * (e1.y - e0.y),
                          e0.z + t * (e1.z - e0.z)};
      t3DVector m;
      MAT_VecSub(&m.x, &meet.x, &q.x);
      if (MAT_ScalarProduct(&m.x, &direction.x) <= 0) continue;
      if (MAT_VectorLen(&m.x) >= 0.1) ++crossings;
    }
  }
  return crossings % 2 == 1;
}

t3DVector ringNormal(const std::vector<t3DPoint>& ring) {
  t3DVector sum{0, 0, 0};
  for (std::size_t k = 0; k < ring.size(); ++k) {
    const t3DPoint& a = ring[k];
    const t3DPoint& b = ring[(k + 1) % ring.size()];
    sum.x += a.y * b.z - a.z * b.y;
    sum.y += a.z * b.x - a.x * b.z;
    sum.z += a.x * b.y - a.y * b.x;
  }
  MAT_NormalizeVector(&sum.x);
  return sum;
}

}  // namespace sight_detail
