// SAT text: round trips of every kind in both versions, the independent
// reader (ezdxf) on our files, a foreign file, and refused files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/modeller/kinds.h"
#include "platform/modeller/savres.h"
#include "platform/modeller/tests/ezdxf_check.h"
#include "platform/modeller/tests/modeller_fixture.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

using modeller_test::BuildEveryKind;
using modeller_test::Reach;

// The text without its date (the second header line).
std::string WithoutDate(const std::string& text) {
  // The first line loses its newline and the rest starts at the second one, so "A\nB\nC" becomes
  // "A\nC". The whole second line goes, so the product and version names on it are not compared
  // either. The text needs two newlines: with fewer, b is npos and substr(b) throws
  // std::out_of_range.
  const std::size_t a = text.find('\n');
  const std::size_t b = text.find('\n', a + 1);
  return text.substr(0, a) + text.substr(b);
}

// The save version is a setting that outlasts the call, so it is put back to the default with (-1,
// -1) before returning. The checks are EXPECT, not ASSERT, so a failed save still reaches that
// reset and cannot change the version for later tests.
std::string SaveText(const ENTITY_LIST& list, int major, int minor) {
  EXPECT_TRUE(api_save_version(major, minor).ok());
  std::string text;
  EXPECT_TRUE(api_save_entity_list_text(text, list).ok());
  api_save_version(-1, -1);
  return text;
}

// Compares the stored bytes instead of using ==, so 0.0 and -0.0 count as different and a NaN
// equals a NaN with the same bits. Meant for types without padding; here it only gets doubles.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both B-splines evaluated at 100 parameters, bit for bit.
void ExpectSameGeometry(ENTITY* a, ENTITY* b) {
  // Only a is tested for its kind; b is cast without a check, so the caller must already know that
  // both have the same identity. Entities of other kinds fall through all three branches and
  // nothing is compared.
  if (auto* ia = dynamic_cast<INTCURVE*>(a)) {
    const auto& ca = ia->def()->curve;
    const auto& cb = static_cast<INTCURVE*>(b)->def()->curve;
    for (int i = 0; i < 100; ++i) {
      // i / 99 spans the whole range: i = 0 is the first parameter and i = 99 the last. Both
      // curves are evaluated at the same t, taken from the first one, so a restored curve with
      // different knots or poles shows up in the points.
      const double t = ca->FirstParameter() + (ca->LastParameter() - ca->FirstParameter()) * i / 99;
      const gp_Pnt p = ca->Value(t), q = cb->Value(t);
      EXPECT_TRUE(SameBits(p.X(), q.X()) && SameBits(p.Y(), q.Y()) && SameBits(p.Z(), q.Z()));
    }
  } else if (auto* sa = dynamic_cast<SPLINE*>(a)) {
    const auto& s = sa->def()->surface;
    const auto& r = static_cast<SPLINE*>(b)->def()->surface;
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    for (int i = 0; i < 100; ++i) {
      // A grid of 10 by 10: i % 10 steps through u and the integer division i / 10 through v. For
      // i = 37, u lies 7/9 and v 3/9 of the way along its range.
      const double u = u0 + (u1 - u0) * (i % 10) / 9, v = v0 + (v1 - v0) * (i / 10) / 9;
      const gp_Pnt p = s->Value(u, v), q = r->Value(u, v);
      EXPECT_TRUE(SameBits(p.X(), q.X()) && SameBits(p.Y(), q.Y()) && SameBits(p.Z(), q.Z()));
    }
  } else if (auto* pa = dynamic_cast<PCURVE*>(a)) {
    const auto& c = pa->def()->curve;
    const auto& d = static_cast<PCURVE*>(b)->def()->curve;
    for (int i = 0; i < 100; ++i) {
      const double t = c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / 99;
      const gp_Pnt2d p = c->Value(t), q = d->Value(t);
      EXPECT_TRUE(SameBits(p.X(), q.X()) && SameBits(p.Y(), q.Y()));
    }
  }
}

TEST(SatText, EveryKindRoundTripsInBothVersions) {
  const std::size_t before = mmgr_live_entities();
  ENTITY_LIST top;
  BuildEveryKind(top);
  // Restored entities are matched to these by index below, so the test relies on Reach visiting
  // equal structures in the same order.
  const std::vector<ENTITY*> original = Reach(top);
  for (int major : {7, 16}) {
    SCOPED_TRACE(major);
    const std::string text = SaveText(top, major, 0);
    // The text must open with the version times 100 and a space: "700 " for 7 and "1600 " for 16.
    // Comparing the space too keeps a longer number with the same leading digits from passing.
    EXPECT_EQ(
        text.compare(0, std::to_string(major * 100).size() + 1, std::to_string(major * 100) + " "),
        0);
    ENTITY_LIST back;
    ASSERT_TRUE(api_restore_entity_list_text(text, back).ok());
    ASSERT_EQ(back.iteration_count(), top.iteration_count());
    const std::vector<ENTITY*> restored = Reach(back);
    ASSERT_EQ(restored.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
      // Has to be an ASSERT and come first, because ExpectSameGeometry casts the restored entity
      // to the kind of the original.
      ASSERT_EQ(restored[i]->identity(), original[i]->identity()) << i;
      ExpectSameGeometry(original[i], restored[i]);
    }
    // The records come back equal: the same text once saved again.
    EXPECT_EQ(WithoutDate(SaveText(back, major, 0)), WithoutDate(text));
    // The shared surface of the face and its first parameter-space curve is one subtype.
    EXPECT_NE(text.find("ref 0"), std::string::npos);
    auto* face = static_cast<BODY*>(back[0])->lump()->shell()->face();
    // Compares addresses, not values: two equal copies of the surface would fail. It shows that
    // the reference in the text was resolved to the one object already read.
    EXPECT_EQ(face->loop()->start()->geometry()->surface()->surface.get(),
              static_cast<SPLINE*>(face->geometry())->def()->surface.get());
    EXPECT_TRUE(face->double_sided());
    // The sharing is of the surface held inside the definition. The SPLINE entity itself still has
    // a single user.
    EXPECT_EQ(face->geometry()->use_count(), 1);
    // Each version's restored entities are freed within its own pass; together with the deletion
    // of top this brings the live count back to where it began.
    api_del_entity_list(back);
  }
  api_del_entity_list(top);
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(SatText, SavingIsDeterministicAndVersionsAreKept) {
  ENTITY_LIST top;
  BuildEveryKind(top);
  std::string a, b;
  ASSERT_TRUE(api_save_entity_list_text(a, top).ok());
  ASSERT_TRUE(api_save_entity_list_text(b, top).ok());
  // The two saves may fall on either side of a clock tick, so their date lines may differ.
  EXPECT_EQ(WithoutDate(a), WithoutDate(b));
  // No version has been set in this test, so this is the default. It holds only if earlier tests
  // put the version back, as SaveText does.
  EXPECT_EQ(a.compare(0, 5, "1600 "), 0);
  int tag = 0;
  ASSERT_TRUE(api_save_version(7, 0).ok());
  api_get_version_tag(tag);
  EXPECT_EQ(tag, 700);
  // A refused version must leave the current one alone, so the tag read next is still 700 and not
  // the default 1600.
  EXPECT_EQ(api_save_version(8, 0).error_number(), BAD_VERSION);
  api_get_version_tag(tag);
  EXPECT_EQ(tag, 700);
  ASSERT_TRUE(api_save_version(-1, -1).ok());
  api_get_version_tag(tag);
  EXPECT_EQ(tag, 1600);
  // Through a file as well.
  char path[] = "/tmp/korvel-sat-XXXXXX";
  // mkstemp writes the real name over the X's, which is why path is a writable array and why
  // unlink can use it afterwards.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The stream takes over fd, so fclose closes both and fd needs no close of its own. Mode "w+"
  // allows writing and then reading through the same stream.
  FILE* fp = fdopen(fd, "w+");
  ASSERT_TRUE(api_save_entity_list(fp, true, top).ok());
  // C requires a reposition or flush between writing and reading on one stream, and without it the
  // restore would begin at the end of the data.
  std::rewind(fp);
  ENTITY_LIST back;
  ASSERT_TRUE(api_restore_entity_list(fp, true, back).ok());
  std::fclose(fp);
  unlink(path);
  EXPECT_EQ(back.iteration_count(), 5);
  api_del_entity_list(back);
  api_del_entity_list(top);
}

// ---------------------------------------------------------------- ezdxf

const char kCubeScript[] = R"(
import sys
from ezdxf.render import forms
from ezdxf.acis import api
open(sys.argv[1], 'w').write('\n'.join(api.export_sat([api.body_from_mesh(forms.cube())])))
)";

// Gives each test its own temporary directory and skips the test when Python cannot import the
// ezdxf SAT module.
class Ezdxf : public testing::Test {
 protected:
  void SetUp() override {
    if (korvel_test::RunTool({KORVEL_PYTHON3, "-c", "import ezdxf.acis.sat"}) != 0)
      GTEST_SKIP() << "python3-ezdxf is not installed";
    char dir[] = "/tmp/korvel-ezdxf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // TearDown also runs after SetUp has skipped or failed, and dir_ is then still empty because
    // it is set last.
    if (!dir_.empty()) korvel_test::RunTool({"/bin/rm", "-rf", dir_});
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before a tool is given its path.
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(Ezdxf, ReadsOurFiles) {
  FileInfo info;
  info.product_id = "Korvel V3.9.17";
  info.units = 1.0;
  // Must come before the saves below: the product name set here is the one handed to the script as
  // an argument.
  api_set_file_info(FileIdent | FileUnits, info);
  ENTITY_LIST top;
  BuildEveryKind(top);
  const std::string script = Write("check.py", modeller_test::kEzdxfCheckScript);
  for (int major : {7, 16}) {
    const std::string path = Write("f" + std::to_string(major) + ".sat", SaveText(top, major, 0));
    // The script receives the file, the version number (700 or 1600), the product name and then
    // the record names; exit status 0 is a pass.
    EXPECT_EQ(korvel_test::RunTool({KORVEL_PYTHON3,
                                    script,
                                    path,
                                    std::to_string(major * 100),
                                    "Korvel V3.9.17",
                                    "body",
                                    "lump",
                                    "shell",
                                    "subshell",
                                    "face",
                                    "loop",
                                    "coedge",
                                    "tcoedge-coedge",
                                    "edge",
                                    "vertex",
                                    "point",
                                    "wire",
                                    "straight-curve",
                                    "ellipse-curve",
                                    "intcurve-curve",
                                    "pcurve",
                                    "plane-surface",
                                    "spline-surface",
                                    "sphere-surface",
                                    "transform",
                                    "spagroup",
                                    "spacollection-attrib",
                                    "string_attrib-name_attrib-gen-attrib",
                                    "integer_attrib-name_attrib-gen-attrib",
                                    "real_attrib-name_attrib-gen-attrib",
                                    "position_attrib-name_attrib-gen-attrib",
                                    "vector_attrib-name_attrib-gen-attrib",
                                    "rgb_color-st-attrib"}),
              0)
        << major;
  }
  api_del_entity_list(top);
}

TEST_F(Ezdxf, ForeignCubeRestores) {
  const std::string path = dir_ + "/cube.sat";
  ASSERT_EQ(korvel_test::RunTool({KORVEL_PYTHON3, Write("cube.py", kCubeScript), path}), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::size_t before = mmgr_live_entities();
  ENTITY_LIST list;
  ASSERT_TRUE(api_restore_entity_list_text(text.str(), list).ok());
  ASSERT_EQ(list.iteration_count(), 1);
  ASSERT_NE(dynamic_cast<BODY*>(list[0]), nullptr);
  int faces = 0, planes = 0, loops = 0, coedges = 0, edges = 0, vertices = 0;
  for (ENTITY* e : Reach(list)) {
    if (auto* f = dynamic_cast<FACE*>(e)) {
      ++faces;
      planes += is_kind<PLANE>(f->geometry());
    }
    loops += is_kind<LOOP>(e);
    coedges += is_kind<COEDGE>(e);
    edges += is_kind<EDGE>(e);
    vertices += is_kind<VERTEX>(e);
  }
  // A cube has 6 faces with one loop each and 4 coedges per loop, which makes 24. Two coedges
  // share each edge, giving 12 edges, and the 8 corners are shared as well, so these totals also
  // show that shared entities are counted once.
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(planes, 6);
  EXPECT_EQ(loops, 6);
  EXPECT_EQ(coedges, 24);
  EXPECT_EQ(edges, 12);
  EXPECT_EQ(vertices, 8);
  FileInfo info;
  // Read after the restore, so it describes the foreign file. Only the prefix is compared, since
  // the text after it is up to the installed ezdxf.
  api_get_file_info(info);
  EXPECT_EQ(info.product_id.compare(0, 6, "ezdxf "), 0) << info.product_id;
  api_del_entity_list(list);
  EXPECT_EQ(mmgr_live_entities(), before);
}

// ---------------------------------------------------------------- refused files

const char kHeader[] =
    "700 0 1 0 \n@6 Korvel @11 ACIS 7.0 NT @24 Fri Dec 18 10:00:00 2026 \n1 1e-06 1e-10 \n";

// Records are numbered from 0 in file order, $n points to record n and $-1 to nothing. In the
// first case loop 0 starts at coedge 1, which leads to 2, then 3, then back to 2: a walk that only
// waits to see coedge 1 again would never end.
TEST(SatRestore, RefusesBadFilesWithoutKeepingAnything) {
  const struct {
    const char* what;
    // A std::string and not a char pointer, because one case holds a NUL byte, at which a C string
    // would stop.
    std::string records;
    err_mess_type error;
  } cases[] = {
      {"coedge chain runs into a ring it did not start",
       "loop $-1 -1 $-1 $-1 $1 $-1 #\n"
       "coedge $-1 -1 $-1 $2 $-1 $-1 $-1 forward $0 $-1 #\n"
       "coedge $-1 -1 $-1 $3 $-1 $-1 $-1 forward $0 $-1 #\n"
       "coedge $-1 -1 $-1 $2 $-1 $-1 $-1 forward $0 $-1 #\n",
       SAT_OPEN_CHAIN},
      {"face chain loops back behind its start",
       "face $-1 -1 $-1 $1 $-1 $-1 $-1 $-1 forward single #\n"
       "face $-1 -1 $-1 $1 $-1 $-1 $-1 $-1 forward single #\n",
       SAT_OPEN_CHAIN},
      {"attribute chain in a ring",
       "point $1 -1 $-1 0 0 0 #\n"
       "integer_attrib-name_attrib-gen-attrib $-1 -1 $2 $-1 $0 keep keep_kept ignore copy @1 a 1 "
       "#\n"
       "integer_attrib-name_attrib-gen-attrib $-1 -1 $1 $1 $0 keep keep_kept ignore copy @1 b 2 "
       "#\n",
       SAT_OPEN_CHAIN},
      {"subshell that is its own child", "subshell $-1 -1 $-1 $-1 $-1 $0 $-1 $-1 #\n",
       SAT_OPEN_CHAIN},
      {"point in the coedge slot of a loop",
       "loop $-1 -1 $-1 $-1 $1 $-1 #\npoint $-1 -1 $-1 0 0 0 #\n", SAT_WRONG_KIND},
      {"curve in the surface slot of a face",
       "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $1 forward single #\n"
       "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n",
       SAT_WRONG_KIND},
      {"group count beyond the record", "spagroup $-1 -1 1000000000 $-1 #\n", SAT_BAD_COUNT},
      {"knot count beyond the record",
       "spline-surface $-1 -1 $-1 forward { exactsur full nubs 1 1 open open 2000000000 2 0 2 1 2 "
       "0 2 1 2 0 0 0 1 0 0 0 1 0 1 1 0 0 } I I I I #\n",
       SAT_BAD_COUNT},
      {"subtype reference to nothing", "spline-surface $-1 -1 $-1 forward ref 5 I I I I #\n",
       SAT_BAD_SUBTYPE},
      {"pointer past the last record", "vertex $-1 -1 $-1 $-1 $7 #\n", SAT_BAD_POINTER},
      {"record without its end", "point $-1 -1 $-1 0 0 0\n", SAT_NO_END},
      {"counted string longer than the file", "point $-1 -1 $-1 0 0 0 @999 x #\n", SAT_READ_ERROR},
      {"NUL byte in a word of an unknown record",
       std::string("odd-attrib $-1 -1 $-1 $-1 $-1 a") + '\0' + "b #\n", SAT_READ_ERROR},
      {"coordinate beyond the range of doubles", "point $-1 -1 $-1 1e999 0 0 #\n", SAT_READ_ERROR},
      {"infinite coordinate", "point $-1 -1 $-1 0 -inf 0 #\n", SAT_READ_ERROR},
      {"NaN coordinate", "point $-1 -1 $-1 0 0 nan #\n", SAT_READ_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = mmgr_live_entities();
    ENTITY_LIST list;
    const outcome result =
        api_restore_entity_list_text(std::string(kHeader) + c.records + "End-of-ACIS-data\n", list);
    EXPECT_EQ(result.error_number(), c.error) << find_err_ident(result.error_number());
    EXPECT_EQ(list.count(), 0);
    // Several cases fail only after some records have been read, so the restore has to free what
    // it had built by then as well as leave the list empty.
    EXPECT_EQ(mmgr_live_entities(), before);
  }
  ENTITY_LIST list;
  // This text ends after its first line, yet the error is the version one, so the version is
  // judged before the rest of the header is missed.
  EXPECT_EQ(api_restore_entity_list_text("600 0 1 0\n", list).error_number(), BAD_VERSION);
}

// The face points to an attribute and a surface of unknown types. The attribute holds the counted
// string "@5 a # b", whose five characters include a #, so the reader must go by the count and not
// end the record there.
TEST(SatRestore, UnknownRecordsAreKeptOpaque) {
  const std::string text = std::string(kHeader) +
                           "face $1 -1 $-1 $-1 $-1 $-1 $-1 $2 forward single #\n"
                           "eye_refine-custom-attrib $-1 -1 $-1 $-1 $0 @5 a # b 7 $0 #\n"
                           "meshsurf-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I I I #\n"
                           "End-of-ACIS-data\n";
  const std::size_t before = mmgr_live_entities();
  ENTITY_LIST list;
  ASSERT_TRUE(api_restore_entity_list_text(text, list).ok());
  auto* face = dynamic_cast<FACE*>(list[0]);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->attrib(), nullptr);
  EXPECT_NE(dynamic_cast<OPAQUE_ATTRIB*>(face->attrib()), nullptr);
  EXPECT_NE(dynamic_cast<OPAQUE_SURFACE*>(face->geometry()), nullptr);
  std::string again;
  ASSERT_TRUE(api_save_entity_list_text(again, list).ok());
  // The data of the unknown attribute returns word for word except for its last pointer: $0 is
  // written as $-1, while the earlier $0 is kept.
  EXPECT_NE(again.find("eye_refine-custom-attrib $-1 -1 $-1 $-1 $0 @5 a # b 7 $-1 #"),
            std::string::npos)
      << again;
  EXPECT_NE(again.find("meshsurf-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I I I #"),
            std::string::npos);
  api_del_entity_list(list);
  EXPECT_EQ(mmgr_live_entities(), before);
}

}  // namespace KORVEL_UNITY_ID
