// Phase 2 of the translator: every element and each of its transformed
// copies handed to the modeller side, kind by kind.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "geom/vda/vfs_access.h"
#include "geom/vda/vfs_modeller.h"
#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"

namespace {

constexpr int kMaxEntries = 128;
constexpr int kMaxSegments = 75000;
constexpr int kMaxPatches = 10000;
constexpr int kMaxOrder = 16;
constexpr int kMaxLists = 256;
constexpr int kMaxListEntries = 32;
constexpr int kMaxMembers = 100000;

// Stage results: 0, or 1 for a failure that ends the stage.
enum { kDone = 0, kFailed = 1 };

std::string Name8(const VfsAccess& a) { return std::string(a.name, 8); }

bool Read(int file, void* data, std::size_t size) {
  std::size_t got = 0;
  return VftReadRecord(vft.unit[file], data, size, &got) == VFTIO_OK && got == size;
}
bool Write(int file, const void* data, std::size_t size) {
  return VftWriteRecord(vft.unit[file], data, size) == VFTIO_OK;
}

void Rotate(const double t[12], double v[3], bool translate) {
  const double in[3] = {v[0], v[1], v[2]};
  for (int r = 0; r < 3; ++r)
    v[r] = t[3 * r] * in[0] + t[3 * r + 1] * in[1] + t[3 * r + 2] * in[2] +
           (translate ? t[9 + r] : 0.0);
}

// The name as the modeller side takes it: 8 characters and a NUL.
struct Handed {
  char text[9];
  explicit Handed(const VfsAccess& a) {
    std::memcpy(text, a.name, 8);
    text[8] = '\0';
  }
};

// The transformation of a copy (identity for an element itself).
bool Matrix(const VfsAccess& a, double t[12], int32_t* copyNumber) {
  *copyNumber = 0;
  if (!a.copy) return false;
  int32_t offset = 0;
  nxtran(t, &offset, copyNumber);
  return true;
}

int cvpoin(int* count) {
  VfsAccess a;
  while (nxpoin(&a)) {
    double t[12];
    int32_t k = 0;
    Matrix(a, t, &k);
    if (!a.valid) continue;
    Handed n(a);
    int error = 0;
    vfsSetEntityNumber(a.id);
    conPoint(n.text, 9, &a.values[0], &a.values[1], &a.values[2], &error);
    if (error != 0) return kFailed;
    ++*count;
  }
  return kDone;
}

// PSET (3 values an entry) and MDI (6).
int cvEntries(bool mdi, int* count) {
  const int per = mdi ? 6 : 3;
  const int file = mdi ? VFT_MDI : VFT_PSE;
  VfsAccess a;
  std::vector<double> saved, work;
  while (mdi ? nxmdi(&a) : nxpset(&a)) {
    double t[12];
    int32_t k = 0;
    const bool copy = Matrix(a, t, &k);
    if (!copy) {
      const int n = std::max(a.counts[0], 0);
      saved.clear();
      for (int i = 0; i < n; ++i) {
        double e[6];
        std::size_t got = 0;
        const int r = VftReadRecord(vft.unit[file], e, sizeof(double) * per, &got);
        if (r == VFTIO_END) return kDone;  // the file ends inside the element
        if (r != VFTIO_OK) return kFailed;
        if (i < kMaxEntries) saved.insert(saved.end(), e, e + per);
      }
      if (n > kMaxEntries && a.valid && VftMessage(mdi ? 90 : 67, 4, {Name8(a), kMaxEntries}) != 0)
        return kFailed;
    }
    if (!a.valid) continue;
    work = saved;
    if (copy)
      for (std::size_t i = 0; i + per <= work.size(); i += per) {
        Rotate(t, &work[i], true);
        if (mdi) Rotate(t, &work[i + 3], false);
      }
    Handed name(a);
    int entries = static_cast<int>(work.size()) / per, error = 0;
    vfsSetEntityNumber(a.id);
    if (mdi)
      conMdi(name.text, 9, &entries, work.data(), &error);
    else
      conPointSet(name.text, 9, &entries, work.data(), &error);
    if (error > 0) return kFailed;
    if (error == 0) ++*count;
  }
  return kDone;
}

int cvcirc(int* count) {
  VfsAccess a;
  while (nxcirc(&a)) {
    double t[12];
    int32_t k = 0;
    Matrix(a, t, &k);
    if (!a.valid) continue;
    Handed n(a);
    int error = 0;
    vfsSetEntityNumber(a.id);
    conCircle(n.text, 9, a.values, &error);
    if (error > 0) return kFailed;
    if (error == 0) ++*count;
  }
  return kDone;
}

// A polynomial curve (CURVE dim 3, CONS dim 2) kept to the limits.
struct Poly {
  std::vector<double> breaks;
  std::vector<int> orders;
  std::vector<std::vector<double>> coefs;
  bool usable = true;  // increasing breaks, every order at least 1
};

// Reads n segments of an element file: the breakpoints, then per segment
// the order and dim * order coefficients; keeps 75000 segments and the 16
// lowest powers of each coordinate.  *cut receives the first order above
// 16 (0 for none).
bool ReadPoly(int file, int dim, int n, Poly& p, int* cut) {
  *cut = 0;
  n = std::max(n, 0);
  const int kept = std::min(n, kMaxSegments);
  p = Poly();
  for (int j = 0; j <= n; ++j) {
    double b = 0.0;
    if (!Read(file, &b, sizeof b)) return false;
    if (j <= kept) p.breaks.push_back(b);
  }
  for (int i = 0; i < n; ++i) {
    int32_t k = 0;
    if (!Read(file, &k, sizeof k)) return false;
    k = std::max(k, 0);
    std::vector<double> c(static_cast<std::size_t>(dim) * k);
    for (double& v : c)
      if (!Read(file, &v, sizeof v)) return false;
    if (i >= kept) continue;
    const int order = std::min<int>(k, kMaxOrder);
    if (k > kMaxOrder && *cut == 0) *cut = k;
    std::vector<double> low(static_cast<std::size_t>(dim) * order);
    for (int d = 0; d < dim; ++d)
      for (int m = 0; m < order; ++m) low[d * order + m] = c[static_cast<std::size_t>(d) * k + m];
    p.orders.push_back(order);
    p.coefs.push_back(std::move(low));
  }
  for (std::size_t j = 1; j < p.breaks.size(); ++j)
    if (!(p.breaks[j] > p.breaks[j - 1])) p.usable = false;
  for (int o : p.orders)
    if (o < 1) p.usable = false;
  if (p.orders.empty()) p.usable = false;
  return true;
}

bool SavePoly(const Poly& p) {
  if (VftRewind(vft.unit[VFT_TMP]) != VFTIO_OK) return false;
  if (!Write(VFT_TMP, p.breaks.data(), sizeof(double) * p.breaks.size())) return false;
  for (std::size_t i = 0; i < p.orders.size(); ++i) {
    const int32_t k = p.orders[i];
    if (!Write(VFT_TMP, &k, sizeof k)) return false;
    if (!Write(VFT_TMP, p.coefs[i].data(), sizeof(double) * p.coefs[i].size())) return false;
  }
  return true;
}

bool LoadPoly(int dim, Poly& p) {
  if (VftRewind(vft.unit[VFT_TMP]) != VFTIO_OK) return false;
  if (!Read(VFT_TMP, p.breaks.data(), sizeof(double) * p.breaks.size())) return false;
  for (std::size_t i = 0; i < p.orders.size(); ++i) {
    int32_t k = 0;
    if (!Read(VFT_TMP, &k, sizeof k) || k != p.orders[i]) return false;
    if (!Read(VFT_TMP, p.coefs[i].data(), sizeof(double) * dim * k)) return false;
  }
  return true;
}

int cvcurv(int* count) {
  VfsAccess a;
  Poly p;
  while (nxcurv(&a)) {
    double t[12];
    int32_t k = 0;
    const bool copy = Matrix(a, t, &k);
    const int layer = a.used != 0 ? -99 : 0;
    if (!copy) {
      const int n = a.counts[0];
      if (n > kMaxSegments && a.valid && VftMessage(68, 4, {Name8(a), kMaxSegments, n}) != 0)
        return kFailed;
      int cut = 0;
      if (!ReadPoly(VFT_CUR, 3, n, p, &cut)) return kFailed;
      if (a.valid && !SavePoly(p)) return kFailed;
    } else {
      if (!LoadPoly(3, p)) return kFailed;
      for (std::size_t i = 0; i < p.orders.size(); ++i) {
        const int o = p.orders[i];
        for (int m = 0; m < o; ++m) {
          double v[3] = {p.coefs[i][m], p.coefs[i][o + m], p.coefs[i][2 * o + m]};
          Rotate(t, v, m == 0);
          for (int d = 0; d < 3; ++d) p.coefs[i][d * o + m] = v[d];
        }
      }
    }
    if (!a.valid || !p.usable) continue;
    Handed name(a);
    int n = static_cast<int>(p.orders.size()), error = 0, layerArg = layer;
    vfsSetEntityNumber(a.id);
    conCurveBegin(name.text, 9, &n, p.breaks.data(), &layerArg, &error);
    for (int i = 0; i < n && error == 0; ++i)
      conCurveSegment(&i, &p.orders[i], p.coefs[i].data(), &error);
    if (error == 0) conCurveEnd(&error);
    int freeError = 0;
    conCurveFree(&freeError);
    if (error != 0 || freeError != 0) return kFailed;
    ++*count;
  }
  return kDone;
}

// A surface kept to the limits.
struct Surf {
  int nu = 0, nv = 0;
  std::vector<double> bu, bv;
  std::vector<int> ku, kv;
  std::vector<std::vector<double>> coefs;
  bool usable = true;
};

int cvsurf(int* count) {
  VfsAccess a;
  Surf s;
  while (nxsurf(&a)) {
    double t[12];
    int32_t k = 0;
    const bool copy = Matrix(a, t, &k);
    if (!copy) {
      const int nu = a.counts[0], nv = a.counts[1];
      if (a.valid && nu > kMaxPatches && VftMessage(69, 4, {Name8(a), nu, kMaxPatches}) != 0)
        return kFailed;
      if (a.valid && nv > kMaxPatches && VftMessage(70, 4, {Name8(a), nv, kMaxPatches}) != 0)
        return kFailed;
      s = Surf();
      s.nu = std::min(std::max(nu, 0), kMaxPatches);
      s.nv = std::min(std::max(nv, 0), kMaxPatches);
      for (int d = 0; d < 2; ++d) {
        const int n = d == 0 ? nu : nv;
        const int kept = d == 0 ? s.nu : s.nv;
        std::vector<double>& b = d == 0 ? s.bu : s.bv;
        for (int j = 0; j <= n; ++j) {
          double v = 0.0;
          if (!Read(VFT_SUR, &v, sizeof v)) return kFailed;
          if (j <= kept) b.push_back(v);
        }
      }
      const long long patches =
          nu > 0 && nv > 0 ? static_cast<long long>(nu) * static_cast<long long>(nv) : 0;
      bool warnedU = false, warnedV = false;
      for (long long q = 0; q < patches; ++q) {
        int32_t o[2] = {0, 0};
        if (!Read(VFT_SUR, &o[0], sizeof o[0]) || !Read(VFT_SUR, &o[1], sizeof o[1]))
          return kFailed;
        o[0] = std::max(o[0], 0);
        o[1] = std::max(o[1], 0);
        const long long total = 3LL * o[0] * o[1];
        std::vector<double> c(static_cast<std::size_t>(total));
        for (double& v : c)
          if (!Read(VFT_SUR, &v, sizeof v)) return kFailed;
        if (q % nu >= s.nu || q / nu >= s.nv) continue;
        const int cu = std::min<int>(o[0], kMaxOrder), cv = std::min<int>(o[1], kMaxOrder);
        if (a.valid && o[0] > kMaxOrder && !warnedU) {
          warnedU = true;
          if (VftMessage(71, 4, {static_cast<int>(o[0]), Name8(a), kMaxOrder}) != 0) return kFailed;
        }
        if (a.valid && o[1] > kMaxOrder && !warnedV) {
          warnedV = true;
          if (VftMessage(72, 4, {static_cast<int>(o[1]), Name8(a), kMaxOrder}) != 0) return kFailed;
        }
        std::vector<double> low(3ULL * cu * cv);
        for (int d = 0; d < 3; ++d)
          for (int jv = 0; jv < cv; ++jv)
            for (int ju = 0; ju < cu; ++ju)
              low[(d * cv + jv) * cu + ju] =
                  c[static_cast<std::size_t>((static_cast<long long>(d) * o[1] + jv) * o[0] + ju)];
        s.ku.push_back(cu);
        s.kv.push_back(cv);
        s.coefs.push_back(std::move(low));
        if (cu < 1 || cv < 1) s.usable = false;
      }
      if (s.coefs.empty()) s.usable = false;
      for (const std::vector<double>* b : {&s.bu, &s.bv})
        for (std::size_t j = 1; j < b->size(); ++j)
          if (!((*b)[j] > (*b)[j - 1])) s.usable = false;
      if (a.valid) {
        if (VftRewind(vft.unit[VFT_TMP]) != VFTIO_OK) return kFailed;
        const int32_t dims[2] = {s.nu, s.nv};
        if (!Write(VFT_TMP, dims, sizeof dims)) return kFailed;
        for (std::size_t q = 0; q < s.coefs.size(); ++q) {
          const int32_t o[2] = {s.ku[q], s.kv[q]};
          if (!Write(VFT_TMP, o, sizeof o) ||
              !Write(VFT_TMP, s.coefs[q].data(), sizeof(double) * s.coefs[q].size()))
            return kFailed;
        }
      }
    } else {
      if (VftRewind(vft.unit[VFT_TMP]) != VFTIO_OK) return kFailed;
      int32_t dims[2];
      if (!Read(VFT_TMP, dims, sizeof dims) || dims[0] != s.nu || dims[1] != s.nv) return kFailed;
      for (std::size_t q = 0; q < s.coefs.size(); ++q) {
        int32_t o[2];
        if (!Read(VFT_TMP, o, sizeof o) ||
            !Read(VFT_TMP, s.coefs[q].data(), sizeof(double) * s.coefs[q].size()))
          return kFailed;
        const int cu = s.ku[q], cv = s.kv[q];
        for (int jv = 0; jv < cv; ++jv)
          for (int ju = 0; ju < cu; ++ju) {
            const int j = jv * cu + ju, block = cu * cv;
            double v[3] = {s.coefs[q][j], s.coefs[q][block + j], s.coefs[q][2 * block + j]};
            Rotate(t, v, j == 0);
            for (int d = 0; d < 3; ++d) s.coefs[q][d * block + j] = v[d];
          }
      }
    }
    if (!a.valid || !s.usable) continue;
    Handed name(a);
    int nu = s.nu, nv = s.nv, error = 0;
    vfsSetEntityNumber(a.id);
    conSurfBegin(name.text, 9, &nu, &nv, s.bu.data(), s.bv.data(), &error);
    for (int q = 0; q < static_cast<int>(s.coefs.size()) && error == 0; ++q)
      conSurfPatch(&q, &s.ku[q], &s.kv[q], s.coefs[q].data(), &error);
    if (error == 0) conSurfEnd(&error);
    int freeError = 0;
    conSurfFree(&freeError);
    if (error != 0 || freeError != 0) return kFailed;
    ++*count;
  }
  return kDone;
}

int cvcons(int* count) {
  VfsAccess a;
  Poly p;
  int32_t curveId = -1, surfId = -1;
  while (nxcons(&a)) {
    double t[12];
    int32_t k = 0;
    const bool copy = Matrix(a, t, &k);
    if (!copy) {
      unsigned char first[2 * sizeof(double) + sizeof(int32_t)];
      if (!Read(VFT_CON, first, sizeof first)) return kFailed;
      int32_t n = 0;
      std::memcpy(&n, first + 2 * sizeof(double), sizeof n);
      if (n > kMaxSegments && a.valid && VftMessage(68, 4, {Name8(a), kMaxSegments, n}) != 0)
        return kFailed;
      int cut = 0;
      if (!ReadPoly(VFT_CON, 2, n, p, &cut)) return kFailed;
      if (cut > 0 && a.valid && VftMessage(77, 4, {cut, Name8(a), kMaxOrder}) != 0) return kFailed;
      if (a.valid && !SavePoly(p)) return kFailed;
      curveId = a.refs[0];
      surfId = a.refs[1];
    } else if (!LoadPoly(2, p)) {
      return kFailed;
    }
    if (!a.valid || !p.usable) continue;
    int32_t c = curveId >= 0 ? curveId + k : -1, s = surfId >= 0 ? surfId + k : -1;
    Handed name(a);
    int n = static_cast<int>(p.orders.size()), error = 0;
    vfsSetEntityNumber(a.id);
    conConsBegin(name.text, 9, &c, &s, &n, p.breaks.data(), &error);
    for (int i = 0; i < n && error == 0; ++i)
      conConsSegment(&i, &p.orders[i], p.coefs[i].data(), &error);
    if (error == 0) conConsEnd(&error);
    int freeError = 0;
    conConsFree(&freeError);
    if (error > 0 || freeError != 0) return kFailed;
    if (error == 0) ++*count;
  }
  return kDone;
}

struct Bound {
  std::vector<int32_t> ids;
  std::vector<double> starts, ends;
};

int cvface(int* count) {
  VfsAccess a;
  std::vector<Bound> lists;
  int32_t surfId = -1;
  while (nxface(&a)) {
    double t[12];
    int32_t k = 0;
    const bool copy = Matrix(a, t, &k);
    if (!copy) {
      const int m = std::max(a.counts[0], 0);
      if (m > kMaxLists && a.valid && VftMessage(79, 4, {m, Name8(a), kMaxLists}) != 0)
        return kFailed;
      lists.clear();
      for (int i = 0; i < m; ++i) {
        int32_t n = 0;
        if (!Read(VFT_FAC, &n, sizeof n)) return kFailed;
        if (n > kMaxListEntries && a.valid && i < kMaxLists &&
            VftMessage(80, 4, {static_cast<int>(n), Name8(a), kMaxListEntries}) != 0)
          return kFailed;
        Bound b;
        for (int j = 0; j < n; ++j) {
          unsigned char rec[9 + 2 * sizeof(double)];
          if (!Read(VFT_FAC, rec, sizeof rec)) return kFailed;
          if (j >= kMaxListEntries) continue;
          double v[2];
          std::memcpy(v, rec + 9, sizeof v);
          b.ids.push_back(consid(reinterpret_cast<const char*>(rec)));
          b.starts.push_back(v[0]);
          b.ends.push_back(v[1]);
        }
        if (i < kMaxLists) lists.push_back(std::move(b));
      }
      surfId = a.refs[1];
      if (a.valid) {
        if (VftRewind(vft.unit[VFT_TMP]) != VFTIO_OK) return kFailed;
        for (const Bound& b : lists) {
          const int32_t n = static_cast<int32_t>(b.ids.size());
          std::vector<double> triples;
          for (int j = 0; j < n; ++j) {
            triples.push_back(b.ids[j]);
            triples.push_back(b.starts[j]);
            triples.push_back(b.ends[j]);
          }
          if (!Write(VFT_TMP, &n, sizeof n) ||
              !Write(VFT_TMP, triples.data(), sizeof(double) * triples.size()))
            return kFailed;
        }
      }
    } else {
      if (VftRewind(vft.unit[VFT_TMP]) != VFTIO_OK) return kFailed;
      for (Bound& b : lists) {
        int32_t n = 0;
        if (!Read(VFT_TMP, &n, sizeof n) || n != static_cast<int32_t>(b.ids.size())) return kFailed;
        std::vector<double> triples(3 * static_cast<std::size_t>(n));
        if (!Read(VFT_TMP, triples.data(), sizeof(double) * triples.size())) return kFailed;
        for (int j = 0; j < n; ++j) {
          const int32_t id = static_cast<int32_t>(triples[3 * j]);
          b.ids[j] = id >= 0 ? id + k : -1;
        }
      }
    }
    if (!a.valid || lists.empty()) continue;
    Handed name(a);
    int32_t s = surfId >= 0 ? surfId + k : -1;
    int m = static_cast<int>(lists.size()), error = 0;
    vfsSetEntityNumber(a.id);
    conFaceBegin(name.text, 9, &s, &m, &error);
    for (int i = 0; i < m && error == 0; ++i) {
      int n = static_cast<int>(lists[i].ids.size());
      conFaceLoop(&i, &n, lists[i].ids.data(), lists[i].starts.data(), lists[i].ends.data(),
                  &error);
    }
    if (error == 0) conFaceEnd(&error);
    int freeError = 0;
    conFaceFree(&freeError);
    if (error > 0 || freeError != 0) return kFailed;
    if (error == 0) ++*count;
    // A copy read the lists back shifted: restore the element's own ids.
    if (copy)
      for (Bound& b : lists)
        for (int32_t& id : b.ids)
          if (id >= 0) id -= k;
  }
  return kDone;
}

int cvgrou(int* count) {
  VfsAccess a;
  std::vector<int32_t> saved;
  while (nxgrou(&a)) {
    double t[12];
    int32_t k = 0;
    const bool copy = Matrix(a, t, &k);
    if (!copy) {
      saved.clear();
      int32_t m = 0;
      int total = 0;
      while (nxgmem(&m)) {
        ++total;
        if (total <= kMaxMembers) saved.push_back(m);
      }
      if (total > kMaxMembers && a.valid && VftMessage(91, 6, {Name8(a), total, kMaxMembers}) != 0)
        return kFailed;
    }
    if (!a.valid) continue;
    if (saved.empty()) {
      if (VftMessage(92, 4, {Name8(a)}) != 0) return kFailed;
      continue;
    }
    std::vector<int32_t> members = saved;
    if (copy)
      for (int32_t& m : members) m = m > 0 ? m + k : m < 0 ? -(-m + k) : 0;
    Handed name(a);
    int n = static_cast<int>(members.size()), error = 0;
    vfsSetGroupNumber(a.id);
    conGroup(name.text, 9, &n, members.data(), &error);
    if (error != 0) return kFailed;
    ++*count;
  }
  return kDone;
}

}  // namespace

void vftconv(int* total, int* status) {
  *total = 0;
  *status = 0;
  VfsAccessReset();
  struct Stage {
    int (*run)(int*);
    int status;
    int slot;
  };
  static const Stage kStages[] = {
      {&cvpoin, 1, 1},
      {[](int* c) { return cvEntries(false, c); }, 2, 2},
      {[](int* c) { return cvEntries(true, c); }, 3, 3},
      {&cvcurv, 4, 4},
      {&cvcirc, 5, 5},
      {&cvsurf, 6, 6},
      {&cvcons, 6, 7},
      {&cvface, 6, 9},
      {&cvgrou, 6, 8},
  };
  for (const Stage& s : kStages) {
    int count = 0;
    const int failed = s.run(&count);
    vft.CVCNT[s.slot] = count;
    if (failed != kDone) {
      *status = s.status;
      break;
    }
  }
  for (int k = 1; k <= 12; ++k) *total += vft.CVCNT[k];
  VfsAccessReset();
}
