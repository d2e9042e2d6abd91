// Scattered-data interpolation with compactly supported radial basis
// functions.
#include "base/interpolat.h"

#include "base/memory.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Memory of this module comes from the tracked allocator under its name.
constexpr const char* kSource = "interpolat";
// A request for zero bytes is raised to one.
#define NUM_ALLOC0(size) MemAlloc0F2((size) == 0 ? 1 : (size), kSource, __LINE__)
// Passes the address of the pointer, so the argument must be a variable or member, not an
// expression.
#define NUM_FREE(p) MemFreeF2(&(p), kSource, __LINE__)

constexpr double kCoupling = 0.2;  // weight of the other coordinates in the transform
// Caps the neighbour list in Build, where the point itself takes one entry, and also scales the
// support radius.
constexpr int kMaxNeighbours = 100;
constexpr int kLeafSize = 50;
constexpr int kListStep = 30;

// Falls from 1 at t = 0 to 0 at t = 1 and stays 0 beyond, which lets callers skip points outside
// their radius. For t = 0.5 it gives 0.0625 · 3 = 0.1875.
double Phi(double t) {
  if (t >= 1.0) return 0.0;
  const double u = 1.0 - t;
  return u * u * u * u * (4.0 * t + 1.0);
}

// Transformed coordinate j of a point given by coordinate accessor x.
template <typename X>
double Transform(int d, int j, X x) {
  // With d = 2 the point (1, 2) becomes (1.4, 2.2).
  double sum = 0.0;
  for (int k = 0; k < d; ++k)
    if (k != j) sum += x(k);
  return x(j) + kCoupling * sum;
}

// A coordinate in which all data points agree has extent 0; the width 1 avoids a division by zero
// and maps those points to 0.
double Width(const tMatrixNxM* minmax, int j) {
  const double w = minmax->a[1][j] - minmax->a[0][j];
  return w == 0.0 ? 1.0 : w;
}

// Only parent and box are set here. The list fields and child links rely on zeroed memory: a null
// low marks a leaf, and AddPoint starts from count and capacity 0.
tInterpolationNode* NewNode(int d, tInterpolationNode* parent) {
  auto* node = static_cast<tInterpolationNode*>(NUM_ALLOC0(sizeof(tInterpolationNode)));
  if (node == nullptr) return nullptr;
  node->parent = parent;
  node->box = MAT_AllocMatrixNxM(2, d);
  if (node->box == nullptr) {
    NUM_FREE(node);
    return nullptr;
  }
  return node;
}

bool AddPoint(tInterpolationNode* node, int index) {
  if (node->count == node->capacity) {
    int* grown =
        MemReAllocF2(&node->points, sizeof(int) * (node->capacity + kListStep), kSource, __LINE__);
    if (grown == nullptr) return false;
    node->points = grown;
    node->capacity += kListStep;
  }
  node->points[node->count++] = index;
  return true;
}

// Each child link is cleared before the child is pushed, so a node seen again on top of the stack
// moves on to its next child and is freed once both links are null. A null root is accepted, which
// SplitNode needs when a child could not be allocated.
void FreeTree(tInterpolationNode* root) {
  // Children before their parent, without recursion.
  std::vector<tInterpolationNode*> stack;
  if (root != nullptr) stack.push_back(root);
  while (!stack.empty()) {
    tInterpolationNode* node = stack.back();
    if (node->low != nullptr) {
      stack.push_back(node->low);
      node->low = nullptr;
      continue;
    }
    if (node->high != nullptr) {
      stack.push_back(node->high);
      node->high = nullptr;
      continue;
    }
    stack.pop_back();
    NUM_FREE(node->points);
    MAT_FreeMatrixNxM(node->box);
    NUM_FREE(node);
  }
}

// Sets the box extent along coordinate j from the node's own points.
void BoxAlong(tInterpolationNode* node, const tInterpolation* ip, int j) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (int p = 0; p < node->count; ++p) {
    const double t = ip->data->a[j][node->points[p]];
    lo = std::fmin(lo, t);
    hi = std::fmax(hi, t);
  }
  node->box->a[0][j] = lo;
  node->box->a[1][j] = hi;
}

// Splits the node if that pays; returns false only when memory ran out.
// New children are pushed on `pending` (high first, so low is split first).
bool SplitNode(tInterpolation* ip, tInterpolationNode* node,
               std::vector<tInterpolationNode*>& pending) {
  // A node that kept all its parent's points gained nothing from that split and stays a leaf,
  // which ends the subdivision. The root gets -1, which no count equals.
  const int parent_count = node->parent != nullptr ? node->parent->count : -1;
  if (node->count <= kLeafSize || node->count == parent_count) return true;
  const int d = ip->d;
  int best_coord = 0;
  double best_value = 0.0;
  long best_score = -1;
  for (int j = 0; j < d; ++j) {
    const double lo = node->box->a[0][j];
    const double w = node->box->a[1][j] - lo;
    for (int k = 0; k <= 5; ++k) {
      // Tries six cuts between 30% and 70% of the box extent: 0.30, 0.38, 0.46, 0.54, 0.62 and
      // 0.70.
      const double h = lo + w * (0.3 + 0.4 * k / 5.0);
      long above_minus_below = 0, straddling = 0;
      for (int p = 0; p < node->count; ++p) {
        const int i = node->points[p];
        const double t = ip->data->a[j][i];
        const double r = ip->radius[i];
        if (t - r > h)
          ++above_minus_below;
        else if (t + r < h)
          --above_minus_below;
        else
          ++straddling;
      }
      // The lowest score wins and ties keep the earlier candidate. Straddling points count double
      // because they go into both children: 25 above, 20 below and 15 straddling give 5 + 30 = 35.
      const long score = std::labs(above_minus_below) + 2 * straddling;
      if (best_score < 0 || score < best_score) {
        best_score = score;
        best_coord = j;
        best_value = h;
      }
    }
  }
  tInterpolationNode* low = NewNode(d, node);
  tInterpolationNode* high = NewNode(d, node);
  bool ok = low != nullptr && high != nullptr;
  for (int p = 0; ok && p < node->count; ++p) {
    const int i = node->points[p];
    const double t = ip->data->a[best_coord][i];
    const double r = ip->radius[i];
    // A point goes to every side its support interval reaches. One that only touches the cut from
    // above is left out of low, one that only touches it from below is left out of high; their φ
    // is 0 there, so a single leaf is enough for evaluation.
    if (t - r < best_value) ok = AddPoint(low, i);
    if (ok && t + r > best_value) ok = AddPoint(high, i);
  }
  // When both children hold the full list the split is dropped and the node stays a leaf. The
  // result is then true, while a failed allocation gives false.
  if (!ok || (low->count == node->count && high->count == node->count)) {
    FreeTree(low);
    FreeTree(high);
    return ok;
  }
  node->splitCoord = best_coord;
  node->splitValue = best_value;
  node->low = low;
  node->high = high;
  // The indices now live in the children, but count is kept because SplitNode compares each child
  // with it.
  NUM_FREE(node->points);
  node->points = nullptr;
  node->capacity = 0;
  for (tInterpolationNode* child : {low, high}) {
    for (int r = 0; r < 2; ++r)
      for (int j = 0; j < d; ++j) child->box->a[r][j] = node->box->a[r][j];
    // Only the split coordinate is tightened to the child's own points; the others keep the
    // parent's extent.
    BoxAlong(child, ip, best_coord);
  }
  pending.push_back(high);
  pending.push_back(low);
  return true;
}

// Needs the normalised data and all radii in place. On failure the partial tree stays attached to
// ip->root, where MAT_CleanupInterpolation frees it.
bool BuildTree(tInterpolation* ip) {
  ip->root = NewNode(ip->d, nullptr);
  if (ip->root == nullptr) return false;
  for (int i = 0; i < ip->n; ++i)
    if (!AddPoint(ip->root, i)) return false;
  for (int j = 0; j < ip->d; ++j) BoxAlong(ip->root, ip, j);
  std::vector<tInterpolationNode*> pending{ip->root};
  while (!pending.empty()) {
    tInterpolationNode* node = pending.back();
    pending.pop_back();
    if (!SplitNode(ip, node, pending)) return false;
  }
  return true;
}

// The matrix sizes are checked before ranges is indexed. The points themselves are not compared
// with ranges.
bool SetupValid(const tInterpolationSetup* s) {
  if (s == nullptr || s->dimension <= 0 || s->outputCount <= 0 || s->pointCount <= 0) return false;
  const tMatrixNxM* p = s->points;
  const tMatrixNxM* v = s->values;
  const tMatrixNxM* r = s->ranges;
  if (p == nullptr || v == nullptr || r == nullptr) return false;
  if (p->n != s->dimension || p->m != s->pointCount) return false;
  if (v->n != s->outputCount || v->m != s->pointCount) return false;
  if (r->n != 2 || r->m != s->dimension) return false;
  for (int j = 0; j < s->dimension; ++j)
    if (r->a[1][j] < r->a[0][j]) return false;
  return true;
}

// Squared distance of the L nearest points (the point itself first) in
// normalised coordinates; returns that of the last entry, or −1 when
// another point coincides with point i.
double NeighbourRadiusSquared(const tInterpolation* ip, int i, int L, std::vector<double>& dist) {
  const int d = ip->d;
  const int n = ip->n;
  int count = 1;
  dist[0] = 0.0;
  for (int step = 1; step < n; ++step) {
    const int c = (i + step) % n;
    double sum = 0.0;
    bool rejected = false;
    for (int j = 0; j < d; ++j) {
      const double diff = ip->data->a[j][c] - ip->data->a[j][i];
      sum += diff * diff;
      // The partial sum can only grow, so once it exceeds the largest kept entry of a full list
      // the remaining coordinates cannot matter.
      if (count == L && sum > dist[L - 1]) {
        rejected = true;
        break;
      }
    }
    if (rejected) continue;
    // Insert behind all entries with smaller or equal distance.
    int pos = count;
    while (pos > 1 && dist[pos - 1] > sum) --pos;
    if (count == L && pos == L) continue;  // would drop out again at once
    // A full list loses its last entry. With L = 4, dist {0, 1, 4, 9} and sum 2, pos is 2 and the
    // list becomes {0, 1, 2, 4}.
    const int last = count < L ? count : L - 1;
    for (int q = last; q > pos; --q) dist[q] = dist[q - 1];
    dist[pos] = sum;
    if (count < L) ++count;
  }
  if (count > 1 && dist[1] == 0.0) return -1.0;
  return dist[count - 1];
}

// Fills ip in dependency order: normalised data, radii, coefficients, then the tree. An early
// return leaves partial allocations in ip for the caller to clean up; only the system matrix,
// index and rhs are released here.
int Build(const tInterpolationSetup* s, tInterpolation* ip) {
  const int d = s->dimension, m = s->outputCount, n = s->pointCount;
  ip->d = d;
  ip->m = m;
  ip->n = n;
  ip->data = MAT_AllocMatrixNxM(d, n);
  ip->minmax = MAT_AllocMatrixNxM(2, d);
  ip->ranges = MAT_CloneMatrixNxM(s->ranges);
  ip->radius = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  ip->coef = MAT_AllocMatrixNxM(n, m);
  ip->work = static_cast<double*>(NUM_ALLOC0(sizeof(double) * d));
  if (ip->data == nullptr || ip->minmax == nullptr || ip->ranges == nullptr ||
      ip->radius == nullptr || ip->coef == nullptr || ip->work == nullptr)
    return INTERPOL_NO_MEMORY;

  for (int j = 0; j < d; ++j) {
    ip->minmax->a[0][j] = std::numeric_limits<double>::infinity();
    ip->minmax->a[1][j] = -std::numeric_limits<double>::infinity();
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) {
      const double t = Transform(d, j, [&](int k) { return s->points->a[k][i]; });
      ip->data->a[j][i] = t;
      ip->minmax->a[0][j] = std::fmin(ip->minmax->a[0][j], t);
      ip->minmax->a[1][j] = std::fmax(ip->minmax->a[1][j], t);
    }
  for (int j = 0; j < d; ++j) {
    const double w = Width(ip->minmax, j);
    // Maps each coordinate to 0..1: with a minimum of 2 and a maximum of 6, the value 3 becomes
    // 0.25.
    for (int i = 0; i < n; ++i) ip->data->a[j][i] = (ip->data->a[j][i] - ip->minmax->a[0][j]) / w;
  }

  const int L = n < kMaxNeighbours ? n : kMaxNeighbours;
  const int others = (n - 1) < kMaxNeighbours ? (n - 1) : kMaxNeighbours;
  std::vector<double> dist(L);
  for (int i = 0; i < n; ++i) {
    const double D = NeighbourRadiusSquared(ip, i, L, dist);
    if (D < 0.0) return INTERPOL_COINCIDENT_POINTS;
    // Widens the radius when there are few points. With n = 26 there are 25 others, so D is
    // multiplied by 4 and the radius is twice the distance to the farthest point; from n = 101 on
    // the factor is 1.
    ip->radius[i] = others > 0 ? std::sqrt(D * kMaxNeighbours / others) : 1.0;
  }

  // System matrix: A[j][i] = φ(|t_j − t_i| / r_i) for the points j near i.
  tMatrixNxM* A = MAT_AllocMatrixNxM(n, n);
  int* index = static_cast<int*>(NUM_ALLOC0(sizeof(int) * n));
  double* rhs = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  int rc = INTERPOL_NO_MEMORY;
  if (A != nullptr && index != nullptr && rhs != nullptr) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int k = 0; k < d; ++k) {
          const double diff = ip->data->a[k][j] - ip->data->a[k][i];
          sum += diff * diff;
        }
        const double t = std::sqrt(sum) / ip->radius[i];
        // Entries outside the support are not written and rely on the matrix starting at zero.
        // Column i uses the radius of point i, so the matrix is in general not symmetric.
        if (t < 1.0) A->a[j][i] = Phi(t);
      }
      A->a[i][i] = 1.0;
    }
    double parity = 1.0;
    MAT_LU_Decomposition(A, index, &parity);
    // One decomposition serves all m outputs; each solve replaces rhs with the coefficients of
    // output k.
    for (int k = 0; k < m; ++k) {
      for (int i = 0; i < n; ++i) rhs[i] = s->values->a[k][i];
      MAT_LinSolveLU(A, index, rhs);
      for (int i = 0; i < n; ++i) ip->coef->a[i][k] = rhs[i];
    }
    rc = BuildTree(ip) ? INTERPOL_OK : INTERPOL_NO_MEMORY;
  }
  NUM_FREE(rhs);
  NUM_FREE(index);
  MAT_FreeMatrixNxM(A);
  return rc;
}

}  // namespace

int MAT_InitInterpolation(const tInterpolationSetup* setup, tInterpolation** out) {
  if (!SetupValid(setup)) return INTERPOL_INVALID_SETUP;
  auto* ip = static_cast<tInterpolation*>(NUM_ALLOC0(sizeof(tInterpolation)));
  if (ip == nullptr) return INTERPOL_NO_MEMORY;
  const int rc = Build(setup, ip);
  if (rc != INTERPOL_OK) {
    // Also takes a half-built handle, so Build needs no cleanup of its own for the members of ip.
    MAT_CleanupInterpolation(ip);
    return rc;
  }
  *out = ip;
  return INTERPOL_OK;
}

// Applies the same transform and normalisation as Build, walks down to one leaf and sums over its
// points. The point is not clamped to the data range. Without the matching flag, values or
// gradient is not touched.
int MAT_EvalInterpolation(tInterpolation* ip, const double* x, unsigned flags, const int* mask,
                          double* values, tMatrixNxM* gradient) {
  const int d = ip->d;
  const int m = ip->m;
  double* y = ip->work;
  for (int j = 0; j < d; ++j)
    y[j] =
        (Transform(d, j, [&](int k) { return x[k]; }) - ip->minmax->a[0][j]) / Width(ip->minmax, j);
  const tInterpolationNode* node = ip->root;
  // A value equal to the split goes to high, which fits the strict comparisons SplitNode uses to
  // distribute points.
  while (node->low != nullptr)
    node = y[node->splitCoord] >= node->splitValue ? node->high : node->low;

  const bool want_values = (flags & 1u) != 0;
  const bool want_gradient = (flags & 2u) != 0;
  if (want_values)
    for (int l = 0; l < m; ++l) values[l] = 0.0;
  if (want_gradient)
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < m; ++l) gradient->a[k][l] = 0.0;

  for (int p = 0; p < node->count; ++p) {
    const int i = node->points[p];
    double sum = 0.0;
    for (int j = 0; j < d; ++j) {
      const double diff = y[j] - ip->data->a[j][i];
      sum += diff * diff;
    }
    const double rho = std::sqrt(sum);
    const double r = ip->radius[i];
    const double t = rho / r;
    if (t >= 1.0) continue;
    if (want_values) {
      const double phi = Phi(t);
      for (int l = 0; l < m; ++l) values[l] += phi * ip->coef->a[i][l];
    }
    // At the data point itself rho is 0 and the factor below would be 0/0; the true derivative of
    // φ there is 0, so nothing is added.
    if (want_gradient && t != 0.0) {
      const double u = 1.0 - t;
      // φ'(t) = -20·t·(1 − t)³, and the derivative of t by y[j] is (y[j] − data) / (r·rho); the
      // difference itself is multiplied in through g.
      const double dphi = -20.0 * t * u * u * u / (r * rho);
      for (int k = 0; k < d; ++k) {
        if (mask != nullptr && mask[k] == 0) continue;
        double g = 0.0;
        // Chain rule back to the caller's coordinates: y[j] changes with x[k] by 1 or kCoupling,
        // divided by the width. This must stay in step with Transform and the normalisation.
        for (int j = 0; j < d; ++j)
          g += (y[j] - ip->data->a[j][i]) / Width(ip->minmax, j) * (j == k ? 1.0 : kCoupling);
        for (int l = 0; l < m; ++l) gradient->a[k][l] += dphi * g * ip->coef->a[i][l];
      }
    }
  }
  // Counts every point of the leaf, including those skipped for lying beyond their radius.
  return node->count;
}

int MAT_CleanupInterpolation(tInterpolation* ip) {
  if (ip == nullptr) return 0;
  FreeTree(ip->root);
  MAT_FreeMatrixNxM(ip->data);
  MAT_FreeMatrixNxM(ip->minmax);
  MAT_FreeMatrixNxM(ip->ranges);
  MAT_FreeMatrixNxM(ip->coef);
  NUM_FREE(ip->radius);
  NUM_FREE(ip->work);
  // The handle goes last because its members are read from it above.
  NUM_FREE(ip);
  return 0;
}
