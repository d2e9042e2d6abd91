// Test helper: checks a restriction's analytic derivatives against central
// differences of its values.  For each of N seeded postures (every degree
// of freedom of the set drawn uniformly inside its limits, kept a margin
// away from them) and each degree of freedom q of the set, the vector
// getDerivatives(set)[q] (a missing entry is zero) is compared with the
// central difference of getValues by q.  In the same postures the dense
// rows (addDenseDerivatives over the set in ascending order, into a block
// with a row above and below the restriction's) must be the map's numbers,
// divided by the divisor, with the neighbouring rows untouched, and a dense
// squared-error gradient (getDenseSqrErrorDer) the map's.  The
// degrees of freedom get their values back afterwards.  Header only: used
// by the kernel's tests, which link the kernel library.
#ifndef KORVEL_TESTSUPPORT_RESTRICTION_CHECK_H
#define KORVEL_TESTSUPPORT_RESTRICTION_CHECK_H

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "testsupport/finite_diff.h"

namespace korvel_test {

struct RestrictionCheckOptions {
  int postures = 20;
  unsigned seed = 4711;
  // Fraction of each range kept free at both ends, so that the differences
  // stay inside the limits (values are clamped there).
  double margin = 0.05;
  FiniteDiffOptions diff;
};

// The dense rows of `restriction` by the degrees of freedom of `dofs`
// against its map `analytic` of the same posture: the same numbers (a zero
// may lose its sign), halved for the divisor 2, added into rows 1 .. k of a
// block of k + 2 rows whose first and last rows keep their marks.
inline ::testing::AssertionResult DenseRowsMatchMap(
    const NSCommonCode::NSPosturePrediction::Restriction& restriction,
    const NSModelFoundation::DOFSet& dofs,
    const NSCommonCode::NSPosturePrediction::DerivativeMap& analytic) {
  const std::vector<NSModelFoundation::DegreeOfFreedom> sorted(dofs.begin(), dofs.end());
  const std::size_t k = static_cast<std::size_t>(restriction.getNumOfValues());
  const std::size_t ld = k + 2;
  constexpr double kMark = 7.0;
  for (const double divisor : {1.0, 2.0}) {
    std::vector<double> block(ld * sorted.size(), 0.0);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      block[ld * i] = kMark;
      block[ld * i + ld - 1] = -kMark;
    }
    restriction.addDenseDerivatives(sorted, dofs, divisor, block.data() + 1, ld);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const double* column = block.data() + ld * i;
      const auto hit = analytic.find(sorted[i]);
      if (column[0] != kMark || column[ld - 1] != -kMark) {
        return ::testing::AssertionFailure()
               << "dense rows written outside their block at " << sorted[i].getName();
      }
      for (std::size_t j = 0; j < k; ++j) {
        const double expected =
            hit != analytic.end() && j < hit->second.size() ? hit->second[j] / divisor : 0.0;
        if (!(column[1 + j] == expected)) {
          return ::testing::AssertionFailure()
                 << "dense row " << j << " by " << sorted[i].getName() << " is " << column[1 + j]
                 << ", the map's " << expected << " (divisor " << divisor << ")";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult DerivativesMatchValues(
    const NSCommonCode::NSPosturePrediction::Restriction& restriction,
    const NSModelFoundation::DOFSet& dofs, const RestrictionCheckOptions& options = {}) {
  using NSModelFoundation::DegreeOfFreedom;
  // Drawn in name order, so that the postures do not depend on where the
  // owners of the degrees of freedom lie in memory.
  std::vector<DegreeOfFreedom> list(dofs.begin(), dofs.end());
  std::stable_sort(list.begin(), list.end(), DegreeOfFreedom::LessByName());
  std::vector<double> saved;
  for (const DegreeOfFreedom& dof : list) saved.push_back(dof.getCurrentValue());
  auto restore = [&] {
    for (std::size_t i = 0; i < list.size(); ++i) list[i].setCurrentValue(saved[i]);
  };

  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (int posture = 0; posture < options.postures && result; ++posture) {
    for (const DegreeOfFreedom& dof : list) {
      double lower = 0.0, upper = 0.0;
      dof.getLimits(lower, upper);
      const double span = upper - lower;
      dof.setCurrentValue(lower +
                          span * (options.margin + (1.0 - 2.0 * options.margin) * unit(random)));
    }
    const auto analytic = restriction.getDerivatives(dofs);
    const std::size_t n = restriction.getValues().size();
    ::testing::AssertionResult dense = DenseRowsMatchMap(restriction, dofs, analytic);
    if (!dense) {
      result = dense << " (posture " << posture << ")";
      break;
    }
    // A dense squared-error gradient, where the restriction has one, is the
    // map's (0 where the map has no entry).
    const std::vector<DegreeOfFreedom> sorted(dofs.begin(), dofs.end());
    std::vector<double> gradient(sorted.size(), 7.0);
    if (restriction.getDenseSqrErrorDer(sorted, dofs, gradient.data())) {
      const auto map = restriction.getSqrErrorDer(dofs);
      for (std::size_t i = 0; i < sorted.size() && result; ++i) {
        const auto hit = map.find(sorted[i]);
        const double expected = hit != map.end() ? hit->second : 0.0;
        if (!(gradient[i] == expected)) {
          result = ::testing::AssertionFailure()
                   << "dense squared-error gradient by " << sorted[i].getName() << " is "
                   << gradient[i] << ", the map's " << expected << " (posture " << posture << ")";
        }
      }
      if (!result) break;
    }
    for (const DegreeOfFreedom& dof : list) {
      std::vector<double> expected(n, 0.0);
      const auto hit = analytic.find(dof);
      if (hit != analytic.end()) expected.assign(hit->second.begin(), hit->second.end());
      expected.resize(n, 0.0);
      const double x = dof.getCurrentValue();
      auto f = [&](double value) {
        dof.setCurrentValue(value);
        return restriction.getValues();
      };
      ::testing::AssertionResult match = MatchesCentralDifference(
          expected, f, x, "posture " + std::to_string(posture) + ", " + dof.getName(),
          options.diff);
      if (!match) {
        result = match;
        break;
      }
    }
  }
  restore();
  return result;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_RESTRICTION_CHECK_H
