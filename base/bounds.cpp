// Bounded-variable bookkeeping of the quasi-Newton minimiser.
#include "base/bounds.h"

#include <cmath>
#include <cstdint>

#include "base/iput.h"
#include "base/refroutines.h"
#include "base/wrunit.h"

namespace {

using I32 = std::int32_t;

// The status from INQMSL is dropped here, so a failed read affects only tracing; BNDPAK checks it
// and stops instead.
I32 Level() {
  I32 level = 0, status = 0;
  INQMSL(&level, &status);
  return level;
}

}  // namespace

extern "C" {

void BNDIZL(const I32* n, double* x, const double* u, const double* o, const double* tol,
            I32* ierr) {
  *ierr = 0;
  const I32 level = Level();
  if (level >= 100) wrunit::Text(" START BNDIZL");
  for (int i = 0; i < *n; ++i) {
    // Points outside by no more than TOL stay as they are, not clamped: with U = 0, O = 10, TOL =
    // 0.1, x = -0.05 is kept while x = -0.2 becomes 5.
    if (u[i] - x[i] > *tol || x[i] - o[i] > *tol) {
      x[i] = (u[i] + o[i]) * 0.5;
      *ierr = 1;
      wrunit::Text(" DIAGNOSE AUS BNDIZL");
      wrunit::Int(" KOEFFIZIENT ", i + 1, 5);
      wrunit::Text(" UNZULAESSIG, WIRD AUF MITTELPUNKT GEZOGEN");
    }
  }
  if (level >= 100) wrunit::Text(" ENDE BNDIZL");
}

void BNDAKT(const I32* n, const double* x, const double* u, const double* o, const double* tol,
            I32* nakut, I32* iakut, I32* nakob, I32* iakob, I32* nfrei, I32* ifrei, I32* ierr) {
  *ierr = 0;
  const I32 level = Level();
  if (level >= 100) wrunit::Text(" START BNDAKT");
  if (level >= 150) wrunit::Dbl(" BENUTZTE TOLERANZ", *tol, 13, 6);
  int nn = *n;
  const int mode = 0;
  struct Set {
    I32* count;
    I32* list;
    const char* name;
  } sets[3] = {{nakut, iakut, " BEI DER INITIALISIERUNG VON IAKUT"},
               {nakob, iakob, " BEI DER INITIALISIERUNG VON IAKOB"},
               {nfrei, ifrei, " BEI DER INITIALISIERUNG VON IFREI"}};
  // The sets are emptied first because IPUT appends to them below. A count is stored only after
  // its list was initialised, so on failure this set's count and the later ones keep the caller's
  // values.
  for (const Set& s : sets) {
    int count = 0, err = 0;
    inind(&nn, &count, s.list, &mode, &err);
    if (err != 0) {
      wrunit::Int(" FEHLERFLAG NACH ININT IN BNDAKT", err, 5);
      wrunit::Text(s.name);
      *ierr = 2;
      if (level >= 100) wrunit::Text(" ENDE BNDAKT");
      return;
    }
    *s.count = count;
  }
  for (I32 i = 1; i <= *n; ++i) {
    const double xi = x[i - 1], ui = u[i - 1], oi = o[i - 1];
    // Both distances are positive inside the box; a negative one means that bound is passed.
    const double z1 = xi - ui, z2 = oi - xi;
    if (level >= 150) {
      wrunit::Text(" DETAIL-AUSGABE IN BNDAKT");
      wrunit::Int(" INDEX-NR.", i, 5);
      wrunit::Dbl(" U(I)", ui, 13, 6);
      wrunit::Dbl(" X(I)", xi, 13, 6);
      wrunit::Dbl(" O(I)", oi, 13, 6);
      wrunit::Dbl(" Z1=X(I)-U(I)", z1, 13, 6);
      wrunit::Dbl(" Z2=O(I)-X(I)", z2, 13, 6);
    }
    I32 err = 0;
    // Testing U first puts a variable with U = O, which meets both tests, into IAKUT only, so no
    // index lands in two sets.
    if (std::fabs(z1) <= *tol) {
      IPUT(n, nakut, iakut, &i, &err);
    } else if (std::fabs(z2) <= *tol) {
      IPUT(n, nakob, iakob, &i, &err);
    } else if (z1 > *tol && z2 > *tol) {
      // Spelled out instead of a plain else so that points outside the box, and NaN, for which
      // every comparison is false, reach the report below.
      IPUT(n, nfrei, ifrei, &i, &err);
    } else {
      wrunit::Text(" DIAGNOSE AUS BNDAKT");
      wrunit::Int(" KOEFFIZIENT", i, 5);
      wrunit::Text(" NICHT INNERHALB DER SCHRANKEN");
      *ierr = 1;
    }
    // An append failure replaces an earlier IERR of 1 and ends the loop; indices already appended
    // stay in their sets.
    if (err != 0) {
      *ierr = 3;
      break;
    }
  }
  if (level >= 100) wrunit::Text(" ENDE BNDAKT");
}

void BNDPAK(const I32* n, const I32* m, const I32* idx, const double* v, double* vout, I32* ierr) {
  *ierr = 0;
  I32 level = 0, status = 0;
  INQMSL(&level, &status);
  if (status != 0) {
    wrunit::Text(" FEHLER BEI INQMSL ");
    *ierr = 99;
    return;
  }
  if (level >= 100) {
    wrunit::Text(" START BNDPAK");
    wrunit::Text(" ");
    wrunit::Text(" DIE EINGABE-GROESSEN");
    wrunit::Int(" DIMENSION DES EINGABE-VEKTORS ", *n, 5);
    if (*n > 0) wrunit::DblMat(" EINGABE-VEKTOR: ", 1, 1, *n, v, 13, 6);
    wrunit::Int(" DIMENSION DES AUSGABE-VEKTORS ", *m, 5);
    if (*m > 0) wrunit::IntMat(" INDEX-VEKTOR: ", 1, 1, *m, idx, 5);
  }
  // IDX = (3, 1) with V = (10, 20, 30) gives (30, 10). VOUT must not share storage with V here:
  // the first store would overwrite V(1) before it is read.
  for (int i = 0; i < *m; ++i) vout[i] = v[idx[i] - 1];
  if (level >= 100) {
    wrunit::Text(" ");
    if (*m > 0) wrunit::DblMat(" AUSGABE-VEKTOR: ", 1, 1, *m, vout, 13, 6);
    wrunit::Text(" ENDE BNDPAK");
  }
}

// A gradient below -TOL means the function falls as the variable moves up into the box. G is
// indexed by variable number, not list position; an empty set gives true.
I32 BNDVZU(const I32* nakut, const double* g, const I32* iakut, const double* tol) {
  for (int j = 0; j < *nakut; ++j)
    if (g[iakut[j] - 1] < -*tol) return 0;
  return -1;
}

// Mirror of BNDVZU: at an upper bound the function falls into the box when the gradient is
// positive.
I32 BNDVZO(const I32* nakob, const double* g, const I32* iakob, const double* tol) {
  for (int j = 0; j < *nakob; ++j)
    if (g[iakob[j] - 1] > *tol) return 0;
  return -1;
}

}  // extern "C"
