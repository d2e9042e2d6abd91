// Factor invariants of the QP solver's working-set factorisations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/householder.h"
#include "base/qp_internal.h"

namespace KORVEL_UNITY_ID {

using Vec = std::vector<double>;
constexpr int kLd = kQpLdm;

class QpFactors : public ::testing::Test {
 protected:
  void SetUp() override {
    QpShare& sh = QpShared();
    sh = QpShare{};
    sh.toleps = 1e-7;
    sh.qpbig = 1e38;
    q_.assign(kLd * kLd, 0.0);
    t_.assign(kLd * kLd, 0.0);
    l_.assign(kLd * kLd, 0.0);
    w4_.assign(kLd * kLd, 0.0);
  }

  // Constraint normals: 1..n unit vectors, then random rows.
  void MakeProblem(int n, int m, std::mt19937& rng) {
    n_ = n;
    m_ = m;
    std::uniform_real_distribution<double> u(-1, 1);
    rows_.assign(static_cast<size_t>(m) * n, 0.0);
    for (auto& v : rows_) v = u(rng);
    Vec b(n * n);
    for (auto& v : b) v = u(rng);
    g_.assign(n * n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = i == j ? 0.3 : 0.0;
        for (int k = 0; k < n; ++k) s += b[k + i * n] * b[k + j * n];
        g_[i + j * n] = s;
      }
    ldg_ = n;
  }

  Vec Normal(int j) const {
    Vec v(n_, 0.0);
    if (j <= n_) {
      v[j - 1] = 1.0;
    } else {
      for (int k = 0; k < n_; ++k) v[k] = rows_[(j - n_ - 1) + static_cast<size_t>(k) * m_];
    }
    return v;
  }

  // Q·Aₐ = [R; 0] with Q orthogonal, and L·D·Lᵀ = Zᵀ·G·Z.
  void CheckInvariants(const std::vector<i32>& kact, bool with_l, double tol = 1e-10) {
    const int n = n_, na = static_cast<int>(kact.size());
    double worst_qr = 0, worst_orth = 0, worst_ld = 0;
    for (int c = 1; c <= na; ++c) {
      const Vec a = Normal(kact[c - 1]);
      for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int k = 1; k <= n; ++k) s += QpAt(q_.data(), kLd, i, k) * a[k - 1];
        const double r = i <= c ? QpAt(t_.data(), kLd, i, c) : 0.0;
        worst_qr = std::max(worst_qr, std::fabs(s - r));
      }
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        double s = 0;
        for (int k = 1; k <= n; ++k) s += QpAt(q_.data(), kLd, i, k) * QpAt(q_.data(), kLd, j, k);
        worst_orth = std::max(worst_orth, std::fabs(s - (i == j ? 1.0 : 0.0)));
      }
    EXPECT_LT(worst_qr, tol) << "NACT " << na;
    EXPECT_LT(worst_orth, tol) << "NACT " << na;
    if (!with_l) return;
    const int nz = n - na;
    auto z = [&](int j, int i) { return QpAt(q_.data(), kLd, n + 1 - i, j); };
    auto l = [&](int i, int k) {
      return i == k ? 1.0 : (i > k ? QpAt(l_.data(), kLd, i, k) : 0.0);
    };
    for (int i = 1; i <= nz; ++i)
      for (int j = 1; j <= nz; ++j) {
        double zgz = 0;
        for (int p = 1; p <= n; ++p)
          for (int q = 1; q <= n; ++q) zgz += z(p, i) * g_[(p - 1) + (q - 1) * n] * z(q, j);
        double ldl = 0;
        for (int k = 1; k <= nz; ++k) ldl += l(i, k) * QpAt(l_.data(), kLd, k, k) * l(j, k);
        worst_ld = std::max(worst_ld, std::fabs(zgz - ldl));
      }
    EXPECT_LT(worst_ld, tol) << "NACT " << na;
  }

  // Builds the factors of the given working set from scratch.
  void Start(std::vector<i32>& kact, std::vector<i32>& istate) {
    for (size_t c = 0; c < kact.size(); ++c) {
      const Vec a = Normal(kact[c]);
      for (int i = 0; i < n_; ++i) t_[i + c * kLd] = a[i];
    }
    i32 nact = static_cast<i32>(kact.size()), nfre = 0, ifail = 9;
    std::vector<i32> kfre(n_ + m_), ipiv(n_ + 1), iw(n_ + 1);
    kact.resize(n_ + m_);
    Vec alpha(n_ + 1), sum(n_ + 1);
    const i32 level = 0, ld = kLd, n = n_, m = m_;
    QPCALQ(&level, &n, &m, &nact, &nfre, &ld, q_.data(), t_.data(), alpha.data(), kact.data(),
           kfre.data(), istate.data(), ipiv.data(), sum.data(), iw.data(), &ifail);
    ASSERT_LE(ifail, 0);
    kact.resize(nact);
    dropped_.assign(kfre.begin(), kfre.begin() + nfre);
  }

  void FactoriseHessian(i32 nact) {
    Vec x(n_), y(n_);
    const i32 level = 0, ld = kLd, n = n_;
    i32 ifail = 9;
    QPCALL(&level, &n, &nact, &ld, q_.data(), l_.data(), w4_.data(), x.data(), y.data(), &ldg_,
           nullptr, g_.data(), QPHPRD, &ifail);
    ASSERT_EQ(ifail, 0);
  }

  int n_ = 0, m_ = 0;
  i32 ldg_ = 0;
  Vec rows_, g_, q_, t_, l_, w4_;
  std::vector<i32> dropped_;
};

TEST_F(QpFactors, RandomAdditionsAndDeletionsKeepBothFactorisations) {
  std::mt19937 rng(42);
  for (int n : {4, 9, 16}) {
    SetUp();
    MakeProblem(n, 2 * n, rng);
    std::vector<i32> kact = {1, n + 1, n + 2};
    std::vector<i32> istate(3 * n, 0);
    Start(kact, istate);
    FactoriseHessian(static_cast<i32>(kact.size()));
    CheckInvariants(kact, true);
    const i32 level = 0, ld = kLd, nn = n;
    Vec w(n), rot(2 * n + 2), y(n), w2(n);
    const int before = QpShared().nhess;
    int additions = 0, deletions = 0;
    for (int op = 0; op < 80; ++op) {
      const bool add = kact.empty() || (static_cast<int>(kact.size()) < n && rng() % 2 == 0);
      if (add) {
        i32 j = 0;
        do {
          j = 1 + static_cast<i32>(rng() % (3 * n));
        } while (std::find(kact.begin(), kact.end(), j) != kact.end());
        const Vec a = Normal(j);
        kact.push_back(j);
        i32 nact = static_cast<i32>(kact.size()), ifail = 9;
        QPAQR(&level, &nn, &nact, &ld, q_.data(), t_.data(), a.data(), w.data(), rot.data(),
              &ifail);
        if (ifail == 1) {
          kact.pop_back();  // dependent: nothing changed
          continue;
        }
        QPALD(&level, &nn, &nact, &ld, l_.data(), q_.data(), rot.data(), &ldg_, nullptr, g_.data(),
              QPHPRD, w4_.data(), y.data(), &ifail);
        EXPECT_NE(ifail, 1);
        ++additions;
      } else {
        const i32 k = 1 + static_cast<i32>(rng() % kact.size());
        kact.erase(kact.begin() + (k - 1));
        i32 nact = static_cast<i32>(kact.size()), ifail = 9;
        QPDQR(&level, &nn, &nact, &ld, q_.data(), t_.data(), &k, &ifail);
        QPDLD(&level, &nn, &nact, &ld, q_.data(), l_.data(), &ldg_, nullptr, g_.data(), QPHPRD,
              y.data(), w2.data(), &ifail);
        EXPECT_NE(ifail, 1);
        ++deletions;
      }
      CheckInvariants(kact, true);
    }
    EXPECT_GT(additions, 10);
    EXPECT_GT(deletions, 10);
    // Each deletion costs one Hessian product (more only while refreshing).
    EXPECT_GE(QpShared().nhess - before, deletions);
  }
}

TEST_F(QpFactors, StartFactorisationEdgeCases) {
  std::mt19937 rng(1);
  MakeProblem(5, 4, rng);
  // No active constraint: Q is the identity, the estimates are 1, and L·D·Lᵀ
  // is the factorisation of the full G.
  std::vector<i32> none, istate(9, 0);
  Start(none, istate);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(QpAt(q_.data(), kLd, i, j), i == j ? 1.0 : 0.0);
  EXPECT_EQ(QpShared().tdmin, 1.0);
  EXPECT_EQ(QpShared().tdmax, 1.0);
  EXPECT_EQ(QpShared().condq, 1.0);
  FactoriseHessian(0);
  CheckInvariants(none, true);
  // Three normals of which two are equal: one copy is dropped to the free
  // list with state 0, two remain.
  std::vector<i32> kact = {6, 2, 6};
  std::fill(istate.begin(), istate.end(), 0);
  istate[5] = istate[1] = 1;
  // Constraint 6 twice stands for two constraints with the same normal.
  Start(kact, istate);
  EXPECT_EQ(kact.size(), 2u);
  ASSERT_EQ(dropped_.size(), 1u);
  EXPECT_EQ(istate[dropped_[0] - 1], 0);
  CheckInvariants(kact, false);
  // Adding a combination of the active normals is refused without change.
  Vec combo = Normal(6);
  combo[1] += 2.0;  // row 1 + 2·e₂
  const Vec q_before = q_, t_before = t_;
  Vec w(5), rot(12);
  const i32 level = 0, ld = kLd, n = 5, three = 3;
  i32 ifail = 0;
  QPAQR(&level, &n, &three, &ld, q_.data(), t_.data(), combo.data(), w.data(), rot.data(), &ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(q_, q_before);
  EXPECT_EQ(t_, t_before);
  // All variables fixed: nothing to factorise, and an addition that leaves
  // no null space clears both Hessian flags.
  std::vector<i32> all = {1, 2, 3, 4};
  std::fill(istate.begin(), istate.end(), 0);
  Start(all, istate);
  FactoriseHessian(4);
  Vec e5 = Normal(5), y(5);
  const i32 five = 5;
  QPAQR(&level, &n, &five, &ld, q_.data(), t_.data(), e5.data(), w.data(), rot.data(), &ifail);
  ASSERT_EQ(ifail, 0);
  QpShared().hflag2 = true;
  QpShared().hindef = true;
  i32 ldg = 5;
  QPALD(&level, &n, &five, &ld, l_.data(), q_.data(), rot.data(), &ldg, nullptr, g_.data(), QPHPRD,
        w4_.data(), y.data(), &ifail);
  EXPECT_FALSE(QpShared().hflag2);
  EXPECT_FALSE(QpShared().hindef);
  EXPECT_EQ(ifail, 0);
}

// Q from scratch is H_NACT ··· H_1 to the last bit, formed one column at a
// time with plain multiplications and additions, whatever the order and
// the number of columns (a pass of lanes, its last columns, the columns
// beyond the lanes).
TEST_F(QpFactors, StartQIsTheProductOfTheReflectionsToTheBit) {
  std::mt19937 rng(7);
  for (const int n : {3, 7, 8, 9, 21, 24, 25, 44, 50}) {
    MakeProblem(n, n, rng);
    for (const int na : {1, n / 2, n - 1}) {
      if (na < 1) continue;
      std::vector<i32> kact, istate(2 * n, 0);
      for (int c = 0; c < na; ++c) kact.push_back(n + 1 + c);
      // The reflections as the start factorisation makes them.
      Vec t(kLd * kLd, 0.0), alpha(n + 1), sum(n + 1);
      for (int c = 0; c < na; ++c) {
        const Vec a = Normal(kact[c]);
        for (int i = 0; i < n; ++i) t[i + c * kLd] = a[i];
      }
      std::vector<i32> ipiv(n + 1);
      const i32 ld = kLd, rows = n, cols = na;
      i32 ierr = 9;
      HHDECO(&ld, &rows, &cols, t.data(), alpha.data(), ipiv.data(), sum.data(), &ierr);
      ASSERT_EQ(ierr, 0);
      Start(kact, istate);
      ASSERT_EQ(static_cast<int>(kact.size()), na) << "n " << n;
      int differ = 0;
      for (int j = 1; j <= n; ++j) {
        Vec col(n, 0.0);
        col[j - 1] = 1.0;
        for (int k = 1; k <= na; ++k) {
          double g = 0.0;
          for (int i = k; i <= n; ++i) g += QpAt(t.data(), kLd, i, k) * col[i - 1];
          g /= alpha[k - 1] * QpAt(t.data(), kLd, k, k);
          for (int i = k; i <= n; ++i) col[i - 1] += g * QpAt(t.data(), kLd, i, k);
        }
        for (int i = 1; i <= n; ++i) differ += QpAt(q_.data(), kLd, i, j) != col[i - 1];
      }
      EXPECT_EQ(differ, 0) << "n " << n << ", NACT " << na;
    }
  }
}

TEST_F(QpFactors, ConditionEstimate) {
  Vec a = {2, 0, 0, 0, -8, 0, 0, 0, 0.5};
  const i32 ld = 3, two = 2, three = 3, one = 1, mode1 = 1, mode2 = 2;
  double xmin = 0, xmax = 0;
  EXPECT_DOUBLE_EQ(QPCOND(&ld, &three, a.data(), &xmin, &xmax, &mode2), -16.0);
  EXPECT_EQ(xmax, -8.0);
  EXPECT_EQ(xmin, 0.5);
  // Incremental: only the last diagonal element is looked at.
  xmin = 1;
  xmax = 1;
  EXPECT_DOUBLE_EQ(QPCOND(&ld, &two, a.data(), &xmin, &xmax, &mode1), -8.0);
  // MODE 1 with one element falls back to the full scan.
  xmin = 7;
  xmax = 7;
  EXPECT_DOUBLE_EQ(QPCOND(&ld, &one, a.data(), &xmin, &xmax, &mode1), 1.0);
  EXPECT_EQ(xmin, 2.0);
  // Capped at the solver's infinity; an empty diagonal gives 1.
  Vec b = {1e30, 0, 0, 1e-10};
  const i32 ld2 = 2, zero = 0;
  EXPECT_EQ(QPCOND(&ld2, &two, b.data(), &xmin, &xmax, &mode2), 1e38);
  EXPECT_EQ(QPCOND(&ld2, &zero, b.data(), &xmin, &xmax, &mode2), 1.0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST_F(QpFactors, SmallPivotAfterDeletionRefreshesNextAddition) {
  // G = diag(1, 1, 0): freeing the third variable leaves a zero last pivot.
  n_ = 3;
  m_ = 0;
  rows_.clear();
  g_ = {1, 0, 0, 0, 1, 0, 0, 0, 0};
  ldg_ = 3;
  std::vector<i32> kact = {3}, istate(3, 0);
  Start(kact, istate);
  FactoriseHessian(1);
  CheckInvariants(kact, true);
  const i32 level = 0, ld = kLd, n = 3, none = 0, one = 1;
  Vec y(3), w(3), rot(8);
  i32 ifail = 9;
  const i32 kdel = 1;
  kact.clear();
  QPDQR(&level, &n, &none, &ld, q_.data(), t_.data(), &kdel, &ifail);
  QPDLD(&level, &n, &none, &ld, q_.data(), l_.data(), &ldg_, nullptr, g_.data(), QPHPRD, y.data(),
        w.data(), &ifail);
  EXPECT_TRUE(QpShared().hflag2);
  EXPECT_TRUE(QpShared().hindef);
  CheckInvariants(kact, true);
  // The next addition recomputes the last row of L and D with one more
  // Hessian product.
  const int before = QpShared().nhess;
  const Vec e1 = Normal(1);
  kact.push_back(1);
  QPAQR(&level, &n, &one, &ld, q_.data(), t_.data(), e1.data(), w.data(), rot.data(), &ifail);
  ASSERT_EQ(ifail, 0);
  QPALD(&level, &n, &one, &ld, l_.data(), q_.data(), rot.data(), &ldg_, nullptr, g_.data(), QPHPRD,
        w4_.data(), y.data(), &ifail);
  EXPECT_EQ(QpShared().nhess, before + 1);
  EXPECT_TRUE(QpShared().hflag2);
  CheckInvariants(kact, true);
}

}  // namespace KORVEL_UNITY_ID
