#include "misc/autonom/CSplineFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "misc/autonom/CLinearInterpolator.h"
#include "misc/autonom/CSplineInterpolator.h"
#include "misc/process/errors.h"
#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

CStdKey Key(double t, std::vector<double> values) {
  CStdKey k;
  k.setKeyValues(t, values);
  return k;
}

// The kind of CSException that `f` throws, "" for none.
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const CSException& e) {
    return e.getKind();
  } catch (const std::out_of_range&) {
    return "out_of_range";
  }
  return "";
}

TEST(Interpolation, Keys) {
  CKey k;
  EXPECT_EQ(k.setTimeIndex(0), ED_TRUE);
  EXPECT_EQ(k.setTimeIndex(2.5), ED_TRUE);
  EXPECT_EQ(k.setTimeIndex(-0.001), ED_FALSE);
  EXPECT_EQ(k.setTimeIndex(std::nan("")), ED_FALSE);
  EXPECT_EQ(k.getTimeIndex(), 2.5);
  CStdKey s = Key(-1, {1, 2});
  EXPECT_EQ(s.getTimeIndex(), -1);  // no sign check here
  EXPECT_EQ(s.addKeyValue(3), ED_TRUE);
  EXPECT_EQ(s.getValueCount(), 3);
  EXPECT_EQ(s.getKeyValue(2), 3);
  EXPECT_THROW(s.getKeyValue(3), std::out_of_range);
  EXPECT_THROW(s.getKeyValue(-1), std::out_of_range);
  s.clearKeyValue();
  EXPECT_EQ(s.getValueCount(), 0);
}

TEST(Interpolation, LinearExtendsBeyondTheEnds) {
  CLinearFunction f;
  ASSERT_EQ(f.InitFunction({Key(0, {0}), Key(1, {10}), Key(3, {20})}, 0), ED_TRUE);
  const struct {
    double t, v;
  } table[] = {{0.5, 5}, {2, 15}, {-1, -10}, {4, 25}, {1, 10}, {0, 0}, {3, 20}};
  for (const auto& row : table) EXPECT_DOUBLE_EQ(f.GetValueAt(row.t), row.v) << row.t;
  // At exactly 1 the first segment serves: its direction.
  CLinearFunction d;
  d.InitFunction({Key(0, {0}), Key(1, {10}), Key(3, {20})}, 0,
                 {CVector3D(9, 9, 9), CVector3D(1, 0, 0), CVector3D(0, 1, 0)});
  CVector3D dir;
  EXPECT_EQ(d.GetValueAt(1, dir, true), 0);
  EXPECT_EQ(dir, CVector3D(1, 0, 0));
  EXPECT_EQ(d.GetValueAt(1.5, dir, false), 12.5);
  d.GetValueAt(7, dir, true);
  EXPECT_EQ(dir, CVector3D(0, 1, 0));
  // Fewer directions than keys: zero.
  d.InitFunction({Key(0, {0}), Key(1, {10}), Key(3, {20})}, 0, {CVector3D(1, 1, 1)});
  d.GetValueAt(0.5, dir, true);
  EXPECT_EQ(dir, CVector3D(0, 0, 0));
}

TEST(Interpolation, Exceptions) {
  const std::vector<CStdKey> none;
  const std::vector<CStdKey> one = {Key(0, {1})};
  const std::vector<CStdKey> ragged = {Key(0, {1, 2}), Key(1, {3})};
  const std::vector<CStdKey> sameTime = {Key(0, {0}), Key(1, {1}), Key(1, {2})};
  const struct {
    const char* what;
    std::function<void()> f;
    const char* kind;
  } table[] = {
      {"linear none", [&] { CLinearFunction().InitFunction(none, 0); }, "NoDataException"},
      {"linear one", [&] { CLinearFunction().InitFunction(one, 0); }, "MissingDataException"},
      {"linear column", [&] { CLinearFunction().InitFunction(ragged, 1); }, "BadPositionException"},
      {"linear negative column", [&] { CLinearFunction().InitFunction(ragged, -1); },
       "BadPositionException"},
      {"linear same time", [&] { CLinearFunction().InitFunction(sameTime, 0); },
       "BadPositionException"},
      {"linear empty", [&] { CLinearFunction().GetValueAt(0); }, "NoDataException"},
      {"spline none", [&] { CSplineFunction().InitFunction(none, 0); }, "NoDataException"},
      {"spline column", [&] { CSplineFunction().InitFunction(ragged, 1); }, "BadPositionException"},
      {"spline same time", [&] { CSplineFunction().InitFunction(sameTime, 0); },
       "BadPositionException"},
      {"spline above",
       [&] {
         CSplineFunction s;
         s.InitFunction({Key(0, {0}), Key(1, {1}), Key(2, {0})}, 0);
         s.GetValueAt(2.5);
       },
       "OutOfRangeException"},
      {"spline below",
       [&] {
         CSplineFunction s;
         s.InitFunction({Key(0, {0}), Key(1, {1})}, 0);
         s.GetValueAt(-1e-9);
       },
       "OutOfRangeException"},
      {"spline nan",
       [&] {
         CSplineFunction s;
         s.InitFunction({Key(0, {0}), Key(1, {1})}, 0);
         s.GetValueAt(std::nan(""));
       },
       "OutOfRangeException"},
      {"spline one key",
       [&] {
         CSplineFunction s;
         s.InitFunction(one, 0);
         s.GetValueAt(0);
       },
       "out_of_range"},
      {"linear interpolator none", [&] { CLinearInterpolator().init(none); }, "NoDataException"},
      {"spline interpolator none", [&] { CSplineInterpolator().init(none); }, "NoDataException"},
      {"linear interpolator empty", [&] { CLinearInterpolator().GetValuesAt(0); },
       "NoDataException"},
      {"spline interpolator empty", [&] { CSplineInterpolator().GetValuesAt(0); },
       "NoDataException"},
      {"linear interpolator ragged", [&] { CLinearInterpolator().init(ragged); },
       "BadPositionException"},
  };
  for (const auto& row : table) EXPECT_EQ(Thrown(row.f), row.kind) << row.what;

  // A failed initialisation leaves the function empty, also after a good one.
  CLinearFunction f;
  f.InitFunction({Key(0, {0}), Key(1, {1})}, 0);
  EXPECT_EQ(Thrown([&] { f.InitFunction(sameTime, 0); }), "BadPositionException");
  EXPECT_EQ(Thrown([&] { f.GetValueAt(0.5); }), "NoDataException");
  CSplineFunction s;
  s.InitFunction({Key(0, {0}), Key(1, {1})}, 0);
  EXPECT_EQ(Thrown([&] { s.InitFunction(sameTime, 0); }), "BadPositionException");
  EXPECT_EQ(Thrown([&] { s.GetValueAt(0.5); }), "OutOfRangeException");
  CLinearInterpolator li;
  li.init({Key(0, {0}), Key(1, {1})});
  EXPECT_EQ(Thrown([&] { li.init(ragged); }), "BadPositionException");
  EXPECT_EQ(li.getFunctionCount(), 0u);
}

TEST(Interpolation, SplineSmallCases) {
  CSplineFunction s;
  s.InitFunction({Key(0, {0}), Key(1, {1}), Key(2, {0})}, 0);
  EXPECT_DOUBLE_EQ(s.getSecondDerivatives()[1], -3);
  EXPECT_DOUBLE_EQ(s.GetValueAt(0.5), 0.6875);
  EXPECT_DOUBLE_EQ(s.GetValueAt(2), 0);
  CVector3D dir(4, 5, 6);
  EXPECT_EQ(s.GetValueAt(0.5, dir, true), 0);
  EXPECT_EQ(dir, CVector3D(4, 5, 6));
  CSplineFunction line;
  line.InitFunction({Key(1, {2}), Key(3, {6})}, 0);
  for (double t : {1.0, 1.5, 2.2, 3.0}) EXPECT_DOUBLE_EQ(line.GetValueAt(t), 2 * t);
}

// Natural splines of seeded keys against scipy's CubicSpline.
TEST(Interpolation, SplineAgainstScipy) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> step(0.05, 2), value(-50, 50), u(0, 1);
  korvel_test::TempDir dir;
  for (int n : {3, 4, 7, 20}) {
    std::vector<CStdKey> keys;
    std::vector<double> input;
    double t = u(rng);
    for (int i = 0; i < n; ++i) {
      const double v = value(rng);
      keys.push_back(Key(t, {v}));
      input.push_back(t);
      input.push_back(v);
      t += step(rng);
    }
    const double t0 = keys.front().getTimeIndex(), t1 = keys.back().getTimeIndex();
    std::vector<double> at;
    for (int i = 0; i <= 200; ++i) at.push_back(t0 + (t1 - t0) * i / 200.0);
    at.push_back(keys[1].getTimeIndex());
    input.insert(input.end(), at.begin(), at.end());
    const std::vector<double> peer = autonom_test::Python(
        dir,
        "from scipy.interpolate import CubicSpline\n"
        "n = " +
            std::to_string(n) +
            "\n"
            "k = data[:2 * n].reshape(-1, 2)\n"
            "put(CubicSpline(k[:, 0], k[:, 1], bc_type='natural')(data[2 * n:]))\n",
        input);
    ASSERT_EQ(peer.size(), at.size());
    CSplineFunction s;
    ASSERT_EQ(s.InitFunction(keys, 0), ED_TRUE);
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_NEAR(s.GetValueAt(at[i]), peer[i], 1e-12 * std::max(1.0, std::fabs(peer[i])))
          << n << " " << at[i];
    }
  }
}

TEST(Interpolation, InterpolatorsWithTwoColumns) {
  const std::vector<CStdKey> keys = {Key(0, {0, 100}), Key(1, {10, 50}), Key(2, {0, 0})};
  CLinearInterpolator li;
  ASSERT_EQ(li.init(keys), ED_TRUE);
  EXPECT_EQ(li.getFunctionCount(), 2u);
  EXPECT_EQ(li.GetValuesAt(0.5), (std::vector<double>{5, 75}));
  CVector3D dir;
  ASSERT_EQ(li.init(keys, {CVector3D(), CVector3D(1, 2, 3), CVector3D(4, 5, 6)}), ED_TRUE);
  EXPECT_EQ(li.GetValuesAt(1.5, dir, true), (std::vector<double>{5, 25}));
  EXPECT_EQ(dir, CVector3D(4, 5, 6));

  CSplineInterpolator si;
  ASSERT_EQ(si.init(keys), ED_TRUE);
  EXPECT_EQ(si.getFunctionCount(), 2u);
  const std::vector<double> v = si.GetValuesAt(1);
  EXPECT_EQ(v, (std::vector<double>{10, 50}));
  EXPECT_TRUE(si.GetValuesAt(1, dir, true).empty());
  EXPECT_EQ(si.init(keys, {}), ED_TRUE);
  EXPECT_EQ(si.getFunctionCount(), 2u);  // the directions form changes nothing
  // A new initialisation replaces the functions.
  ASSERT_EQ(si.init({Key(0, {1}), Key(1, {2})}), ED_TRUE);
  EXPECT_EQ(si.getFunctionCount(), 1u);
}

}  // namespace KORVEL_UNITY_ID
