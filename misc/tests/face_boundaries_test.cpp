/*
 * Tests the grouping of planar rings into faces, the ring repairs that prepare them, and the OBJ
 * text written from the result. A ring is a list of points, closed when its last point repeats the
 * first; a face is a list of rings with the outer one at index 0 and the rings inside it after
 * that. Expected rings are mostly compared point by point, while deeper nestings are judged
 * against Clipper as a second opinion. The faces vector is appended to by the code under test, so
 * a test that reuses it must clear it or count the earlier entries.
 */
#include "misc/sight/face_boundaries.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <fstream>

#include "misc/tests/misc_test_support.h"
#include "misc/tests/sight_test_util.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using Ring = std::vector<t3DPoint>;
using Face = std::vector<Ring>;
using sight_test::P;
using sight_test::Rect;

// Works on its own copy, so the caller's ring keeps its direction. A closed ring stays closed and
// keeps its start point, because its first and last points are equal.
Ring Reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

// Strict about start point and direction: the same outline begun at another corner, or run the
// other way, counts as different. The tests rely on this to see whether a ring was reversed.
bool Same(const Ring& a, const Ring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > 1e-12 || std::fabs(a[i].y - b[i].y) > 1e-12 ||
        std::fabs(a[i].z - b[i].z) > 1e-12)
      return false;
  return true;
}

TEST(ComputeFaceBoundaries, EdgeCases) {
  std::vector<Face> faces;
  EXPECT_EQ(ComputeFaceBoundaries({}, faces), CFB_NO_POLYGONS);
  // Neither ring has three points, so no normal can be formed; the next case has three points, but
  // they coincide.
  EXPECT_EQ(ComputeFaceBoundaries({{P(0, 0), P(1, 0)}, {P(2, 2)}}, faces), CFB_NO_PLANE);
  EXPECT_EQ(ComputeFaceBoundaries({{P(1, 1), P(1, 1), P(1, 1)}}, faces), CFB_NO_PLANE);
  // The refusals above must have added nothing, since later calls append to the same vector.
  EXPECT_TRUE(faces.empty());

  ASSERT_EQ(ComputeFaceBoundaries({Rect(0, 0, 4, 4)}, faces), CFB_OK);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].size(), 1u);

  // A square with a smaller square of the same orientation inside: the inner
  // one is reversed.  The test ray from (1, 1) runs along the diagonal
  // through the outer ring's corner (0, 0), which counts as one crossing.
  faces.clear();
  ASSERT_EQ(ComputeFaceBoundaries({Rect(1, 1, 2, 2), Rect(0, 0, 4, 4)}, faces), CFB_OK);
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(faces[0].size(), 2u);
  EXPECT_TRUE(Same(faces[0][0], Rect(0, 0, 4, 4)));
  EXPECT_TRUE(Same(faces[0][1], Reversed(Rect(1, 1, 2, 2))));

  // Two separate squares: the one reaching farther along x comes first; the
  // out vector is appended to.
  ASSERT_EQ(ComputeFaceBoundaries({Rect(0, 0, 2, 2), Rect(5, 0, 7, 2)}, faces), CFB_OK);
  // One face is left from the call before and two are new, so the new ones sit at indices 1 and 2.
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_TRUE(Same(faces[1][0], Rect(5, 0, 7, 2)));
  EXPECT_TRUE(Same(faces[2][0], Rect(0, 0, 2, 2)));
}

// The faces' rings against Clipper's nesting of the same rings: every outer
// ring of the tree is a face holding all the rings below it, each oriented
// against the outer ring.
TEST(ComputeFaceBoundaries, NestingAgainstClipper) {
  const std::vector<std::vector<Ring>> inputs = {
      {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8)},
      {Rect(0, 0, 10, 10), Reversed(Rect(2, 2, 8, 8)), Rect(4, 4, 6, 6)},
      {Rect(0, 0, 3, 3), Rect(5, 1, 9, 4)},
      {Rect(20, 0, 23, 3), Rect(0, 0, 10, 10), Rect(1, 1, 9, 9), Rect(3, 3, 5, 5)},
  };
  for (const auto& rings : inputs) {
    std::vector<Face> faces;
    ASSERT_EQ(ComputeFaceBoundaries(rings, faces), CFB_OK);
    ClipperLib::Clipper clipper;
    for (const Ring& r : rings) clipper.AddPath(sight_test::ToPath(r), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    // Even-odd filling looks only at how many rings surround a point. The second input mixes
    // directions, and its nesting must still come out as outer, hole and island.
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ASSERT_EQ(faces.size(), static_cast<std::size_t>(tree.ChildCount()));
    for (const ClipperLib::PolyNode* top : tree.Childs) {
      std::vector<double> expected;
      // Walks down all levels, not just the direct children: for the second input both the 2..8
      // hole and the 4..6 island below it are collected.
      std::vector<const ClipperLib::PolyNode*> stack(top->Childs.begin(), top->Childs.end());
      while (!stack.empty()) {
        const ClipperLib::PolyNode* node = stack.back();
        stack.pop_back();
        expected.push_back(sight_test::Area(node->Contour));
        stack.insert(stack.end(), node->Childs.begin(), node->Childs.end());
      }
      const double outer = sight_test::Area(top->Contour);
      // Faces come ordered by their reach along x, which need not be Clipper's order, so they are
      // paired by outer area. That works only while the outer rings of one input differ in area,
      // as 9 and 12 do in the third and 9 and 100 in the fourth.
      const auto face = std::find_if(faces.begin(), faces.end(), [&](const Face& f) {
        return std::fabs(sight_test::Area(sight_test::ToPath(f[0])) - outer) < 1e-9;
      });
      ASSERT_NE(face, faces.end());
      std::vector<double> holes;
      const bool outer_turn = ClipperLib::Orientation(sight_test::ToPath((*face)[0]));
      for (std::size_t r = 1; r < face->size(); ++r) {
        holes.push_back(sight_test::Area(sight_test::ToPath((*face)[r])));
        EXPECT_NE(ClipperLib::Orientation(sight_test::ToPath((*face)[r])), outer_turn);
      }
      // The tree walk and the face list visit the inner rings in different orders, so both sides
      // are sorted before they are compared.
      std::sort(expected.begin(), expected.end());
      std::sort(holes.begin(), holes.end());
      EXPECT_EQ(holes, expected);
    }
  }
}

TEST(StitchPolygonsForFaces, GapsAgainstTheLimit) {
  // The end of a lies 150 from the start of b, and the end of b 180 from the start of a. Both gaps
  // are under the limit of 200, so the two pieces close into one ring of 3 + 3 + 1 points.
  const Ring a = {P(0, 0), P(1000, 0), P(1000, 1000)};
  const Ring b = {P(1000, 1150), P(0, 1150), P(0, 180)};
  Ring joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  joined.push_back(P(0, 0));
  // Every pairing of the ends joins into the same ring.
  const std::vector<std::vector<Ring>> kinds = {
      {a, b}, {Reversed(a), b}, {Reversed(a), Reversed(b)}, {a, Reversed(b)}};
  for (const auto& input : kinds) {
    std::vector<Ring> rings = input;
    stitchPolygonsForFaces(rings, 200);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(Same(rings[0], joined));
  }
  // 250 apart: both stay open and separate.
  std::vector<Ring> far = {a, {P(1000, 1250), P(0, 1250), P(0, 250)}};
  // Stitching works in place, so a copy is needed to show that nothing moved.
  const std::vector<Ring> before = far;
  stitchPolygonsForFaces(far, 200);
  ASSERT_EQ(far.size(), 2u);
  EXPECT_TRUE(Same(far[0], before[0]));
  EXPECT_TRUE(Same(far[1], before[1]));
  // An open ring whose own ends are near is closed.
  std::vector<Ring> single = {{P(0, 0), P(500, 0), P(500, 500), P(0, 100)}};
  stitchPolygonsForFaces(single, 200);
  // The ends are 100 apart, from (0, 100) to (0, 0), so the first point is repeated as a fifth
  // one.
  EXPECT_EQ(single[0].size(), 5u);
  EXPECT_EQ(single[0].back().y, 0);
}

TEST(SplitPolygons, FigureEight) {
  // The two diagonals cross at (1, 1). The second entry has only two points and disappears, so the
  // two rings expected afterwards are both loops of the eight.
  std::vector<Ring> rings = {{P(0, 0), P(2, 2), P(2, 0), P(0, 2), P(0, 0)}, {P(0, 0), P(1, 1)}};
  splitPolygons(rings);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_TRUE(Same(rings[0], {P(1, 1), P(2, 2), P(2, 0), P(1, 1)}));
  // The loop cut out first keeps the exact crossing. In the remaining ring that point is drawn
  // back 0.01 along the diagonal towards (0, 0), which takes 0.01 / sqrt(2), about 0.00707, off
  // both coordinates, so the two loops no longer touch.
  const double back = 1 - 0.01 / std::sqrt(2.0);
  EXPECT_TRUE(Same(rings[1], {P(0, 0), P(back, back), P(0, 2), P(0, 0)}));
  // A simple ring stays as it is.
  std::vector<Ring> square = {Rect(0, 0, 1, 1)};
  splitPolygons(square);
  ASSERT_EQ(square.size(), 1u);
  EXPECT_TRUE(Same(square[0], Rect(0, 0, 1, 1)));
}

TEST(GetPolygonsForFaces, DropsUnusableRings) {
  const Ring eight = {P(0, 0), P(2, 2), P(2, 0), P(0, 2), P(0, 0)};
  const std::vector<Ring> rings = {
      Rect(0, 0, 1, 1),
      {P(0, 0), P(1, 0), P(0, 0)},                        // three points
      {P(0, 0), P(5, 0), P(5, 5), P(0, 5)},               // open
      eight,                                              // crosses itself
      {P(0, 0), P(4, 0), P(4, 4), P(0, 4), P(0, 0.005)},  // closed within 0.01
  };
  // With false the rings are judged as they stand, so the open one is not closed and the eight is
  // not split; only the first and the last remain.
  const std::vector<Ring> usable = getPolygonsForFaces(rings, false);
  ASSERT_EQ(usable.size(), 2u);
  EXPECT_TRUE(Same(usable[0], Rect(0, 0, 1, 1)));
  EXPECT_EQ(usable[1].size(), 5u);
  // Stitched and split first, the figure eight gives two usable loops.
  EXPECT_EQ(getPolygonsForFaces({eight}, true).size(), 2u);
}

TEST(WriteOBJ, LinesReadByAssimp) {
  std::vector<Face> faces;
  ASSERT_EQ(
      ComputeFaceBoundaries({Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), Rect(20, 0, 22, 2)}, faces),
      CFB_OK);
  korvel_test::TempDir dir;
  const std::string path = dir.file("faces.obj");
  {
    korvel_test::CapturedOutput captured;
    WriteOBJ(path, faces);
    EXPECT_EQ(captured.Out(), "Faceboundaries successfully written to '" + path + "'.\n");
  }
  const std::string text = korvel_test::TempDir::read(path);
  // Searching backwards from position 0 can match only at the start of the text, so this checks a
  // prefix.
  EXPECT_EQ(text.rfind("#\n# Korvel V3.9.17 OBJ-Export of ComputeFaceBoundaries\n", 0), 0u);
  EXPECT_NE(text.find("#\n# total number of faces: 2\nv 20 0 0\n"), std::string::npos);
  // Vertex numbers start at 1 and run on across loops and faces, five per closed square. The
  // single square at x = 20 reaches farthest along x and is therefore face 1.
  EXPECT_NE(text.find("g face_1_(1_loops)\nl 1 2 3 4 5\ng face_2_(2_loops)\nl 6 7 8 9 10\n"
                      "l 11 12 13 14 15\n"),
            std::string::npos);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  unsigned vertices = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    vertices += scene->mMeshes[m]->mNumVertices;
    // The type is a bit mask; equality means that the mesh holds lines and nothing else.
    EXPECT_EQ(scene->mMeshes[m]->mPrimitiveTypes, static_cast<unsigned>(aiPrimitiveType_LINE));
  }
  EXPECT_EQ(vertices > 0, true);
  EXPECT_EQ(scene->mNumMeshes, 2u);

  // The directory no/such does not exist, so opening fails and only the message is produced.
  const std::string missing = dir.file("no/such/faces.obj");
  korvel_test::CapturedOutput captured;
  WriteOBJ(missing, faces);
  EXPECT_EQ(captured.Out(), "*** WriteOBJ: error opening '" + missing + "' for writing!\n");
}

TEST(FaceVectorHelpers, DotAndScale) {
  t3DVector v{1, 2, 3};
  const t3DVector w{4, -5, 6};
  // 1*4 + 2*(-5) + 3*6 = 12.
  EXPECT_EQ(v * w, 12);
  v *= -2;
  EXPECT_EQ(v.y, -4);
}

}  // namespace KORVEL_UNITY_ID
