// The VDA-FS readers of CIRCLE, CURVE, CONS, SURF and FACE (records of the
// temporary files after broken statements, the next element read right),
// and the conversion of a file of every kind into modeller entities, checked
// against Horner evaluation of the file's polynomials and the closed forms.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ftnunits.h"
#include "geom/cad_services.h"
#include "geom/geofacet.h"
#include "geom/geom_manager.h"
#include "geom/tests/vdafs_fixture.h"
#include "geom/vda/vfs_access.h"
#include "geom/vda/vfs_modeller.h"
#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vdafs_import.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

using vdafs_test::ConversionList;
using vdafs_test::ImportLists;
using vdafs_test::Numbered;
using vdafs_test::Translation;
using Msgs = std::vector<int>;

namespace KORVEL_UNITY_ID {

// Ten decimals keep the rounding of a written coefficient below 1e-10, well under the 1e-9 the
// comparisons allow. The decimal point is always printed, so a whole number such as 2 goes out as
// 2.0000000000 and is read as a real, not as an integer.
std::string R(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10f", v);
  return b;
}

// A statement "name = KW / tokens" over records of at most 72 columns, a
// comma ending each record that continues.
std::vector<std::string> Statement(const std::string& head,
                                   const std::vector<std::string>& tokens) {
  // The head, with its slash, opens the first record. Tokens are then packed greedily and are
  // never split over two records, so one record ends and the next begins at a token boundary.
  std::vector<std::string> out;
  std::string line = head + " ";
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The comma belongs to its token and is counted in the width, so a flushed record ends in the
    // comma that says it continues. The last token gets none, which ends the statement.
    const std::string t = tokens[i] + (i + 1 < tokens.size() ? "," : "");
    // With 70 columns used, the token "0.," would make 73, so the record is written out and the
    // token opens a new one.
    if (line.size() + t.size() > 72) {
      out.push_back(line);
      line.clear();
    }
    line += t;
  }
  out.push_back(line);
  return out;
}

// Phase 1 of the lines; then the record counts of the files are taken
// before the run closes.
class Phase1 {
 public:
  // Runs opening, reading and preparation, and leaves the temporary files open so that Records and
  // Doubles can look into them. A failed ASSERT only leaves this function, so a caller that must
  // stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
  void Read(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"H = HEADER / 0"};
    lines.insert(lines.end(), body.begin(), body.end());
    // The point follows whatever the body holds. If a broken statement took one record too many or
    // too few, Z would be lost or would carry wrong values.
    lines.push_back("Z = POINT / 7., 8., 9.");
    lines.push_back("H = END");
    const std::string name = t_.input(Numbered(lines));
    int status = 0;
    vftopen(name.c_str(), static_cast<int>(name.size()), &status);
    ASSERT_EQ(status, 0);
    int count = 0;
    vftread(&count, &status);
    ASSERT_EQ(status, 0);
    vftprep(&status);
    ASSERT_EQ(status, 0);
  }
  // Counts by reading until the first result other than VFTIO_OK, then rewinds, so that the next
  // reader of the same unit starts at its first record again.
  int Records(int file) {
    std::vector<char> buffer(1 << 16);
    int n = 0;
    while (VftReadRecord(vft.unit[file], buffer.data(), buffer.size()) == VFTIO_OK) ++n;
    VftRewind(vft.unit[file]);
    return n;
  }
  std::vector<double> Doubles(int file) {
    std::vector<double> out;
    double v = 0;
    std::size_t got = 0;
    // The records differ in length, since orders stand between the reals. Only a record whose
    // reported length is that of a double is taken; the others are passed over without ending the
    // loop.
    while (VftReadRecord(vft.unit[file], &v, sizeof v, &got) == VFTIO_OK)
      if (got == sizeof v) out.push_back(v);
    VftRewind(vft.unit[file]);
    return out;
  }
  // May be called more than once: closed_ lets vftclose run a single time, and later calls just
  // hand back the messages again. The destructor relies on this, because a test that took the
  // messages has already closed the run, while one left early by a failed ASSERT has not.
  Msgs Close() {
    int status = 0;
    if (!closed_) vftclose(&status);
    closed_ = true;
    return t_.messages();
  }
  ~Phase1() { Close(); }

 private:
  Translation t_;
  bool closed_ = false;
};

// Tests presence only, so further messages in the list do not matter.
bool Has(const Msgs& m, int n) { return std::find(m.begin(), m.end(), n) != m.end(); }

// Each broken statement leaves the file as its stored counts declare it and
// the point after it is read.
TEST(VdaReaders, BrokenStatementsKeepTheFilesInStep) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // Index into vft.unit of the temporary file whose records are counted.
    int file;
    // The count is what the file must hold after the statement, including the records filled in
    // for values that the statement declared but did not give.
    int records;
    // Null when the statement must leave no element at all; the lookup and the check of valid are
    // then skipped.
    const char* element;
    int kind;
    int valid;
    // Numbers that must occur among the messages. An empty list checks nothing, so it does not
    // assert that the run was silent.
    std::vector<int> messages;
  };
  // The smallest statements the later cases can refer to: a surface of one patch with one
  // coefficient per coordinate, a straight curve, and two CONS that differ only in name, so that a
  // face can list two entries.
  const std::string S1 = "S1 = SURF / 1, 1, 0., 1., 0., 1., 1, 1, 0., 0., 0.";
  const std::string CV = "CV = CURVE / 1, 0., 1., 2, 0., 1., 0., 1., 0., 0.";
  const std::string K1 = "C1 = CONS / S1, CV, 0., 1., 1, 0., 1., 2, 0., 1., 0., 1.";
  const std::string K2 = "C2 = CONS / S1, CV, 0., 1., 1, 0., 1., 2, 0., 1., 0., 1.";
  // How the counts arise: a curve of n segments has n + 1 break values, n orders and three
  // coefficients per order of each segment. Two segments of order 2 give 3 + 2 + 12 = 17. The
  // curve broken after 0., 1. still has 3 + 2 = 5, as its orders are filled in too. One bilinear
  // patch gives 2 + 2 break values, 2 orders and 12 coefficients, so 18. A face has one record for
  // each list and one for each entry: one list of three gives 4, even when the statement ends
  // inside the second entry.
  const std::vector<Case> cases = {
      {"curve of two segments",
       {"C = CURVE / 2, 0., 1., 2., 2, 0.,1.,0.,1.,0.,1.,", "2, 1.,1.,1.,1.,1.,1."},
       VFT_CUR,
       17,
       "C",
       VFS_CURVE,
       1,
       {}},
      {"curve broken after two of three break values",
       {"C = CURVE / 2, 0., 1."},
       VFT_CUR,
       5,
       "C",
       VFS_CURVE,
       0,
       {40, 49}},
      {"curve broken in a segment",
       {"C = CURVE / 1, 0., 1., 2, 0., 1."},
       VFT_CUR,
       2 + 1 + 6,
       "C",
       VFS_CURVE,
       0,
       {40, 51}},
      {"curve with a negative order",
       {"C = CURVE / 2, 0., 1., 2., -2, 0."},
       VFT_CUR,
       5,
       "C",
       VFS_CURVE,
       0,
       {50}},
      {"curve with a count the file cannot hold",
       {"C = CURVE / 2000000000, 0."},
       VFT_CUR,
       1,
       "C",
       VFS_CURVE,
       0,
       {48}},
      {"curve with an order the file cannot hold",
       {"C = CURVE / 1, 0., 1., 2000000000, 0."},
       VFT_CUR,
       3,
       "C",
       VFS_CURVE,
       0,
       {50}},
      {"surface of one bilinear patch",
       Statement("S = SURF /", {"1",  "1",  "0.", "1.", "0.", "1.", "2",  "2",  "0.", "1.",
                                "0.", "1.", "0.", "0.", "1.", "1.", "0.", "0.", "0.", "0."}),
       VFT_SUR,
       18,
       "S",
       VFS_SURF,
       1,
       {}},
      {"surface ending in the s list",
       {"S = SURF / 2, 1, 0., 1."},
       VFT_SUR,
       3 + 2 + 4,
       "S",
       VFS_SURF,
       0,
       {40, 56}},
      {"surface ending in the coefficients",
       {"S = SURF / 1, 1, 0., 1., 0., 1., 2, 2, 1., 2., 3., 4., 5."},
       VFT_SUR,
       18,
       "S",
       VFS_SURF,
       0,
       {40, 58}},
      {"surface with a negative count", {"S = SURF / -1, 1"}, VFT_SUR, 1, "S", VFS_SURF, 0, {52}},
      {"surface counts the file cannot hold",
       {"S = SURF / 2000000000, 2000000000"},
       VFT_SUR,
       2,
       "S",
       VFS_SURF,
       0,
       {52}},
      {"surface orders the file cannot hold",
       {"S = SURF / 1, 1, 0., 1., 0., 1., 50000, 50000, 1."},
       VFT_SUR,
       2 + 2 + 2,
       "S",
       VFS_SURF,
       0,
       {54}},
      {"cons", {S1, CV, K1}, VFT_CON, 1 + 2 + 1 + 4, "C1", VFS_CONS, 1, {}},
      {"cons without segments",
       {S1, CV, "K = CONS / S1, CV, 0., 1., 0, 0."},
       VFT_CON,
       2,
       "K",
       VFS_CONS,
       1,
       {}},
      {"cons broken in its names",
       {S1, CV, "K = CONS / S1, 5., 0., 1., 0, 0."},
       VFT_CON,
       2,
       "K",
       VFS_CONS,
       0,
       {74}},
      {"cons on a nine-letter surface name",
       {S1, CV, "K = CONS / S1XXXXXXX, CV, 0., 1., 0, 0."},
       VFT_CON,
       2,
       "K",
       VFS_CONS,
       0,
       {10, 75}},
      {"face of one list of two",
       {S1, CV, K1, K2, "F = FACE / S1, 1, 2, C1, 0., 1., C2, 0., 1."},
       VFT_FAC,
       3,
       "F",
       VFS_FACE,
       1,
       {}},
      {"face whose second list is missing",
       {S1, CV, K1, "F = FACE / S1, 2, 1, C1, 0., 1."},
       VFT_FAC,
       3,
       "F",
       VFS_FACE,
       1,
       {40}},
      {"face ending inside an entry",
       {S1, CV, K1, K2, "F = FACE / S1, 1, 3, C1, 0., 1., C2, 0."},
       VFT_FAC,
       4,
       "F",
       VFS_FACE,
       1,
       {40}},
      {"face with an empty list",
       {S1, CV, K1, "F = FACE / S1, 2, 0, 1, C1, 0., 1."},
       VFT_FAC,
       3,
       "F",
       VFS_FACE,
       1,
       {}},
      {"face on no surface",
       {S1, CV, K1, "F = FACE / S9, 1, 1, C1, 0., 1."},
       VFT_FAC,
       2,
       "F",
       VFS_FACE,
       0,
       {78}},
      {"face without lists", {S1, "F = FACE / S1, 0"}, VFT_FAC, 0, nullptr, 0, 0, {99}},
      {"face with more lists than the file",
       {S1, "F = FACE / S1, 2000000000"},
       VFT_FAC,
       0,
       nullptr,
       0,
       0,
       {32}},
  };
  for (const Case& c : cases) {
    // A run for each case; it is closed before the next one opens its files.
    Phase1 run;
    ASSERT_NO_FATAL_FAILURE(run.Read(c.lines));
    EXPECT_EQ(run.Records(c.file), c.records) << c.what;
    if (c.element != nullptr) {
      char key[9];
      // Names are stored padded with blanks to eight characters and the lookup needs the full
      // width, so "C" is searched as C and seven blanks. The ninth byte is the terminator.
      std::snprintf(key, sizeof key, "%-8s", c.element);
      VfsElement* e = Get_Elem(*VfsRoot(c.kind), key);
      ASSERT_NE(e, nullptr) << c.what;
      EXPECT_EQ(e->valid != 0, c.valid != 0) << c.what;
    }
    // The check that matters for a broken statement: reading resumed exactly at the next one. It
    // applies to every case, also to those that expect no element.
    VfsElement* z = Get_Elem(PTree, "Z       ");
    ASSERT_NE(z, nullptr) << c.what;
    EXPECT_EQ(z->valid, 1) << c.what;
    EXPECT_EQ(z->data.point.x, 7.0) << c.what;
    const Msgs m = run.Close();
    for (int n : c.messages) EXPECT_TRUE(Has(m, n)) << c.what << " " << n;
  }
}

// A break value that does not exceed the one before it is replaced by that one plus 1. The curve's
// 0, 1, 1 becomes 0, 1, 2, and the surface's 0, 2, 1 becomes 0, 2, 3. The surface stays valid, and
// message 93 comes once for each statement.
TEST(VdaReaders, BreakValuesAndSurfaceOrdering) {
  Phase1 run;
  run.Read({"C = CURVE / 2, 0., 1., 1., 1, 0., 0., 0., 1, 0., 0., 0.",
            "S = SURF / 2, 1, 0., 2., 1., 0., 1., 1, 1, 0., 0., 0., 1, 1, 0., 0., 0."});
  const std::vector<double> c = run.Doubles(VFT_CUR);
  // Guards the range of three taken from the vector below; with fewer values the iterator would
  // run past the end.
  ASSERT_GE(c.size(), 3u);
  EXPECT_EQ(std::vector<double>(c.begin(), c.begin() + 3), std::vector<double>({0., 1., 2.}));
  const std::vector<double> s = run.Doubles(VFT_SUR);
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(std::vector<double>(s.begin(), s.begin() + 3), std::vector<double>({0., 2., 3.}));
  EXPECT_EQ(Get_Elem(SurfTree, "S       ")->valid, 1);
  const Msgs m = run.Close();
  EXPECT_EQ(std::count(m.begin(), m.end(), 93), 2);
}

// The twelve values are the centre (0 to 2), the radius (3), two axes (4 to 6 and 7 to 9) and the
// start and end angle (10 and 11). The angles are given in degrees and stored in radians, so 720
// degrees comes out as one full turn, 2 pi.
TEST(VdaReaders, Circles) {
  Phase1 run;
  std::vector<std::string> lines;
  for (const char* l :
       {"A = CIRCLE / 1., 2., 3., 4., 1., 0., 0., 0., 1., 0., 0., 720.",
        "B = CIRCLE / 0., 0., 0., 1., 2., 0., 0., 0., 1., 0., 0., 90.",
        "D = CIRCLE / 0., 0., 0., 1., 1., 0., 0., 0.0174524064, 0.9998476952, 0., 0., 90.",
        "E = CIRCLE / 0., 0., 0., 1, 1., 0., 0., 0., 1., 0., 0., 90.",
        "G = CIRCLE / 0., 0., 0., 1., 0., 0., 0., 0., 1., 0., 0., 90.",
        "J = CIRCLE / 0., 0., 0., 1., 1., 0., 0., 2., 0., 0., 0., 90."}) {
    // Two records each: the head and six values, then the rest.
    const std::string text(l);
    // Steps from comma to comma and stops at the sixth, which stays with the first record as its
    // sign of continuation. The split is needed because line D would be 80 columns long in one
    // piece, more than the 72 a record may have.
    std::size_t cut = 0;
    for (int i = 0; i < 6; ++i) cut = text.find(',', cut + 1);
    lines.push_back(text.substr(0, cut + 1));
    lines.push_back(text.substr(cut + 1));
  }
  run.Read(lines);
  // Returns a pointer into the element's own values, not a copy. The name must be given padded to
  // eight characters and must exist, as the result of the lookup is used unchecked.
  auto values = [](const char* n) { return Get_Elem(CircleTree, n)->data.doubles.values; };
  EXPECT_EQ(Get_Elem(CircleTree, "A       ")->valid, 1);
  EXPECT_DOUBLE_EQ(values("A       ")[11], 2.0 * M_PI);
  EXPECT_DOUBLE_EQ(values("B       ")[4], 1.0);  // the axis of length 2 made unit
  // D gives a second axis about one degree off the perpendicular: its product with the first axis
  // is 0.01745 before the correction. Both the right angle and the unit length are checked, since
  // removing the component along the first axis alone would leave the vector slightly short.
  const double* d = values("D       ");
  EXPECT_NEAR(d[4] * d[7] + d[5] * d[8] + d[6] * d[9], 0.0, 1e-15);  // made perpendicular
  EXPECT_NEAR(d[7] * d[7] + d[8] * d[8] + d[9] * d[9], 1.0, 1e-15);
  EXPECT_EQ(Get_Elem(CircleTree, "E       ")->valid, 0);  // an integer value
  EXPECT_EQ(Get_Elem(CircleTree, "G       ")->valid, 0);  // a zero axis
  EXPECT_EQ(Get_Elem(CircleTree, "J       ")->valid, 0);  // parallel axes
  for (const char* n : {"A", "B", "D", "E", "G", "J"}) {
    char key[9];
    std::snprintf(key, sizeof key, "%-8s", n);
    const double* v = values(key);
    // This covers the rejected circles too. Scaling the zero axis of G to unit length would divide
    // by zero, and what is left of two parallel axes in J has no length either; neither may leave
    // a NaN or an infinity in the record.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(v[i])) << n;
  }
  const Msgs m = run.Close();
  EXPECT_TRUE(Has(m, 39));
  EXPECT_TRUE(Has(m, 94));
  EXPECT_TRUE(Has(m, 95));
}

// ------------------------------------------------------------------ end to end

// The local coefficients on [a, a + h] of the global polynomial c (powers
// from 0): p(a + h s) = sum d_j s^j.
std::vector<double> Local(const std::vector<double>& c, double a, double h) {
  // Expands each term by the binomial theorem: c_i (a + h s)^i adds c_i C(i, j) a^(i-j) h^j to the
  // coefficient of s^j. For t^2 - 1 with a = 1 and h = 1, {-1, 0, 1} becomes {0, 2, 1}, which is
  // 2s + s^2.
  const int n = static_cast<int>(c.size());
  std::vector<double> d(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // c_i (a + h s)^i
    double binom = 1.0;
    for (int j = 0; j <= i; ++j) {
      // At a = 0 this depends on pow(0, 0) being 1: only the term with j equal to i survives, so
      // with h = 1 the polynomial comes back unchanged.
      d[j] += c[i] * binom * std::pow(a, i - j) * std::pow(h, j);
      // Gives C(i, j + 1) from C(i, j) without factorials; for i = 3 the sequence is 1, 3, 3, 1.
      // The values stay exact here, as every product is divisible by j + 1.
      binom = binom * (i - j) / (j + 1);
    }
  }
  return d;
}

// Works from the highest power down: {0, 2, 1} at 0.5 goes 1, then 2.5, then 1.25. An empty list
// gives 0.
double Horner(const std::vector<double>& c, double s) {
  double v = 0.0;
  for (int i = static_cast<int>(c.size()) - 1; i >= 0; --i) v = v * s + c[i];
  return v;
}

// The space curve x = t, y = t^2 - 1, z = 0.5 t^3 on [0, 2].
const std::vector<double> kCurve[3] = {{0, 1, 0, 0}, {-1, 0, 1, 0}, {0, 0, 0, 0.5}};
// The surface x = u, y = v, z = 0.1 (u^3 - 2 u v^2 + v^3 + u v), bicubic on
// [0, 2]^2: coefficient (i, j) of u^i v^j.
double SurfZ(int i, int j) {
  if (i == 3 && j == 0) return 0.1;
  if (i == 1 && j == 2) return -0.2;
  if (i == 0 && j == 3) return 0.1;
  if (i == 1 && j == 1) return 0.1;
  return 0.0;
}
// Evaluates the global polynomial directly, without Local or Patch, so it is an independent
// reference for the converted surface. At (1, 1) z is 0.1 (1 - 2 + 1 + 1) = 0.1.
gp_Pnt SurfPoint(double u, double v) {
  double z = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) z += SurfZ(i, j) * std::pow(u, i) * std::pow(v, j);
  return gp_Pnt(u, v, z);
}

// The 48 local coefficients of patch (a, b) (unit width), x block, y, z.
std::vector<double> Patch(double a, double b) {
  // The coefficient of s^p r^q for coordinate d stands at 16 d + 4 q + p, so the power of s runs
  // fastest and the blocks for x, y and z follow each other.
  std::vector<double> out(48, 0.0);
  // x = u = a + s; y = v = b + r.
  out[0] = a, out[1] = 1;
  // The entry after the constant would be the power 1 of s; the linear term of r lies a whole row
  // of four further on.
  out[16] = b, out[16 + 4] = 1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (SurfZ(i, j) == 0.0) continue;
      // The monomial u^i v^j is a product, so each factor is shifted to the patch by itself and
      // the two expansions are multiplied out below. Several monomials meet in the same
      // coefficient, hence the sum: the constant term of z for patch (1, 1) is 0.1 - 0.2 + 0.1 +
      // 0.1 = 0.1, the height of the surface at that corner.
      std::vector<double> pu(i + 1, 0.0), pv(j + 1, 0.0);
      pu[i] = 1.0, pv[j] = 1.0;
      const std::vector<double> lu = Local(pu, a, 1.0), lv = Local(pv, b, 1.0);
      for (int p = 0; p <= i; ++p)
        for (int q = 0; q <= j; ++q) out[32 + q * 4 + p] += SurfZ(i, j) * lu[p] * lv[q];
    }
  return out;
}

std::vector<std::string> Tokens(const std::vector<double>& v) {
  std::vector<std::string> out;
  for (double x : v) out.push_back(R(x));
  return out;
}

// Builds one file in which each name is defined before a later statement uses it: the surface and
// curves before the CONS, those before the face, the members before the group, and the group
// before the transformation list. The end-to-end tests depend on the exact names and counts, so a
// statement added here changes their expected totals.
std::vector<std::string> EveryKind() {
  std::vector<std::string> lines = {"H = HEADER / 0", "P1 = POINT / 1., 2., 3."};
  auto add = [&](const std::vector<std::string>& l) {
    lines.insert(lines.end(), l.begin(), l.end());
  };
  // L1 and L2 lie on either side of the length at which a segment becomes an unbounded line:
  // 200000 gives a STRAIGHT, 199999.8 still a bounded EDGE.
  add(Statement("L1 = PSET /", {"2", "0.", "0.", "0.", "200000.", "0.", "0."}));
  add(Statement("L2 = PSET /", {"2", "0.", "0.", "0.", "199999.8", "0.", "0."}));
  add(Statement("L3 = PSET /", {"3", "0.", "0.", "0.", "1.", "0.", "0.", "1.", "1.", "0."}));
  // 200 points, more than the 128 of one piece, so this set is split in two and brings a group of
  // its own into the counts.
  std::vector<std::string> many = {"200"};
  for (int i = 0; i < 600; ++i) many.push_back(R(i));
  add(Statement("L4 = PSET /", many));
  add(Statement("M1 = MDI /", {"1", "1.", "2.", "3.", "0.", "0.", "1."}));
  add(Statement("CI = CIRCLE /",
                {"1.", "2.", "3.", "2.", "1.", "0.", "0.", "0.", "1.", "0.", "0.", "90."}));
  std::vector<std::string> curve = {"2", "0.", "1.", "2."};
  // Each segment carries its own order and its coefficients in the local parameter from 0 to 1, so
  // the global curve is re-expanded at the start of the segment, 0 or 1.
  for (int seg = 0; seg < 2; ++seg) {
    curve.push_back("4");
    for (int d = 0; d < 3; ++d)
      for (const std::string& t : Tokens(Local(kCurve[d], seg, 1.0))) curve.push_back(t);
  }
  add(Statement("CV = CURVE /", curve));
  std::vector<std::string> surf = {"2", "2", "0.", "1.", "2.", "0.", "1.", "2."};
  // The patch index in the first direction runs fastest: p = 0, 1, 2, 3 gives the corners (0, 0),
  // (1, 0), (0, 1) and (1, 1). Exchanging the two would put the middle patches in each other's
  // place.
  for (int p = 0; p < 4; ++p) {
    surf.push_back("4");
    surf.push_back("4");
    for (const std::string& t : Tokens(Patch(p % 2, p / 2))) surf.push_back(t);
  }
  add(Statement("SF = SURF /", surf));
  // The square 0.2 .. 1.8 in parameter space, counter-clockwise.
  const double corner[5][2] = {{0.2, 0.2}, {1.8, 0.2}, {1.8, 1.8}, {0.2, 1.8}, {0.2, 0.2}};
  // The curve Bi is only a stand-alone line from the origin along x and does not follow the
  // boundary. The boundary comes from the polynomials in the CONS, start value plus difference
  // times s: K1 has u = 0.2 + 1.6 s and v = 0.2. The fifth corner repeats the first, so K4 closes
  // the loop.
  for (int i = 0; i < 4; ++i) {
    const std::string k = "K" + std::to_string(i + 1), c = "B" + std::to_string(i + 1);
    add(Statement(c + " = CURVE /", {"1", "0.", "1.", "2", "0.", "1.", "0.", "0.", "0.", "0."}));
    add(Statement(k + " = CONS /", {"SF", c, "0.", "1.", "1", "0.", "1.", "2", R(corner[i][0]),
                                    R(corner[i + 1][0] - corner[i][0]), R(corner[i][1]),
                                    R(corner[i + 1][1] - corner[i][1])}));
  }
  add(Statement("FC = FACE /", {"SF", "1", "4", "K1", "0.", "1.", "K2", "0.", "1.", "K3", "0.",
                                "1.", "K4", "0.", "1."}));
  add(Statement("GR = GROUP /", {"3", "P1", "CV", "FC"}));
  // The identity matrix followed by the shift (10, 20, 30). The list applies it to the group,
  // which asks for a copy of the point, the curve and the face as well.
  add(Statement("TM = TMAT /",
                {"1.", "0.", "0.", "0.", "1.", "0.", "0.", "0.", "1.", "10.", "20.", "30."}));
  add(Statement("TL = TLIST /", {"TM", "1", "GR"}));
  lines.push_back("H = END");
  return lines;
}

// Yields -1 for a name not in the tree. The key is padded to the eight characters that the lookup
// compares.
int32_t IdOf(VfsElement* root, const char* name) {
  char key[9];
  std::snprintf(key, sizeof key, "%-8s", name);
  VfsElement* e = Get_Elem(root, key);
  return e != nullptr ? e->number : -1;
}

// A missing attribute and one of another type both end as an empty string, since dynamic_cast of a
// null pointer is null again.
std::string NameOf(ENTITY* e) {
  ATTRIB_GEN_NAME* a = nullptr;
  api_find_named_attribute(e, "Name", a);
  auto* s = dynamic_cast<ATTRIB_GEN_STRING*>(a);
  return s != nullptr ? s->string_value() : "";
}

// The fallback -12345 equals none of the values the tests expect (0, 1, -99), so a missing
// attribute fails the comparison and cannot pass for a layer or a flag.
long IntOf(ENTITY* e, const char* name) {
  ATTRIB_GEN_NAME* a = nullptr;
  api_find_named_attribute(e, name, a);
  auto* s = dynamic_cast<ATTRIB_GEN_INTEGER*>(a);
  return s != nullptr ? s->value() : -12345;
}

TEST(VdaConversion, EveryKindEndToEnd) {
  Translation t;
  const std::string name = t.input(Numbered(EveryKind()));
  ConversionList conversion;
  const ENTITY_LIST& list = conversion.list;
  int read = 0, converted = 0, code = 0;
  vftmain(name.c_str(), static_cast<int>(name.size()), &read, &converted, &code);
  ASSERT_EQ(code, 0);
  const Msgs m = t.messages();
  // The PSET of 200 points came in as pieces of 128 (a group), so the
  // conversion had nothing to cut.
  EXPECT_EQ(std::count(m.begin(), m.end(), 67), 0);

  // Points, the copy translated, consecutive identifiers.
  const int32_t p1 = IdOf(PTree, "P1");
  auto* p = dynamic_cast<APOINT*>(vfsEntity(p1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->coords().x(), 1.0);
  auto* pc = dynamic_cast<APOINT*>(vfsEntity(p1 + 1));
  ASSERT_NE(pc, nullptr);
  // The copy has the identifier right after its original, its z is 3 + 30 = 33, and it keeps the
  // name of the original.
  EXPECT_EQ(pc->coords().z(), 33.0);
  EXPECT_EQ(NameOf(pc), "P1");

  // Point sets: an unbounded line, a bounded one, a chain of two edges.
  EXPECT_TRUE(is_kind<STRAIGHT>(vfsEntity(IdOf(PSTree, "L1"))));
  auto* line = dynamic_cast<STRAIGHT*>(vfsEntity(IdOf(PSTree, "L1")));
  // The root of the unbounded line is the middle of the two given points, 0 and 200000.
  EXPECT_DOUBLE_EQ(line->root_point().x(), 100000.0);
  EXPECT_TRUE(is_kind<EDGE>(vfsEntity(IdOf(PSTree, "L2"))));
  auto* chain = dynamic_cast<LOOP*>(vfsEntity(IdOf(PSTree, "L3")));
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->start(), nullptr);
  ASSERT_NE(chain->start()->next(), nullptr);
  // Compares vertex pointers, not positions: the two edges must share one vertex, not merely meet.
  EXPECT_EQ(chain->start()->edge()->end(), chain->start()->next()->edge()->start());
  // MDI: the second point is 100 times the vector.
  auto* wire = dynamic_cast<WIRE*>(vfsEntity(IdOf(MDITree, "M1")));
  ASSERT_NE(wire, nullptr);
  // The value is 100 and not 103: the end point is 100 times (0, 0, 1) itself, without the z = 3
  // of the given point added.
  EXPECT_EQ(wire->coedge()->edge()->end()->geometry()->coords().z(), 100.0);

  // The circle against its closed form.
  auto* arc = dynamic_cast<EDGE*>(vfsEntity(IdOf(CircleTree, "CI")));
  ASSERT_NE(arc, nullptr);
  Handle(Geom_Curve) circle = occt_curve_of(arc->geometry());
  // The curve's parameter is the angle in radians, and the three samples lie within the 90 degrees
  // of the arc (about 1.571).
  for (double a : {0.0, 0.5, 1.5}) {
    const gp_Pnt q = circle->Value(a);
    EXPECT_NEAR(q.X(), 1.0 + 2.0 * std::cos(a), 1e-9);
    EXPECT_NEAR(q.Y(), 2.0 + 2.0 * std::sin(a), 1e-9);
    EXPECT_NEAR(q.Z(), 3.0, 1e-9);
  }

  // The curve and its translated copy at 100 parameters.
  const int32_t cv = IdOf(CurveTree, "CV");
  // Round 0 tests the curve, round 1 the entity with the next identifier, against the same
  // polynomial plus the shift.
  for (int copy = 0; copy < 2; ++copy) {
    auto* ic = dynamic_cast<INTCURVE*>(vfsEntity(cv + copy));
    ASSERT_NE(ic, nullptr) << copy;
    EXPECT_EQ(IntOf(ic, "Layer"), 0);
    for (int i = 0; i < 100; ++i) {
      const double tt = 2.0 * i / 99.0;
      // The cap is needed for the last sample: tt = 2 would name a third segment, so it is
      // evaluated at s = 1 of the second one.
      const int seg = std::min(1, static_cast<int>(tt));
      const double s = tt - seg;
      const gp_Pnt q = ic->def()->curve->Value(tt);
      const double shift[3] = {10.0 * copy, 20.0 * copy, 30.0 * copy};
      const double got[3] = {q.X(), q.Y(), q.Z()};
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(got[d], Horner(Local(kCurve[d], seg, 1.0), s) + shift[d], 1e-9) << tt;
    }
  }
  // The curves of the CONS: layer -99, numbered but not in the list.
  ENTITY* b1 = vfsEntity(IdOf(CurveTree, "B1"));
  ASSERT_NE(b1, nullptr);
  // The layer marks these curves as mere carriers of a CONS. They can still be reached by
  // identifier, while the negative lookup shows that they are not handed over in the entity list.
  EXPECT_EQ(IntOf(b1, "Layer"), -99);
  EXPECT_LT(list.lookup(b1), 0);

  // The surface at 100 parameters, against the file's polynomial.
  auto* sf = dynamic_cast<SPLINE*>(vfsEntity(IdOf(SurfTree, "SF")));
  ASSERT_NE(sf, nullptr);
  for (int i = 0; i < 100; ++i) {
    // A grid of 10 by 10 that includes both ends, so the borders and points in all four patches
    // are sampled.
    const double u = 2.0 * (i % 10) / 9.0, v = 2.0 * (i / 10) / 9.0;
    EXPECT_LT(sf->def()->surface->Value(u, v).Distance(SurfPoint(u, v)), 1e-9) << u << " " << v;
  }
  EXPECT_EQ(IntOf(sf, "DELETABLE"), 1);  // the face used it

  // The face: its own id, its boundary on its surface, the CONS it used
  // marked; its copy one identifier later and translated.
  const int32_t fc = IdOf(FaceTree, "FC");
  auto* face = dynamic_cast<FACE*>(vfsEntity(fc));
  ASSERT_NE(face, nullptr);
  // The face must have a surface of its own; the entity of SF stays separate and is only marked as
  // deletable.
  EXPECT_NE(face->geometry(), sf);
  ASSERT_NE(face->loop(), nullptr);
  // The count also bounds the walk: if the ring of coedges did not come back to its start, the
  // loop would end after ten steps and the check for four would fail.
  int coedges = 0;
  COEDGE* c = face->loop()->start();
  do {
    ++coedges;
    const SPAposition at = c->start()->geometry()->coords();
    // Since x = u and y = v on this surface, the coordinates of a vertex serve directly as its
    // parameters.
    const gp_Pnt on = SurfPoint(at.x(), at.y());
    EXPECT_NEAR(at.z(), on.Z(), 1e-9);
    EXPECT_EQ(c->end(), c->next()->start());  // consecutive edges share their vertex
    c = c->next();
  } while (c != face->loop()->start() && coedges < 10);
  EXPECT_EQ(coedges, 4);
  EXPECT_EQ(IntOf(vfsEntity(IdOf(ConsTree, "K1")), "DELETABLE"), 1);
  auto* faceCopy = dynamic_cast<FACE*>(vfsEntity(fc + 1));
  ASSERT_NE(faceCopy, nullptr);
  // Compares the first vertex of both loops, so the copy must also keep the order and the starting
  // point of the boundary.
  const SPAposition a0 = face->loop()->start()->start()->geometry()->coords();
  const SPAposition a1 = faceCopy->loop()->start()->start()->geometry()->coords();
  EXPECT_NEAR(a1.x() - a0.x(), 10.0, 1e-9);
  EXPECT_NEAR(a1.z() - a0.z(), 30.0, 1e-9);

  // The group holds the point, the curve and the face.
  auto* group = dynamic_cast<SPAGROUP*>(vfsGroupEntity(IdOf(GroupTree, "GR")));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->is_member(p));
  EXPECT_TRUE(group->is_member(vfsEntity(cv)));
  EXPECT_TRUE(group->is_member(face));

  // Its copy holds the copies.
  auto* groupCopy = dynamic_cast<SPAGROUP*>(vfsGroupEntity(IdOf(GroupTree, "GR") + 1));
  ASSERT_NE(groupCopy, nullptr);
  EXPECT_TRUE(groupCopy->is_member(pc));
  EXPECT_TRUE(groupCopy->is_member(vfsEntity(cv + 1)));
  EXPECT_TRUE(groupCopy->is_member(faceCopy));

  // Counts, each with the copies the TLIST of the group asks for: 2 points;
  // 3 point sets and the 2 pieces of the long one; 1 MDI; 2 x (1 + 4)
  // curves; 1 circle; 2 surfaces; 2 x 4 CONS; 2 faces; the group, its copy
  // and the group of the pieces.
  const int expected[10] = {0, 2, 5, 1, 10, 1, 2, 8, 3, 2};
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(vft.CVCNT[k], expected[k]) << k;
  EXPECT_EQ(converted, 34);
  // The statistics: read, converted (copies included), errors, left out.
  const std::string report = t.readReport();
  // The last column is read minus converted minus errors. Copies count as converted, so it goes
  // negative: 1 - 2 - 0 = -1 for the points and 5 - 10 - 0 = -5 for the curves.
  EXPECT_NE(report.find("S5     1     2     0    -1"), std::string::npos);   // POINT
  EXPECT_NE(report.find("S8     5    10     0    -5"), std::string::npos);   // CURVE
  EXPECT_NE(report.find("S13     1     2     0    -1"), std::string::npos);  // FACE
  EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0);
}

TEST(VdaConversion, ImportFacetsTheFace) {
  Translation t;
  const std::string name = t.input(Numbered(EveryKind()));
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ImportLists lists;
  tGeoIDList& geo = lists.geo;
  tIDList& ids = lists.ids;
  int reserved = 0;
  ASSERT_EQ(KGS_ImportVDAFSFile(name.c_str(), t.report().c_str(), &geo, &ids, &reserved), 0);
  const long faceType = korvel_type_to_kgs_type(KORVEL_FACE);
  int faces = 0;
  for (long i = 0; i < geo.count; ++i) {
    if (geo.types[i] != faceType) continue;
    ++faces;
    // Init and End frame the work on each face, and the triangle list is deleted before End.
    GeoFacet_Init();
    tGeoTriangleList* tris = nullptr;
    EXPECT_EQ(GeoFacet_GetTriangles(static_cast<unsigned long>(geo.globalIDs[i]), &tris), 0);
    ASSERT_NE(tris, nullptr);
    EXPECT_GT(tris->numOfTriangles, 0);
    // The original covers 0.2 to 1.8 in x and y, the copy 10.2 to 11.8 and 20.2 to 21.8. Any
    // coordinate above 5 must therefore belong to the copy and is shifted back, so that both are
    // held against the same square.
    for (int k = 0; k < tris->numOfTriangles; ++k)
      for (tShadingPointWithNormale* v : tris->triangles[k].vertices) {
        // Inside the boundary (the copy lies 10, 20 further).
        const double u = v->x > 5.0 ? v->x - 10.0 : v->x, w = v->y > 5.0 ? v->y - 20.0 : v->y;
        EXPECT_GE(u, 0.2 - 1e-6);
        EXPECT_LE(u, 1.8 + 1e-6);
        EXPECT_GE(w, 0.2 - 1e-6);
        EXPECT_LE(w, 1.8 + 1e-6);
      }
    GeoFacet_DeleteTriangleList(&tris);
    GeoFacet_End();
  }
  // The face and its translated copy.
  EXPECT_EQ(faces, 2);
  EXPECT_EQ(ids.count, 3);
  EXPECT_EQ(vdafs_test::CountEntries(t.tmp().path()), 0);
  gm->Lose();
}

// Files found by the fuzz target: a group that loses its last member to an
// element that was not loaded (its entity was freed while the insertion
// still went through the list), and a file of faces.
// Every import ends with nothing of it left once its objects are deleted.
TEST(VdaConversion, FuzzFilesImportAndLeaveNothing) {
  for (const char* file : {"group_losing_its_last_member", "curves.vda"}) {
    SCOPED_TRACE(file);
    Translation t;
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    // The baselines are taken once the manager exists, so what it holds by itself is in both
    // counts and only what the import leaves behind can make a difference.
    const std::size_t alive = mmgr_live_entities();
    const std::size_t before = gm->ListAll().size();
    const std::string path =
        std::string(KORVEL_SOURCE_DIR) + "/fuzz/corpus/vdafs_import_fuzz/" + file;
    {
      // The inner scope makes the lists end before the counts are compared; otherwise whatever
      // they hold on to could still be counted.
      ImportLists lists;
      int reserved = 0;
      const int rc =
          KGS_ImportVDAFSFile(path.c_str(), t.report().c_str(), &lists.geo, &lists.ids, &reserved);
      // The input may be damaged, so success, status 1 and a partial import are all accepted. What
      // the test requires is that any of these outcomes can be cleaned up completely.
      ASSERT_TRUE(rc == 0 || rc == 1 || rc == KGS_VDAFS_PARTIAL) << rc;
      for (long i = 0; i < lists.geo.count; ++i)
        gm->DeleteObject(static_cast<unsigned long>(lists.geo.globalIDs[i]));
      for (long i = 0; i < lists.ids.count; ++i)
        gm->DeleteObject(static_cast<unsigned long>(lists.ids.ids[i]));
    }
    EXPECT_EQ(gm->ListAll().size(), before);
    EXPECT_EQ(mmgr_live_entities(), alive);
    gm->Lose();
  }
}

// Invalid elements are read past; what follows them converts unchanged.
TEST(VdaConversion, InvalidElementsAreReadPast) {
  // C1, S1 and P1 each end before their declared values do. Each is followed, directly or later,
  // by a complete element of the same kind, which would read shifted values if the broken one had
  // left its file out of step.
  Translation t;
  std::vector<std::string> lines = {"H = HEADER / 0", "C1 = CURVE / 1, 0., 1., 2, 0., 1.",
                                    "S1 = SURF / 1, 1, 0., 1., 0., 1., 2, 2, 1., 2.",
                                    "P1 = POINT / 1., 2"};
  const std::vector<std::string> c2 =
      Statement("C2 = CURVE /", {"1", "0.", "1.", "2", "5.", "1.", "6.", "1.", "7.", "1."});
  lines.insert(lines.end(), c2.begin(), c2.end());
  const std::vector<std::string> s2 =
      Statement("S2 = SURF /", {"1",  "1",  "0.", "1.", "0.", "1.", "2",  "2",  "0.", "1.",
                                "0.", "1.", "0.", "0.", "1.", "1.", "3.", "0.", "0.", "0."});
  lines.insert(lines.end(), s2.begin(), s2.end());
  lines.push_back("P2 = POINT / 4., 5., 6.");
  lines.push_back("H = END");
  const std::string name = t.input(Numbered(lines));
  ConversionList conversion;
  int read = 0, converted = 0, code = 0;
  vftmain(name.c_str(), static_cast<int>(name.size()), &read, &converted, &code);
  // C2, S2 and P2; the three broken elements count for nothing.
  EXPECT_EQ(converted, 3);
  auto* c = dynamic_cast<INTCURVE*>(vfsEntity(IdOf(CurveTree, "C2")));
  ASSERT_NE(c, nullptr);
  // C2 is (5 + s, 6 + s, 7 + s), so its middle is (5.5, 6.5, 7.5). Coefficients left over from C1
  // would show up here.
  const gp_Pnt q = c->def()->curve->Value(0.5);
  EXPECT_NEAR(q.X(), 5.5, 1e-12);
  EXPECT_NEAR(q.Z(), 7.5, 1e-12);
  auto* s = dynamic_cast<SPLINE*>(vfsEntity(IdOf(SurfTree, "S2")));
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->def()->surface->Value(0.5, 0.5).Z(), 3.0, 1e-12);
  EXPECT_TRUE(is_kind<APOINT>(vfsEntity(IdOf(PTree, "P2"))));
}

// A stage that fails stops the conversion with its number; the counts of
// the stages before are summed.
TEST(VdaConversion, FailingStageGivesItsStatus) {
  struct Case {
    int file;
    int status;
    int total;
  };
  // The totals count one element for each finished stage. Without the curve file only the point Z
  // is done, so 1; without the surface file the point, the curve and the circle, so 3; without the
  // CONS file the surface as well, so 4. Surfaces and CONS both answer with status 6, and only the
  // total tells them apart.
  for (const Case& c : {Case{VFT_CUR, 4, 1}, Case{VFT_SUR, 6, 3}, Case{VFT_CON, 6, 4}}) {
    Phase1 run;
    const std::string S1 = "S1 = SURF / 1, 1, 0., 1., 0., 1., 1, 1, 0., 0., 0.";
    ASSERT_NO_FATAL_FAILURE(
        run.Read({"CV = CURVE / 1, 0., 1., 2, 0., 1., 0., 1., 0., 0.",
                  "CI = CIRCLE / 0., 0., 0., 1., 1., 0., 0., 0., 1.,", "0., 0., 90.", S1,
                  "K = CONS / S1, CV, 0., 1., 1, 0., 1., 1, 0., 0."}));
    ConversionList conversion;
    // Takes the file away between reading and conversion, and clears the flag so that the state
    // agrees with the closed unit.
    FtnClose(vft.unit[c.file], 1);
    vft.open[c.file] = false;
    // Starting at -1 shows that the call sets both values, since neither is expected to be
    // negative.
    int total = -1, status = -1;
    vftconv(&total, &status);
    EXPECT_EQ(status, c.status) << c.file;
    EXPECT_EQ(total, c.total) << c.file;
  }
}

// Converts the statements (after a header) into a fresh entity list.
struct Converted {
  // The translation and the entity list are members, so the entities can be looked up by name for
  // as long as the object lives.
  Translation t;
  ConversionList conversion;
  int converted = 0;
  Msgs messages;
  explicit Converted(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"H = HEADER / 0"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("H = END");
    const std::string name = t.input(Numbered(lines));
    int read = 0, code = 0;
    vftmain(name.c_str(), static_cast<int>(name.size()), &read, &converted, &code);
    // An EXPECT because an ASSERT returns from its function and cannot be used in a constructor; a
    // failure is recorded and the object is still completed.
    EXPECT_EQ(code, 0);
    messages = t.messages();
  }
};

// The square's four CONS and a FACE over them; `backwards` lists the entries
// in the opposite order.
std::vector<std::string> Square(const std::string& surf, bool clockwise, double start, double end,
                                bool backwards = false) {
  std::vector<std::string> out;
  double c[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  // Swapping entry i with entry 4 - i reverses the closed ring. The first and last corner are
  // equal, so in effect only corners 1 and 3 change places, and the walk becomes (0.2, 0.2), (0.2,
  // 0.8), (0.8, 0.8), (0.8, 0.2).
  if (clockwise)
    for (int i = 0; i < 2; ++i) std::swap(c[i], c[4 - i]);
  std::vector<std::string> face = {surf, "1", "4"};
  for (int i = 0; i < 4; ++i) {
    const std::string b = "B" + std::to_string(i), k = "K" + std::to_string(i);
    const std::vector<std::string> cv =
        Statement(b + " = CURVE /", {"1", "0.", "1.", "2", "0.", "1.", "0.", "0.", "0.", "0."});
    const std::vector<std::string> cons = Statement(
        k + " = CONS /", {surf, b, "0.", "1.", "1", "0.", "1.", "2", R(c[i][0]),
                          R(c[i + 1][0] - c[i][0]), R(c[i][1]), R(c[i + 1][1] - c[i][1])});
    out.insert(out.end(), cv.begin(), cv.end());
    out.insert(out.end(), cons.begin(), cons.end());
    // The three tokens for surface, list count and entry count stay in front. Inserting behind
    // them each time puts the newest entry first, so the face lists K3, K2, K1, K0. The entries
    // must be turned round together with their direction, or the ends of neighbouring curves would
    // not meet.
    face.insert(backwards ? face.begin() + 3 : face.end(), {k, R(start), R(end)});
  }
  const std::vector<std::string> f = Statement("FC = FACE /", face);
  out.insert(out.end(), f.begin(), f.end());
  return out;
}

// One patch of order 2 by 2 with x = u, y = v and z = 0 on the unit square, so parameter and model
// coordinates are the same.
const std::vector<std::string> kFlat =
    Statement("SF = SURF /", {"1",  "1",  "0.", "1.", "0.", "1.", "2",  "2",  "0.", "1.",
                              "0.", "0.", "0.", "0.", "1.", "0.", "0.", "0.", "0.", "0."});

// As with IntOf, the fallback is a value that no test expects.
double RealOf(ENTITY* e, const char* name) {
  ATTRIB_GEN_NAME* a = nullptr;
  api_find_named_attribute(e, name, a);
  auto* r = dynamic_cast<ATTRIB_GEN_REAL*>(a);
  return r != nullptr ? r->value() : -12345.0;
}

// Faces: a clockwise outer boundary is reversed with its parameter
// attributes negated and swapped; an entry running backwards negates its
// curve; a face on a CONS without an entity is not built.
TEST(VdaConversion, FaceLoops) {
  struct Case {
    bool clockwise;
    double start, end;
    bool backwards;
    double lower, upper;  // expected on every coedge
  };
  // The third: clockwise curves run backwards, so the loop is counter-clockwise.
  for (const Case& c :
       {Case{false, 0.0, 1.0, false, 0.0, 1.0}, Case{true, 0.0, 1.0, false, -1.0, 0.0},
        Case{true, 1.0, 0.0, true, -1.0, 0.0}}) {
    std::vector<std::string> body = kFlat;
    const std::vector<std::string> sq = Square("SF", c.clockwise, c.start, c.end, c.backwards);
    body.insert(body.end(), sq.begin(), sq.end());
    Converted run(body);
    auto* face = dynamic_cast<FACE*>(vfsEntity(IdOf(FaceTree, "FC")));
    ASSERT_NE(face, nullptr);
    int type = 0;
    ASSERT_TRUE(api_loop_type(face->loop(), type).ok());
    // All three inputs must end as the same type of loop, whichever way their curves ran.
    EXPECT_EQ(type, 1) << c.clockwise << c.start;
    COEDGE* e = face->loop()->start();
    for (int i = 0; i < 4; ++i, e = e->next()) {
      // An exact comparison is in order: 0 and 1 are only negated and swapped, never computed
      // with.
      EXPECT_EQ(RealOf(e, "curveOnSurfaceLower"), c.lower) << c.clockwise << c.start;
      EXPECT_EQ(RealOf(e, "curveOnSurfaceUpper"), c.upper) << c.clockwise << c.start;
      EXPECT_EQ(e->end(), e->next()->start());
    }
    EXPECT_TRUE(api_check_face_loops(face).ok());
  }
  // A boundary entry naming no CONS: no face.
  std::vector<std::string> body = kFlat;
  std::vector<std::string> sq = Square("SF", false, 0.0, 1.0);
  // Square appends the FACE last and K3 stands in its last record, so this changes the boundary
  // entry and not the CONS of that name. If the packing moved K3 to another record, find would
  // return npos and replace would throw.
  sq.back().replace(sq.back().find("K3"), 2, "KX");
  body.insert(body.end(), sq.begin(), sq.end());
  Converted run(body);
  EXPECT_EQ(vfsEntity(IdOf(FaceTree, "FC")), nullptr);
  // Slot 9 counts the faces and slot 7 the CONS: losing the face does not undo the four CONS
  // converted for it.
  EXPECT_EQ(vft.CVCNT[9], 0);
  EXPECT_EQ(vft.CVCNT[7], 4);
}

// Orders above 16 keep the 16 lowest powers of each coordinate; a copy of a
// curve under a pure translation moves only its constant terms.
TEST(VdaConversion, HighOrdersAreCut) {
  // Order 17 means the powers 0 to 16. Only the constant and the linear terms are nonzero, so
  // cutting to 16 coefficients, degree 15, leaves the curve (1 + t, 2 + t, 3 + t) as it was and
  // the points can be checked exactly.
  std::vector<std::string> tokens = {"1", "0.", "1.", "17"};
  for (int d = 0; d < 3; ++d)
    for (int j = 0; j < 17; ++j) tokens.push_back(j == 0 ? R(d + 1.0) : j == 1 ? "1." : "0.");
  std::vector<std::string> body = Statement("CV = CURVE /", tokens);
  // Order 18 by 2 gives 36 coefficients for each coordinate, the power of the first parameter
  // running fastest. Index 1 is therefore linear in u and index 18 linear in v: x = 1 + u, y = 2 +
  // v, z = 3. If the cut to 16 kept the wrong stride, the term at 18 would be lost or misplaced
  // and y at the middle would not be 2.5.
  std::vector<std::string> surf = {"1", "1", "0.", "1.", "0.", "1.", "18", "2"};
  for (int d = 0; d < 3; ++d)
    for (int j = 0; j < 36; ++j)
      surf.push_back(j == 0              ? R(d + 1.0)
                     : j == 1 && d == 0  ? "1."
                     : j == 18 && d == 1 ? "1."
                                         : "0.");
  const std::vector<std::string> s = Statement("SF = SURF /", surf);
  body.insert(body.end(), s.begin(), s.end());
  Converted run(body);
  auto* c = dynamic_cast<INTCURVE*>(vfsEntity(IdOf(CurveTree, "CV")));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->def()->curve->Degree(), 15);
  for (double t : {0.0, 0.3, 1.0}) {
    const gp_Pnt p = c->def()->curve->Value(t);
    EXPECT_NEAR(p.X(), 1.0 + t, 1e-9);
    EXPECT_NEAR(p.Y(), 2.0 + t, 1e-9);
    EXPECT_NEAR(p.Z(), 3.0 + t, 1e-9);
  }
  auto* sf = dynamic_cast<SPLINE*>(vfsEntity(IdOf(SurfTree, "SF")));
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(sf->def()->surface->UDegree(), 15);
  const gp_Pnt q = sf->def()->surface->Value(0.5, 0.5);
  EXPECT_NEAR(q.X(), 1.5, 1e-9);
  EXPECT_NEAR(q.Y(), 2.5, 1e-9);
  EXPECT_NEAR(q.Z(), 3.0, 1e-9);
  EXPECT_TRUE(Has(run.messages, 71));
}

}  // namespace KORVEL_UNITY_ID
