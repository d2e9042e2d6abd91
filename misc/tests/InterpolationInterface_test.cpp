// The interpolation front ends: key frames over time, keyed triples and a
// polyline by distance.
#include "misc/autonom/InterpolationInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORVEL_UNITY_ID {

// Key frames that free their joint records.
struct Frames {
  std::vector<CKeyFrame*> frames;
  // Records go before their frame because the list is read from the frame. A record that init has
  // taken out of a frame's list is not reached from here. Copying this struct would free
  // everything twice.
  ~Frames() {
    for (CKeyFrame* f : frames) {
      for (CKeyFrameJointData* j : f->getJointDataVec()) delete j;
      delete f;
    }
  }
  struct Joint {
    const char* name;
    double x, y, z;
    EPriority priority;
  };
  // Builds one frame on the heap and hands its records over as raw pointers; the destructor above
  // gives both back. Frames are kept in the order of the calls, and the first one serves as the
  // reference for init.
  void add(double t, const std::vector<Joint>& joints) {
    auto* f = new CKeyFrame;
    f->setTimeIndex(t);
    std::vector<CKeyFrameJointData*> records;
    for (const Joint& j : joints) {
      auto* r = new CKeyFrameJointData;
      r->name = j.name;
      r->angles.setG(j.x, j.y, j.z);
      r->priority = j.priority;
      records.push_back(r);
    }
    f->setJointDataVec(records);
    frames.push_back(f);
  }
};

// Owns the records that getValueAt puts into r, so they are freed even when an ASSERT leaves the
// test early.
struct Records {
  std::vector<CKeyFrameJointData*> r;
  ~Records() {
    for (auto* x : r) delete x;
  }
};

TEST(InterpolationIOKeyFrame, LinearAndSplineBetweenTwoFrames) {
  // With just two keys both types must give the same midpoint, so one set of expected values
  // serves both: halfway from 0 to (10, 20, 30) is (5, 10, 15).
  for (int type : {IT_LINEAR, IT_SPLINE}) {
    Frames f;
    f.add(0, {{"GKNL", 0, 0, 0, PY_HIGH}});
    f.add(1, {{"GKNL", 10, 20, 30, PY_HIGH}});
    CInterpolationIOKeyFrame io;
    ASSERT_EQ(io.init(type, f.frames), ED_TRUE) << type;
    Records out;
    ASSERT_EQ(io.getValueAt(0.5, out.r), ED_TRUE);
    // Fatal, because the next lines index the first record.
    ASSERT_EQ(out.r.size(), 1u);
    EXPECT_EQ(out.r[0]->name, "GKNL");
    EXPECT_EQ(out.r[0]->priority, PY_HIGH);
    EXPECT_NEAR(out.r[0]->angles.x, 5, 1e-12) << type;
    EXPECT_NEAR(out.r[0]->angles.y, 10, 1e-12) << type;
    EXPECT_NEAR(out.r[0]->angles.z, 15, 1e-12) << type;
  }
}

TEST(InterpolationIOKeyFrame, FramesAreMatchedToTheReference) {
  // Another order is sorted to the reference; a joint that is not in it is
  // dropped.
  Frames f;
  f.add(0, {{"A", 1, 0, 0, PY_HIGH}, {"B", 0, 2, 0, PY_LOW}});
  // Differs from the first frame in order and by the extra joint X, while A and B keep their
  // priorities, which is what lets init accept it.
  f.add(2, {{"B", 0, 4, 0, PY_LOW}, {"X", 9, 9, 9, PY_LOW}, {"A", 3, 0, 0, PY_HIGH}});
  CInterpolationIOKeyFrame io;
  ASSERT_EQ(io.init(IT_LINEAR, f.frames), ED_TRUE);
  // init changes the caller's own frames: the second one now lists A and B in reference order,
  // without X.
  ASSERT_EQ(f.frames[1]->getJointDataVec().size(), 2u);
  EXPECT_EQ(f.frames[1]->getJointDataVec()[0]->name, "A");
  Records out;
  // Time 1 is halfway between the frames at 0 and 2, so A goes from 1 to 2 in x and B from 2 to 3
  // in y. This also shows that the values were paired by name, not by position.
  ASSERT_EQ(io.getValueAt(1, out.r), ED_TRUE);
  ASSERT_EQ(out.r.size(), 2u);
  EXPECT_EQ(out.r[1]->name, "B");
  EXPECT_NEAR(out.r[0]->angles.x, 2, 1e-12);
  EXPECT_NEAR(out.r[1]->angles.y, 3, 1e-12);

  const struct {
    const char* name;
    std::vector<Frames::Joint> second;
  } refused[] = {
      {"missing joint", {{"A", 3, 0, 0, PY_HIGH}}},
      {"other priority", {{"B", 0, 4, 0, PY_LOW}, {"A", 3, 0, 0, PY_MEDIUM}}},
  };
  // An extra joint can be dropped, but a joint of the reference that is absent, or has another
  // priority, refuses the whole set. The second case also swaps the order, which the test above
  // shows to be acceptable, so the priority is what counts.
  for (const auto& c : refused) {
    Frames g;
    g.add(0, {{"A", 1, 0, 0, PY_HIGH}, {"B", 0, 2, 0, PY_LOW}});
    g.add(1, c.second);
    CInterpolationIOKeyFrame io2;
    EXPECT_EQ(io2.init(IT_LINEAR, g.frames), ED_FALSE) << c.name;
    // A refused init leaves no interpolator behind to be queried.
    EXPECT_EQ(io2.getInterpolator(), nullptr) << c.name;
  }
}

TEST(InterpolationInterface, TypesAndTriples) {
  std::vector<CStdKey> keys(2);
  keys[0].setKeyValues(0, {0, 0, 0});
  keys[1].setKeyValues(1, {2, 4, 6});
  CInterpolationIOBase3D io;
  for (int type : {0, 3, -1}) EXPECT_EQ(io.initInterpolator(type, keys), ED_FALSE) << type;
  // A spline is refused when the third argument is passed as an empty list. The linear call that
  // follows succeeds on the same object, so earlier refusals do not block it.
  EXPECT_EQ(io.initInterpolator(IT_SPLINE, keys, {}), ED_FALSE);
  ASSERT_EQ(io.initInterpolator(IT_LINEAR, keys), ED_TRUE);
  CBase3D v;
  // A quarter of the way to (2, 4, 6) is (0.5, 1, 1.5).
  ASSERT_EQ(io.getValueAt(0.25, v), ED_TRUE);
  EXPECT_NEAR(v.x, 0.5, 1e-12);
  EXPECT_NEAR(v.z, 1.5, 1e-12);
  // Keyed triples become standard keys.
  CBase3DKey a, b;
  a.setKey(0, CBase3D(1, 2, 3));
  b.setKey(4, CBase3D(5, 6, 7));
  std::vector<CStdKey> converted;
  // The list order is kept and x, y, z become key values 0, 1 and 2, so value 2 of the second key
  // is its z, 7.
  ASSERT_EQ(CInterpolationIOBase3D::convertKeyToStandard({&a, &b}, converted), ED_TRUE);
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[1].getTimeIndex(), 4.0);
  EXPECT_EQ(converted[1].getKeyValue(2), 7.0);
  // Fewer than three values.
  std::vector<CStdKey> pairs(2);
  pairs[0].setKeyValues(0, {0, 0});
  pairs[1].setKeyValues(1, {1, 1});
  // The number of values per key is not checked on initialising. The shortage shows up when a
  // triple is read, as an exception and not as an ED_FALSE result.
  ASSERT_EQ(io.initInterpolator(IT_LINEAR, pairs), ED_TRUE);
  EXPECT_THROW(io.getValueAt(0.5, v), std::out_of_range);
}

TEST(InterpolatorIOLinear, PolylineByDistance) {
  CInterpolatorIOLinear io;
  const CVector3D x(1, 0, 0), y(0, 1, 0);
  ASSERT_EQ(
      io.init({CVector3D(0, 0, 0), CVector3D(3, 0, 0), CVector3D(3, 4, 0)}, {CVector3D(), x, y}),
      ED_TRUE);
  // The segments are 3 and 4 long.
  EXPECT_DOUBLE_EQ(io.getPathLength(), 7.0);
  double p[6];
  // Distance 5 lies 2 past the corner at 3, which gives (3, 2, 0). The expected direction is y,
  // the entry given for the point where that segment ends; distance 1 falls in the first segment
  // and gives x.
  ASSERT_EQ(io.getValueAtDistance(5, p[0], p[1], p[2], p[3], p[4], p[5]), ED_TRUE);
  EXPECT_NEAR(p[0], 3, 1e-12);
  EXPECT_NEAR(p[1], 2, 1e-12);
  EXPECT_EQ(p[3], 0.0);
  EXPECT_EQ(p[4], 1.0);
  ASSERT_EQ(io.getValueAtDistance(1, p[0], p[1], p[2], p[3], p[4], p[5]), ED_TRUE);
  EXPECT_EQ(p[3], 1.0);
  // Equal consecutive points are dropped; a polyline without length is
  // refused.
  ASSERT_EQ(io.init({CVector3D(0, 0, 0), CVector3D(0, 0, 0), CVector3D(0, 5, 0)}, {}), ED_TRUE);
  // The repeated origin adds no segment, and the empty direction list is accepted.
  EXPECT_DOUBLE_EQ(io.getPathLength(), 5.0);
  // Two equal points, a single point and no points at all: none of them leaves a segment to walk
  // along.
  for (const auto& points : {std::vector<CVector3D>{CVector3D(1, 1, 1), CVector3D(1, 1, 1)},
                             std::vector<CVector3D>{CVector3D(1, 1, 1)}, std::vector<CVector3D>{}})
    EXPECT_EQ(io.init(points, {}), ED_FALSE) << points.size();
}

}  // namespace KORVEL_UNITY_ID
