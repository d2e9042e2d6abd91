// The posture models and pre-adjustment postures of the repository's
// installation (runtime/data/posture_models/), read through the registry and
// used on the standard bodies: every file loads, names only degrees of
// freedom of Man and Woman, gives a zero objective in its own neutral
// posture and an exact gradient; the angle map of the generator, applied to
// Man, gives back the angles measured from his joint centres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/posture_model_h30.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/finite_diff.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace NSModelFoundation;
using NSCommonCode::PostureModel;
using NSCommonCode::PostureModelH30;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSKorvel::KorvelManikin;

class ShippedPostureModels : public ::testing::Test {
 protected:
  ShippedPostureModels() { PostureModel::resetRegistry(); }
  ~ShippedPostureModels() override { PostureModel::resetRegistry(); }

  static ProbabilityBasedPostureModel& Model(const std::string& name) {
    PostureModel* model = PostureModel::find(name);
    EXPECT_NE(model, nullptr) << name;
    return dynamic_cast<ProbabilityBasedPostureModel&>(*model);
  }

  // A vector given as a "FROM>TO" point pair, or "UP", the world's upward
  // vertical (world x forward, y to the left, z up).
  static Vector3d WorldVector(const BasicManikin& manikin, const std::string& pair) {
    if (pair == "UP") return Vector3d(0, 0, 1);
    const std::size_t arrow = pair.find('>');
    const Point3d from = manikin.findRef<BodyPoint>(pair.substr(0, arrow)).getWorldCoordinates();
    const Point3d to = manikin.findRef<BodyPoint>(pair.substr(arrow + 1)).getWorldCoordinates();
    return to - from;
  }

  // The angle in degrees between two vectors, both projected into the
  // body's sagittal plane: unsigned; or, with `plane` "forward" or "right",
  // signed: how far the second is turned from the first, forward in the
  // side view or to the right in the front view.
  static double PlaneAngle(const BasicManikin& manikin, const std::string& a, const std::string& b,
                           const std::string& plane = "") {
    const Vector3d u = WorldVector(manikin, a), w = WorldVector(manikin, b);
    if (plane == "forward" || plane == "right") {
      auto lean = [&](const Vector3d& v) {
        return std::atan2(plane == "forward" ? v.x() : -v.y(), v.z()) * 180.0 / M_PI;
      };
      return std::remainder(lean(w) - lean(u), 360.0);
    }
    const double cross = u.x() * w.z() - u.z() * w.x();
    const double dot = u.x() * w.x() + u.z() * w.z();
    return std::atan2(std::fabs(cross), dot) * 180.0 / M_PI;
  }

  korvel_test::StandardBodyInstallation installation_;
};

TEST_F(ShippedPostureModels, EveryListedFileLoadsAndNamesOnlyDegreesOfFreedomOfManAndWoman) {
  const std::vector<std::string> models = PostureModel::getPostureModels();
  const std::vector<std::string> postures = PostureModel::getPreAdjustmentPostures();
  EXPECT_EQ(models,
            (std::vector<std::string>{"auto", "h30", "h30_250", "h30_350", "kraft", "steh"}));
  // "kraft" is the force-based model; the others are probability based.
  EXPECT_NE(dynamic_cast<NSCommonCode::ForceBasedPostureModel*>(PostureModel::find("kraft")),
            nullptr);
  EXPECT_EQ(postures, (std::vector<std::string>{"0g", "auto", "steh"}));
  for (const char* body : {"Man", "Woman"}) {
    KorvelManikin manikin("M", body);
    for (const std::string& name : models) {
      if (name == "kraft") continue;
      const ProbabilityBasedPostureModel& model = Model(name);
      EXPECT_GT(model.getEntries().size(), 50u) << name;
      for (const auto& [dof, entry] : model.getEntries()) {
        EXPECT_NE(manikin.find<DegreeOfFreedom>(dof), nullptr) << body << " " << name << " " << dof;
      }
    }
    for (const std::string& name : postures) {
      Posture* posture = PostureModel::findPreAdjustmentPosture(name);
      ASSERT_NE(posture, nullptr) << name;
      EXPECT_GT(posture->getValuesByName().size(), 50u) << name;
      for (const auto& entry : posture->getValuesByName()) {
        EXPECT_NE(manikin.find<DegreeOfFreedom>(entry.first), nullptr) << body << " " << name;
      }
    }
  }
  auto& h30 = dynamic_cast<PostureModelH30&>(*PostureModel::find("h30"));
  double low = 0, high = 0;
  h30.getLimits(low, high);
  EXPECT_EQ(h30.getH30Value(), 300.0);
  EXPECT_EQ(low, 127.0);
  EXPECT_EQ(high, 405.0);
  // The blend is valid over the whole range, limits included.
  EXPECT_NO_THROW(h30.setH30Value(low));
  EXPECT_NO_THROW(h30.setH30Value(high));
}

TEST_F(ShippedPostureModels, OnManTheNeutralPostureCostsNothingAndTheGradientIsExact) {
  KorvelManikin manikin("M", "Man");
  for (const std::string& name : PostureModel::getPostureModels()) {
    if (name == "kraft") continue;  // force based
    ProbabilityBasedPostureModel& model = Model(name);
    model.setNeutralPosture(manikin);
    // Every function and line but those that price where a standing body's
    // weight rests over its feet (the lean of the line from a heel to the
    // centre of gravity) is at its optimum.  Those are not: the neutral
    // posture stands with its centre of gravity nearer the heels than the
    // quiet stance's optimum.
    ProbabilityBasedPostureModel joints("joints");
    for (const auto& [dof_name, entry] : model.getEntries())
      joints.setProbFunction(dof_name, entry.points, entry.optAngle);
    bool balance = false;
    for (const ProbabilityBasedPostureModel::LineLean& lean : model.getLineLeans()) {
      if (lean.to != "STE-COG") {
        joints.addLineLean(lean);
        continue;
      }
      balance = true;
      const Point3d heel = manikin.findRef<BodyPoint>(lean.from).getWorldCoordinates();
      const Point3d cog = manikin.findRef<BodyPoint>(lean.to).getWorldCoordinates();
      const double ahead = std::atan2(cog.x() - heel.x(), cog.z() - heel.z());
      EXPECT_GT(ahead, lean.lower) << name << " " << lean.name;
      EXPECT_LT(ahead, lean.function.optAngle) << name << " " << lean.name;
    }
    EXPECT_NEAR(joints.evaluate(manikin), 0.0, 1e-12) << name;
    EXPECT_EQ(balance, name == "steh") << name;
    if (balance) EXPECT_GT(model.evaluate(manikin), 0.0);
    // A third of the way from the optimum towards alternating limits.
    DOFSet dofs;
    int k = 0;
    for (const auto& [dof_name, entry] : model.getEntries()) {
      DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(dof_name);
      double lower = 0, upper = 0;
      dof.getLimits(lower, upper);
      const double o = entry.optAngle;
      dof.setCurrentValue(o + (++k % 2 ? (upper - o) : (lower - o)) / 3.0);
      // A central difference needs room on both sides: a degree of freedom
      // whose optimum is its limit (a straight finger joint) stays out; so
      // does one whose probability is within 1e-9 of 1 (far outside a
      // narrow zone), where the probability changes over the difference
      // step by less than a double resolves near 1.
      const double v = dof.getCurrentValue();
      if (k % 7 == 0 && v - 1e-4 > lower && v + 1e-4 < upper &&
          model.evalProbabilityFunction(manikin, dof_name) < 1.0 - 1e-9) {
        dofs.insert(dof);
      }
    }
    const PostureModel::Gradient gradient = model.evaluateGradient(manikin, dofs);
    ASSERT_EQ(gradient.size(), dofs.size()) << name;
    for (const DegreeOfFreedom& d : dofs) {
      const double start = d.getCurrentValue();
      auto f = [&](double v) {
        d.setCurrentValue(v);
        return std::vector<double>{model.evaluate(manikin)};
      };
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          {gradient.at(d)}, f, start, name + " " + d.getName(), {1e-4, 1e-6, 1e-3, 1e-6}));
    }
  }
}

// The dense gradient is the map's, entry for entry to the bit (shoulders
// rated from three angles included), added onto what the rows hold, for the
// whole manikin, a scattered part of it, as many of their neighbours and
// the shoulders alone, asked for in turns and again (as the stages of a
// prediction ask).
TEST_F(ShippedPostureModels, DenseGradientAddsTheMapsEntries) {
  KorvelManikin manikin("M", "Man");
  std::vector<DegreeOfFreedom> all;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() == DegreeOfFreedom::kPosture) all.push_back(*it);
  }
  std::sort(all.begin(), all.end());
  for (const std::string& name : PostureModel::getPostureModels()) {
    if (name == "kraft") continue;  // force based
    ProbabilityBasedPostureModel& model = Model(name);
    model.setNeutralPosture(manikin);
    int k = 0;
    for (const DegreeOfFreedom& dof : all) {  // off the optimum, inside the limits
      double lower = 0, upper = 0;
      dof.getLimits(lower, upper);
      const double v = dof.getCurrentValue();
      dof.setCurrentValue(v + (++k % 3 == 0 ? (upper - v) : (lower - v)) * 0.3);
    }
    // Every third degree of freedom, and as many of their neighbours.
    std::vector<std::vector<DegreeOfFreedom>> sets(4);
    for (std::size_t i = 0; i < all.size(); ++i) {
      sets[0].push_back(all[i]);
      if (i % 3 == 1 && i + 1 < all.size()) {
        sets[1].push_back(all[i]);
        sets[3].push_back(all[i + 1]);
      }
      const std::string joint = all[i].getName().substr(0, 4);
      if (joint == "GSR-" || joint == "GSL-") sets[2].push_back(all[i]);
    }
    ASSERT_EQ(sets[2].size(), 6u);  // both shoulders, x y z
    for (const int s : {0, 1, 0, 1, 3, 1, 3, 3, 2, 0, 2}) {
      const std::vector<DegreeOfFreedom>& dofs = sets[static_cast<std::size_t>(s)];
      const DOFSet set(dofs.begin(), dofs.end());
      const PostureModel::Gradient map = model.evaluateGradient(manikin, set);
      std::vector<double> dense(dofs.size(), 0.5);
      model.addDenseGradient(manikin, dofs, set, dense.data());
      for (std::size_t i = 0; i < dofs.size(); ++i) {
        auto it = map.find(dofs[i]);
        EXPECT_EQ(dense[i], 0.5 + (it == map.end() ? 0.0 : it->second))
            << name << " " << dofs[i].getName() << " of " << dofs.size();
      }
    }
  }
}

// Every row of the angle map, applied to Man at angles across the sources'
// span, is measured back from the joint centres within 1 degree; and where
// a source figure is filled in, the neutral posture of its model
// reproduces the figure's mid-point.
TEST_F(ShippedPostureModels, TheAngleMapIsMeasuredBackFromTheJointCentresOfMan) {
  KorvelManikin manikin("M", "Man");
  std::map<std::string, std::vector<std::map<std::string, std::string>>> map;
  const auto rows = korvel_test::ReadSourceTable("posture_angle_map.csv");
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) map[row.at("source_angle")].push_back(row);
  auto kernel = [](const std::map<std::string, std::string>& row, double degrees) {
    return (std::stod(row.at("offset_deg")) + std::stod(row.at("factor")) * degrees) * M_PI / 180.0;
  };
  // A row marked "relative" measures a line that is not its definition's
  // own (the sole of the foot has no two joint centres; a spine segment is
  // not upright at the anatomical zero): the turn of that line from its
  // direction at the anatomical zero is measured.  "forward" and "right"
  // measure signed angles (PlaneAngle).
  auto measured = [&](const std::map<std::string, std::string>& row) {
    std::istringstream between(row.at("measured_between"));
    std::string a, b, flag;
    between >> a >> b;
    bool relative = false;
    std::string plane;
    while (between >> flag) {
      if (flag == "relative") {
        relative = true;
      } else {
        plane = flag;
      }
    }
    const double angle = PlaneAngle(manikin, a, b, plane);
    if (!relative) return angle;
    DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(row.at("dof"));
    const double value = dof.getCurrentValue();
    const double at_zero = std::stod(row.at("at_zero_deg"));
    dof.setCurrentValue(kernel(row, at_zero));
    const double zero_angle = PlaneAngle(manikin, a, b, plane);
    dof.setCurrentValue(value);
    return at_zero + angle - zero_angle;
  };
  for (const auto& row : rows) {
    DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(row.at("dof"));
    const double zero = dof.getCurrentValue();
    // The standing posture is the anatomical zero of every mapped angle.
    EXPECT_NEAR(measured(row), std::stod(row.at("at_zero_deg")), 1.0) << row.at("dof");
    // Angles the range of motion allows; a wrong sign would leave few.  A
    // joint with a narrow range (the spine's, a few tens of degrees) is
    // measured at a quarter, a half and three quarters of its range on
    // each side instead: the range itself is then the check of the sign.
    double lower = 0, upper = 0;
    dof.getLimits(lower, upper);
    auto inside = [&](double degrees) {
      const double value = kernel(row, degrees);
      return value >= lower && value <= upper;
    };
    std::vector<double> angles{80.0, 95.0, 110.0, 125.0, 140.0};
    if (std::count_if(angles.begin(), angles.end(), inside) < 3) {
      const double factor = std::stod(row.at("factor"));
      const double offset = std::stod(row.at("offset_deg"));
      angles.clear();
      for (double limit : {lower, upper}) {
        for (double share : {0.25, 0.5, 0.75}) {
          angles.push_back((share * limit * 180.0 / M_PI - offset) / factor);
        }
      }
    }
    int reachable = 0;
    for (double degrees : angles) {
      if (!inside(degrees)) continue;
      ++reachable;
      dof.setCurrentValue(kernel(row, degrees));
      EXPECT_NEAR(measured(row), degrees, 1.0) << row.at("dof") << " at " << degrees;
    }
    EXPECT_GE(reachable, 3) << row.at("dof");
    dof.setCurrentValue(zero);
  }
  for (const auto& source : korvel_test::ReadSourceTable("posture_model_sources.csv")) {
    if (source.at("lower_deg").empty() || source.at("upper_deg").empty()) continue;
    const std::string set = source.at("set");
    const std::string model = set == "h30_250" || set == "h30_350" ? "h30" : set;
    if (set == "0g") continue;  // a pre-adjustment posture, not a model
    ProbabilityBasedPostureModel& pm = Model(model);
    if (model == "h30") {
      dynamic_cast<PostureModelH30&>(pm).setH30Value(set == "h30_250" ? 250.0 : 350.0);
    }
    pm.setNeutralPosture(manikin);
    // The optimum of a zone, else the mid-point of the range.
    const double mid =
        source.count("optimum_deg") && !source.at("optimum_deg").empty()
            ? std::stod(source.at("optimum_deg"))
            : (std::stod(source.at("lower_deg")) + std::stod(source.at("upper_deg"))) / 2;
    // The driver's head ("auto"): the neck's optima hold the head line at
    // the zone's optimum over the reclined trunk's (the generator's
    // HELD_ZONES), measured in space on the line the map names.
    if (set == "auto" && source.at("source_angle") == "head_tilt") {
      const Vector3d head = WorldVector(manikin, "GKH>PKSP");
      EXPECT_NEAR(std::atan2(head.x(), head.z()) * 180.0 / M_PI, mid, 1.0) << set << " head line";
      continue;
    }
    for (const auto& row : map.at(source.at("source_angle"))) {
      EXPECT_NEAR(measured(row), mid, 1.0) << set << " " << row.at("dof");
    }
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The shoulders are rated by the arm's movement from the hanging arm, not
// angle by angle: two sets of kernel angles that put the arm in the same
// place cost the same, and an arm raised straight forward with its forearm
// pointing forward is neither abducted nor rotated.
TEST_F(ShippedPostureModels, ShouldersAreRatedByTheArmsMovement) {
  KorvelManikin manikin("M", "Man");
  ProbabilityBasedPostureModel& model = Model("auto");
  const double deg = M_PI / 180.0;
  auto at = [&](const std::string& point) {
    return manikin.findRef<BodyPoint>(point).getWorldCoordinates();
  };
  auto set = [&](const std::string& side, double x, double y, double z) {
    model.setNeutralPosture(manikin);
    manikin.findRef<DegreeOfFreedom>("GS" + side + "-x").setCurrentValue(x * deg);
    manikin.findRef<DegreeOfFreedom>("GS" + side + "-y").setCurrentValue(y * deg);
    manikin.findRef<DegreeOfFreedom>("GS" + side + "-z").setCurrentValue(z * deg);
  };
  for (const std::string side : {"R", "L"}) {
    const std::string elbow = "GEL" + side, wrist = "GHA" + side;
    // At the hanging arm the plane of elevation z and the turn x act about
    // the same line: (x, z) and (x + t, z + t) are one posture (all within
    // the limits).
    const double pairs[][2] = {{0, 0}, {-40, 0}, {30, 10}, {40, -20}};
    for (const auto& p : pairs) {
      for (double t : {-25.0, 45.0}) {
        set(side, p[0], 90, p[1]);
        const Point3d e0 = at(elbow), w0 = at(wrist);
        const double cost = model.evaluate(manikin);
        set(side, p[0] + t, 90, p[1] + t);
        ASSERT_LT((at(elbow) - e0).length(), 1e-6)
            << side << " " << p[0] << " " << p[1] << " " << t;
        ASSERT_LT((at(wrist) - w0).length(), 1e-6)
            << side << " " << p[0] << " " << p[1] << " " << t;
        EXPECT_NEAR(model.evaluate(manikin), cost, 1e-9)
            << side << " " << p[0] << " " << p[1] << " " << t;
      }
    }
    // Raised 40 degrees forward (plane 90, y 50), the forearm turned back
    // into the side plane (x 90): the arm moves in the side plane only.
    set(side, 90, 50, 90);
    const Point3d shoulder = at("GS" + side);
    EXPECT_NEAR(at(elbow).y(), shoulder.y(), 1e-6) << side;
    EXPECT_NEAR(at(wrist).y(), shoulder.y(), 1e-6) << side;
    EXPECT_NEAR(model.evalProbabilityFunction(manikin, "GS" + side + "-x"), 0.0, 1e-12) << side;
    EXPECT_NEAR(model.evalProbabilityFunction(manikin, "GS" + side + "-y"), 0.0, 1e-12) << side;
    EXPECT_GT(model.evalProbabilityFunction(manikin, "GS" + side + "-z"), 0.0) << side;
  }
}

// A standing zone is a few degrees wide on the range of motion: the
// functions follow the zone's own curve, p = erf(|x| / (sigma sqrt 2)) with
// its bound at 1.645 sigma (p 0.9 at the bound), out to the last sample
// before the limit.  A side the zone does not allow costs the bound's 0.9
// half a degree from the zero (the zones are whole degrees: less rounds to
// the bound) and keeps rising out to its limit, where it is 1: flat there,
// it would not lead a calculation back to the zone.  Reached only at a
// quarter of the range (10.5 degrees of thoracic extension), backward leans
// of a few tenths at every spinal joint cost next to nothing and added up
// to a thorax 3.5 degrees back in a standing reach.
// Sampled only at quarters of a range of +/-180 (45 degrees), the whole
// zone lay inside one interval: 20 degrees of thoracic flexion cost 0.42
// instead of 0.9, and bending backwards no more than forwards.  The zones
// lie on the spine's published ranges (GLK, GBB, GKH-y) and on the kernel's
// +/-180 (GHZ, GHB, GHH, GKH-z).
TEST_F(ShippedPostureModels, StandingZonesKeepTheirShapeOnAWideRangeOfMotion) {
  struct Zone {
    const char* dof;
    double lower, upper;  // degrees, the acceptable zone about the upright zero
  };
  const Zone zones[] = {
      {"GHZ-z", 0, 20},           {"GLK-z", 0, 20 * 29.2 / 115}, {"GBB-z", 0, 20 * 42.0 / 115},
      {"GKH-z", 0, 25},           {"GHB-z", 0, 25},              {"GBB-y", -2, 2},
      {"GKH-y", -10, 10},         {"GHH-y", -10, 10},
  };
  // GBB-y: the thorax's side-lean zone of 10 degrees shared among the four
  // spinal joints by their ranges, 7 of 35 to the thoracic joint; GLK-z and
  // GBB-z: its forward-lean zone of 20 degrees shared the same way, 29.2 and
  // 42 of the four's 115 degrees of flexion.  The pelvis's tilt in space
  // (GHZ) and the neck's joints keep their whole zones.
  const double deg = M_PI / 180.0;
  for (const char* body : {"Man", "Woman"}) {
    KorvelManikin manikin("M", body);
    ProbabilityBasedPostureModel& model = Model("steh");
    for (const Zone& zone : zones) {
      DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(zone.dof);
      double lower = 0, upper = 0;
      dof.getLimits(lower, upper);
      auto p = [&](double angle) {
        model.setNeutralPosture(manikin);
        dof.setCurrentValue(angle * deg);
        return model.evalProbabilityFunction(manikin, zone.dof);
      };
      for (double bound : {zone.lower, zone.upper}) {
        const std::string where = std::string(body) + " " + zone.dof + " " + std::to_string(bound);
        if (bound == 0) {
          // The side beyond the zero: towards the other limit.
          const double limit = (zone.lower == 0 ? lower : upper) / deg;
          const double halfDegree = limit < 0 ? -0.5 : 0.5;
          EXPECT_NEAR(p(halfDegree), 0.9, 1e-9) << where;
          EXPECT_GT(p(halfDegree / 5), 0.0) << where;
          // Beyond it the side rises as a zone as wide as its range rises
          // beyond its bound: what is left to 1 shrinks to a tenth of the
          // bound's at 0.6 of the range and to a thirtieth at 0.8 (past the
          // last sample the function turns up to 1).  A straight line from
          // 0.9 to 1 (a neck joint at 24 of its 25 degrees of extension
          // costing little more than at 5) leaves 0.04 and 0.02 there.
          double last = p(halfDegree);
          for (double share : {0.25, 0.4, 0.6, 0.8, 0.95}) {
            const double next = p(share * limit);
            EXPECT_GT(next, last) << where << " at " << share * limit;
            const double past = (std::fabs(share * limit) - 0.5) / std::fabs(limit);
            const double expected = std::erf(1.6448536269514722 * (1 + past) / std::sqrt(2.0));
            if (share <= 0.8)
              EXPECT_NEAR(std::log(1 - next), std::log(1 - expected), 0.15)
                  << where << " at " << share * limit;
            last = next;
          }
          EXPECT_LT(last, 1.0) << where;
          EXPECT_NEAR(p(limit), 1.0, 1e-9) << where;
          continue;
        }
        const double limit = (bound < 0 ? lower : upper) / deg;
        const double sigma = std::fabs(bound) / 1.6448536269514722;
        // From the first sample on: between the optimum and it the monotone
        // interpolation starts flat (the optimum is the function's minimum).
        // The first sample is a quarter of the zone where the zone lies
        // inside the first quarter of the range, else that quarter.  Past
        // the last sample before the limit the function turns up to 1.
        const double quarter = 0.25 * std::fabs(limit);
        const double first = std::fabs(bound) < quarter ? std::fabs(bound) / 4 : quarter;
        for (double share : {0.25, 0.375, 0.5, 0.75, 1.0, 1.5, 2.0}) {
          const double x = share * bound;
          if (std::fabs(x) < first - 1e-9 || std::fabs(x) > 3 * quarter) continue;
          EXPECT_NEAR(p(x), std::erf(std::fabs(x) / (sigma * std::sqrt(2.0))), 0.02)
              << where << " at " << x;
        }
      }
    }
  }
}

// The sides of a range of motion that stop a joint without pricing it (the
// shoulder girdle's depression, protraction and retraction, the toes both
// ways): an angle inside the range costs what it cost before the range
// bounded it, when the side ran to the skeleton's 180 degrees and was
// priced p = erf(1.645 |r| / sqrt 2) at its quarters, 1 at its end, and
// drawn by the model's monotone cubic between (within a thousandth: the
// side is sampled at sixteenths of its range).  Before: the depression's
// and the toes' samples took the erf itself at the quarters of their
// ranges, above the cubic inside its first 45 degrees (0.073 instead of
// 0.029 at the girdle's 10 degrees of depression).
TEST_F(ShippedPostureModels, ASideTheRangeOnlyBoundsCostsWhatItCostWithoutTheRange) {
  ProbabilityBasedPostureModel::_dummy2 wide;
  for (int k = -4; k <= 4; ++k) {
    const double r = k / 4.0;
    wide.points.push_back(
        {r, std::abs(k) == 4 ? 1.0 : std::erf(1.6448536269514722 * std::fabs(r) / std::sqrt(2.0))});
  }
  wide.coefficients = ProbabilityBasedPostureModel::computeCoefficients(wide.points);
  struct Side {
    const char* dof;
    int end;  // -1 the lower side, 1 the upper
  };
  const Side sides[] = {{"GSBR-y", 1},  {"GSBL-y", 1},  {"GSBR-z", -1}, {"GSBR-z", 1},
                        {"GSBL-z", -1}, {"GSBL-z", 1},  {"GFBR-z", -1}, {"GFBR-z", 1},
                        {"GFBL-z", -1}, {"GFBL-z", 1}};
  const double deg = M_PI / 180.0;
  for (const char* body : {"Man", "Woman"}) {
    KorvelManikin manikin("M", body);
    for (const char* name : {"steh", "auto", "h30_250", "h30_350"}) {
      ProbabilityBasedPostureModel& model = Model(name);
      for (const Side& side : sides) {
        DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(side.dof);
        double lower = 0, upper = 0;
        dof.getLimits(lower, upper);
        const double bound = side.end < 0 ? lower : upper;
        const double optimum = model.getOptimalAngle(side.dof);
        // A bounded side: narrower than the skeleton's half turn.
        ASSERT_LT(std::fabs(bound - optimum), 0.95 * M_PI) << body << " " << name << " " << side.dof;
        for (int k = 1; k <= 12; ++k) {
          const double angle = optimum + (bound - optimum) * k / 12.0;
          model.setNeutralPosture(manikin);
          dof.setCurrentValue(angle);
          double expected = 0, slope = 0;
          ProbabilityBasedPostureModel::interpolate(
              wide, (angle - optimum) / (M_PI - side.end * optimum), &expected, &slope);
          EXPECT_NEAR(model.evalProbabilityFunction(manikin, side.dof), expected, 1e-3)
              << body << " " << name << " " << side.dof << " at " << angle / deg;
        }
      }
    }
  }
}

}  // namespace KORVEL_UNITY_ID
