// The readers of CIRCLE, CURVE and CONS.
#include <cmath>
#include <cstring>
#include <string>

#include "base/refroutines.h"
#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vda/vftparse.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool WriteDouble(int file, double v) {
  return VftWriteRecord(vft.unit[file], &v, sizeof v) == VFTIO_OK;
}
bool WriteInt(int file, int32_t v) {
  return VftWriteRecord(vft.unit[file], &v, sizeof v) == VFTIO_OK;
}

// The record after a slash that ends its record: the statement's
// continuation.  False when the input ends there.
bool Continue(int* status) {
  if (vft.ITOK <= vft.NTOK) return true;
  int more = 0;
  vftrec(&more, status);
  return *status == 0 && more != kVftFalse;
}

// The polynomial segments of a CURVE (dim 3, file VFT_CUR) or a CONS
// (dim 2, file VFT_CON) after the segment count `n`: the n + 1 break values,
// then per segment its order and dim * order coefficients.  A statement that
// breaks off is completed with filler records so that the file holds
// exactly what n declares.  Returns false when the element is invalid;
// *status non-zero ends the reader (5: a record could not be written).
bool ReadSegments(int dim, int file, int n, bool stepBack, int* status) {
  bool ok = true;
  double previous = 0.0;
  auto fail = [&]() {
    *status = 5;
    return false;
  };
  int j = 1;
  for (; j <= n + 1; ++j) {
    double p = 0.0;
    int got = VftComma(status);
    if (*status != 0) return false;
    if (got == GOT_VALUE) got = VftReal(&p, 43, stepBack, status);
    if (*status != 0) return false;
    if (got != GOT_VALUE) break;
    if (j > 1 && p <= previous) {
      VftReport(93, 6, status, {p, previous});
      if (*status != 0) return false;
      p = previous + 1.0;
    }
    if (!WriteDouble(file, p)) return fail();
    previous = p;
  }
  if (j <= n + 1) {
    VftReport(49, 8, status, {j, n});
    if (*status != 0) return false;
    for (; j <= n + 1; ++j)
      if (!WriteDouble(file, 0.0)) return fail();
    for (int i = 1; i <= n; ++i)
      if (!WriteInt(file, 0)) return fail();
    return false;
  }
  const long long room = VftRemainingBytes(vft.unit[VFT_IN]) + 81;
  for (int i = 1; i <= n && ok; ++i) {
    int k = 0;
    int got = VftComma(status);
    if (*status != 0) return false;
    if (got == GOT_VALUE) got = VftInt(&k, status);
    if (*status != 0) return false;
    if (got != GOT_VALUE) {
      // Broken before the order: the segment stands without coefficients.
      VftReport(51, 8, status, {0, i, 0});
      if (*status != 0) return false;
      k = 0;
      ok = false;
    } else if (k < 0 || 2LL * dim * k > room) {
      // A negative order, or more coefficients than the input can hold.
      VftReport(50, 9, status, {k});
      if (*status != 0) return false;
      k = 0;
      ok = false;
    }
    if (!WriteInt(file, k)) return fail();
    int c = 0;
    for (; ok && c < dim * k; ++c) {
      double a = 0.0;
      got = VftComma(status);
      if (*status != 0) return false;
      if (got == GOT_VALUE) got = VftReal(&a, 43, stepBack, status);
      if (*status != 0) return false;
      if (got != GOT_VALUE) {
        VftReport(51, 8, status, {c, i, k});
        if (*status != 0) return false;
        ok = false;
        break;
      }
      if (!WriteDouble(file, a)) return fail();
    }
    if (!ok) {
      for (; c < dim * k; ++c)
        if (!WriteDouble(file, 0.0)) return fail();
      for (int r = i + 1; r <= n; ++r)
        if (!WriteInt(file, 0)) return fail();
    }
  }
  return ok;
}

// The segment count after the slash; false when it is missing or wrong
// (then *n is 0 and the element is invalid).
bool ReadCount(int* n, int* status) {
  *n = 0;
  if (VftInt(n, status) != GOT_VALUE) {
    *n = 0;
    return false;
  }
  const long long room = VftRemainingBytes(vft.unit[VFT_IN]) + 81;
  if (*n < 0 || 2LL * (*n + 1LL) > room) {
    VftReport(48, 8, status, {*n});
    *n = 0;
    return false;
  }
  return true;
}

}  // namespace

void rdcirc(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  double v[12] = {};
  bool complete = false;
  if (VftSlash(status) != GOT_VALUE) {
    *ok = kVftFalse;
  } else if (!Continue(status)) {
    *ok = kVftFalse;
  } else {
    int i = 0;
    for (; i < 12; ++i) {
      int got = i == 0 ? GOT_VALUE : VftComma(status);
      if (*status != 0) return;
      if (got == GOT_VALUE) got = VftReal(&v[i], 43, false, status);
      if (*status != 0) return;
      if (got != GOT_VALUE) break;
    }
    complete = i == 12;
    if (!complete) *ok = kVftFalse;
    if (complete) VftTrailing(status);
  }
  if (*status != 0) return;
  for (int a = 10; a < 12; ++a) {
    v[a] = v[a] / 180.0 * kPi;
    if (v[a] > 2.0 * kPi) v[a] = 2.0 * kPi;
  }
  if (complete) {
    const double t = std::sqrt(epsmch());
    char name[9];
    std::memcpy(name, vft.ENAMEZ, 9);
    for (int axis = 0; axis < 2 && *ok != kVftFalse; ++axis) {
      double* a = &v[4 + 3 * axis];
      const double sq = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
      if (std::fabs(sq - 1.0) >= t) {
        VftReport(94, 5, status, {std::string(name, 8)});
        if (*status != 0) return;
        const double len = std::sqrt(sq);
        if (!(len > 0.0) || !std::isfinite(len)) {
          *ok = kVftFalse;  // no direction to make a unit axis of
          break;
        }
        for (int c = 0; c < 3; ++c) a[c] /= len;
      }
    }
    if (*ok != kVftFalse) {
      double* a = &v[4];
      double* b = &v[7];
      const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
      if (std::fabs(dot) >= t) {
        VftReport(95, 5, status, {std::string(name, 8)});
        if (*status != 0) return;
        // b - (a.b) a: the part of b across a.
        double p[3] = {b[0] - dot * a[0], b[1] - dot * a[1], b[2] - dot * a[2]};
        const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len <= t) {
          *ok = kVftFalse;  // the axes are parallel
        } else {
          for (int c = 0; c < 3; ++c) b[c] = p[c] / len;
        }
      }
    }
  }
  if (eincir(v, vft.ENAMEZ, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}

void rdcurv(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  char name[9];
  std::memcpy(name, vft.ENAMEZ, 9);
  int n = 0;
  bool good = false;
  if (VftSlash(status) != GOT_VALUE) {
    if (*status != 0) return;
  } else if (vft.ITOK > vft.NTOK) {
    VftReport(36, 9, status);
    if (*status != 0) return;
  } else {
    good = ReadCount(&n, status);
    if (*status != 0) return;
  }
  if (good) {
    good = ReadSegments(3, VFT_CUR, n, true, status);
    if (*status != 0) {
      if (*status == 5) *ok = kVftFalse;
      return;
    }
    if (good) VftTrailing(status);
    if (*status != 0) return;
  } else {
    // Only the single break value of no segment.
    double zero = 0.0;
    if (VftWriteRecord(vft.unit[VFT_CUR], &zero, sizeof zero) != VFTIO_OK) {
      *ok = kVftFalse;
      *status = 5;
      return;
    }
  }
  if (!good) *ok = kVftFalse;
  if (eincur(n, name, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}

void rdcons(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  char name[9], surf[9] = "        ", curve[9] = "        ";
  std::memcpy(name, vft.ENAMEZ, 9);
  double s[2] = {0.0, 0.0};
  int n = 0;
  bool good = false;
  auto head = [&]() {
    if (VftSlash(status) != GOT_VALUE) return false;
    if (vft.ITOK > vft.NTOK) {
      VftReport(36, 9, status);
      return false;
    }
    if (VftName(surf, nullptr, status) != GOT_VALUE || *status != 0) return false;
    if (VftComma(status) != GOT_VALUE || *status != 0) return false;
    if (VftName(curve, nullptr, status) != GOT_VALUE || *status != 0) return false;
    for (double& v : s) {
      if (VftComma(status) != GOT_VALUE || *status != 0) return false;
      if (VftReal(&v, 43, false, status) != GOT_VALUE || *status != 0) return false;
    }
    if (VftComma(status) != GOT_VALUE || *status != 0) return false;
    return ReadCount(&n, status);
  };
  good = head();
  if (*status != 0) return;
  // The first record: s1, s2 and the segment count.
  unsigned char first[2 * sizeof(double) + sizeof(int32_t)];
  const int32_t count = n;
  std::memcpy(first, s, sizeof s);
  std::memcpy(first + sizeof s, &count, sizeof count);
  if (VftWriteRecord(vft.unit[VFT_CON], first, sizeof first) != VFTIO_OK) {
    *ok = kVftFalse;
    *status = 5;
    return;
  }
  if (good) {
    good = ReadSegments(2, VFT_CON, n, false, status);
    if (*status != 0) {
      if (*status == 5) *ok = kVftFalse;
      return;
    }
    if (good) VftTrailing(status);
    if (*status != 0) return;
  } else {
    for (int j = 0; j <= n; ++j) {
      double zero = 0.0;
      if (VftWriteRecord(vft.unit[VFT_CON], &zero, sizeof zero) != VFTIO_OK) {
        *ok = kVftFalse;
        *status = 5;
        return;
      }
    }
  }
  if (!good) *ok = kVftFalse;
  if (eincon(name, surf, curve, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}
