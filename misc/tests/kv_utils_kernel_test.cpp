// The value-string functions that read a manikin through the kernel's C
// interface: generic and individual names, the H30 text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/str.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvel::NSInterface;

// A constructor cannot use ASSERT, so the tests that need the manikin check for themselves that
// id_ is positive.
class KvUtilsKernel : public kvs_test::KvsSession {
 protected:
  KvUtilsKernel() : id_(Create("Probe")) {}

  struct Answer {
    int result;
    long kind;
    std::string other;
  };
  Answer Ask(const std::string& name, long map_type) {
    // No case expects -7, so the kind 0 wanted for an unknown name proves that the function stores
    // it.
    long kind = -7;
    char* other = nullptr;
    // Braced initialisers are evaluated from left to right, so the call has filled kind and other
    // before they are read. As arguments of a function call their order would be open. "<null>"
    // keeps a missing text apart from an empty one.
    Answer answer{GenOrIndName(id_, name.c_str(), map_type, &kind, &other), kind,
                  other != nullptr ? other : "<null>"};
    // The caller owns the text handed out; the answer already holds its own copy.
    StrFreeF2(&other, __FILE__, __LINE__);
    return answer;
  }

  long id_;
};

TEST_F(KvUtilsKernel, GenericAndIndividualNamesLeadToEachOther) {
  ASSERT_GT(id_, 0);
  // This object and id_ stand for the same manikin: a name set through it further down is seen by
  // Ask.
  Manikin man = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
  const std::vector<std::string> defaults = man.getAllNames("GHUL");
  ASSERT_FALSE(defaults.empty());

  const Answer generic = Ask("GHUL", MPM_JOINT);
  EXPECT_EQ(generic.result, 0);
  EXPECT_EQ(generic.kind, OF_GENERIC);
  // A part may have several individual names; the first of them is the one handed out.
  EXPECT_EQ(generic.other, defaults.front());

  const Answer individual = Ask(defaults.front(), MPM_JOINT);
  EXPECT_EQ(individual.result, 0);
  EXPECT_EQ(individual.kind, OF_INDIVIDUAL);
  EXPECT_EQ(individual.other, "GHUL");

  // A skin point that has no individual name yet, then one the user gave.
  std::vector<std::string> objects;
  std::vector<IRenderable> renderables;
  man.getListOfRenderables(renderables);
  for (const IRenderable& r : renderables)
    if (r.getName() != "InnerModel") objects.push_back(r.getName());
  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(objects, skin, Manikin::ALL_POINTS);
  std::string bare;
  for (const ISkinPoint& p : skin) {
    const std::string name = man.getGenName(p);
    // The test needs a point with a generic name and no individual one, so the search stops at the
    // first name for which the list is empty.
    if (man.getAllNames(name).empty()) {
      bare = name;
      break;
    }
  }
  ASSERT_FALSE(bare.empty());
  const Answer none = Ask(bare, MPM_SKINPOINT);
  // A known name without a counterpart gives 1 and still reports its kind. An unknown name gives 3
  // and kind 0, so callers can tell the two apart.
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.kind, OF_GENERIC);
  EXPECT_EQ(none.other, "<null>");
  man.setUserdefName(bare, "Mine");
  EXPECT_EQ(Ask(bare, MPM_SKINPOINT).other, "Mine");
  const Answer mine = Ask("Mine", MPM_SKINPOINT);
  EXPECT_EQ(mine.kind, OF_INDIVIDUAL);
  EXPECT_EQ(mine.other, bare);
}

TEST_F(KvUtilsKernel, UnknownNamesAndBadArguments) {
  ASSERT_GT(id_, 0);
  for (long type : {MPM_JOINT, MPM_SKINPOINT, MPM_ELEMENT, MPM_BODYMEAS}) {
    const Answer answer = Ask("NoSuchPart", type);
    EXPECT_EQ(answer.result, 3) << type;
    EXPECT_EQ(answer.kind, 0) << type;
    EXPECT_EQ(answer.other, "<null>") << type;
  }
  long kind = 0;
  char* other = nullptr;
  // An identifier without a manikin and a null output pointer give the same 3 as an unknown name.
  EXPECT_EQ(GenOrIndName(id_ + 1000, "GHUL", MPM_JOINT, &kind, &other), 3);
  EXPECT_EQ(GenOrIndName(id_, "GHUL", MPM_JOINT, nullptr, &other), 3);
  EXPECT_EQ(GenOrIndName(id_, "GHUL", MPM_JOINT, &kind, nullptr), 3);
}

TEST_F(KvUtilsKernel, H30TextCarriesTheKernelsValueAndTheModelName) {
  ASSERT_EQ(KVS_SetH30Value(312.34), KVSERR_OK);
  KV_SetCurrentH30ModelNameStr(nullptr);
  // The value is shown with one decimal, so 312.34 becomes 312.3. Without a model name only the
  // value stands in the brackets; with one, the name and a colon come before it.
  EXPECT_EQ(std::string(KV_GetCurrentH30Str()),
            std::string(KV_MapPostureModel(PM_H30)) + " (312.3 mm)");
  KV_SetCurrentH30ModelNameStr("Sedan");
  EXPECT_STREQ(KV_GetCurrentH30Str(), "H30 (Sedan : 312.3 mm)");
  // The model name outlasts the call that sets it, so it is cleared again for whatever runs next
  // in this process.
  KV_SetCurrentH30ModelNameStr(nullptr);
}

// Every element of the standard Man: a local point goes out and comes back,
// and the frame's origin and axes are where the kernel says.
TEST_F(KvUtilsKernel, LocalAndGlobalCoordinatesConvertBothWays) {
  ASSERT_GT(id_, 0);
  long count = 0;
  tListObject list{};
  // The reference points into list, so the clean-up with LT_NAMES after the loop releases what the
  // query filled in.
  tNameList& names = list.names;
  ASSERT_EQ(KVS_GetElementNames(id_, &names), KVSERR_OK);
  // Without a lower bound the loop below could pass on an empty list.
  ASSERT_GT(names.count, 10);
  // Three different sizes and one negative sign make a swapped axis or a lost sign visible.
  const t3DPoint local{12.5, -40.0, 230.25};
  for (int i = 0; i < names.count; ++i) {
    SCOPED_TRACE(names.names[i]);
    long element = 0;
    ASSERT_EQ(KVS_MapName2Id(id_, MPM_ELEMENT, names.names[i], &element), KVSERR_OK);
    t3DPoint o{}, ex{}, ey{}, ez{};
    ASSERT_EQ(KVS_GetElementCoordSys(id_, element, &o, &ex, &ey, &ez), KVSERR_OK);
    t3DPoint global{}, back{};
    ASSERT_EQ(KVutils_CoordLocal2Global(id_, element, &local, &global), 0);
    // The expected point is the origin plus each local coordinate times its axis. With the origin
    // at (100, 0, 0) and unit axes along x, y and z, the local point would land at (112.5, -40,
    // 230.25).
    EXPECT_NEAR(global.x, o.x + local.x * ex.x + local.y * ey.x + local.z * ez.x, 1e-9);
    EXPECT_NEAR(global.y, o.y + local.x * ex.y + local.y * ey.y + local.z * ez.y, 1e-9);
    EXPECT_NEAR(global.z, o.z + local.x * ex.z + local.y * ey.z + local.z * ez.z, 1e-9);
    // The way back starts from the computed point, so the tolerance covers the error of both
    // conversions together.
    ASSERT_EQ(KVutils_CoordGlobal2Local(id_, element, &global, &back), 0);
    EXPECT_NEAR(back.x, local.x, 1e-9);
    EXPECT_NEAR(back.y, local.y, 1e-9);
    EXPECT_NEAR(back.z, local.z, 1e-9);
    ++count;
  }
  EXPECT_EQ(count, names.count);
  DestroyListObjectCont(&list, LT_NAMES);

  t3DPoint out{};
  // The return values tell the causes apart: 3 for a null pointer, 10 for a manikin identifier of
  // zero or below, and 1 for an element or a positive identifier that the kernel does not know.
  EXPECT_EQ(KVutils_CoordLocal2Global(id_, 1, nullptr, &out), 3);
  EXPECT_EQ(KVutils_CoordGlobal2Local(id_, 1, &local, nullptr), 3);
  EXPECT_EQ(KVutils_CoordLocal2Global(0, 1, &local, &out), 10);
  EXPECT_EQ(KVutils_CoordGlobal2Local(-1, 1, &local, &out), 10);
  EXPECT_EQ(KVutils_CoordLocal2Global(id_, -999, &local, &out), 1);
  EXPECT_EQ(KVutils_CoordGlobal2Local(id_ + 1000, 1, &local, &out), 1);
}

// The sections of an export file: name -> lines between SECTION and
// ENDSECTION, and the order they came in.
struct ExportFile {
  // The first three lines of the file, each with its line break put back.
  std::string head;
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> sections;
};

// Wrong nesting is reported with EXPECT, so parsing goes on and the caller still gets everything
// that was read. A stray line ends up under the empty section name.
ExportFile ParseExport(const std::string& text) {
  ExportFile file;
  std::istringstream in(text);
  std::string line, current;
  int n = 0;
  while (std::getline(in, line)) {
    if (n++ < 3) {
      file.head += line + "\n";
      continue;
    }
    if (line.rfind("SECTION ", 0) == 0) {
      current = line.substr(8);
      file.order.push_back(current);
      // Indexing creates the entry, so a section without lines is still found by at() later.
      file.sections[current];
    } else if (line.rfind("ENDSECTION ", 0) == 0) {
      // The closing line has to name the section that is open; 11 is the length of "ENDSECTION "
      // with its blank.
      EXPECT_EQ(line.substr(11), current);
      current.clear();
    } else {
      EXPECT_FALSE(current.empty()) << "line outside a section: " << line;
      file.sections[current].push_back(line);
    }
  }
  EXPECT_TRUE(current.empty()) << "unclosed section " << current;
  return file;
}

// Splits at tabs and keeps empty fields, so n tabs give n + 1 fields: "a\t\tb" gives "a", "" and
// "b".
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // For the last field tab is npos, and npos - start still exceeds what is left, so substr takes
    // the rest of the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Removes the blanks that pad a field on either side; a field of blanks only gives an empty
// string.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  const std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Three numbers of a %10.3f field group against a point.
void ExpectPoint(const std::string& field, const t3DPoint& p) {
  // Three numbers of ten characters and two blanks make 32. A failed ASSERT leaves only this
  // helper, so the calling test goes on with its next check.
  ASSERT_EQ(field.size(), 32u) << field;
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(field.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << field;
  // Three decimals are written, so rounding moves a value by up to 5e-4; 12.3456 is written as
  // 12.346, which is 4e-4 away. The bound adds a little for the arithmetic.
  EXPECT_NEAR(x, p.x, 5.1e-4);
  EXPECT_NEAR(y, p.y, 5.1e-4);
  EXPECT_NEAR(z, p.z, 5.1e-4);
}

// Gives an empty string when the kernel has no generic name for the identifier. The callers use
// this to skip the objects for which the export writes no line.
std::string GenericOf(long manikin, long map_type, long id) {
  char* text = nullptr;
  std::string name;
  if (KVS_MapId2Name(manikin, map_type, id, OF_GENERIC, &text) == KVSERR_OK && text) name = text;
  kvsFreeString(&text);
  return name;
}

TEST_F(KvUtilsKernel, ModelDataExportWithoutSectionsIsTheHeader) {
  ASSERT_GT(id_, 0);
  // The function adds ".exp" to the name it is given. With no flag set, the header is the whole
  // file.
  ASSERT_EQ(KVutils_WriteKorvelModelData(id_, temp_.path().c_str(), "none", 0), 0);
  EXPECT_EQ(korvel_test::TempDir::read(temp_.file("none.exp")),
            "KORVEL_MODEL_DATA_EXPORT_FILE V2.00        \n\n\n");

  // The return values are 3 for a null directory or name, 10 for the manikin identifier 0 and 1
  // for a directory that does not exist.
  EXPECT_EQ(KVutils_WriteKorvelModelData(id_, nullptr, "x", 0), 3);
  EXPECT_EQ(KVutils_WriteKorvelModelData(id_, temp_.path().c_str(), nullptr, 0), 3);
  EXPECT_EQ(KVutils_WriteKorvelModelData(0, temp_.path().c_str(), "x", 0), 10);
  EXPECT_EQ(KVutils_WriteKorvelModelData(id_, temp_.file("missing").c_str(), "x", 0), 1);
  // The directory may name environment variables.
  korvel_test::ScopedEnv env("KV_EXPORT_TEST_DIR", temp_.path());
  ASSERT_EQ(KVutils_WriteKorvelModelData(id_, "%KV_EXPORT_TEST_DIR%", "env", 0), 0);
  EXPECT_FALSE(korvel_test::TempDir::read(temp_.file("env.exp")).empty());
}

TEST_F(KvUtilsKernel, ModelDataExportSectionsCarryTheKernelsValues) {
  ASSERT_GT(id_, 0);
  long ref = 0, state = 0;
  // One reference point gives the MARKER section exactly one line; ref is kept to ask the kernel
  // for its coordinates later.
  ASSERT_EQ(KVS_CreateBPRefPoint(id_, "PHPT", const_cast<char*>("MarkH"), &ref, &state), KVSERR_OK);
  // A body measure with an individual name longer than its 30-character field.
  KvsInterf::getInstance().getKvsManikin(id_).getManikin().setUserdefName(
      "KPH", "Body height of the probe, standing");
  const int flags = KV_EXP_SKELETON_POINTS | KV_EXP_JOINTS | KV_EXP_JOINTS_COORDINATE_SYSTEMS |
                    KV_EXP_BODY_ELEMENT_COORDINATE_SYSTEMS | KV_EXP_SKIN_POINTS | KV_EXP_MARKER |
                    KV_EXP_BODY_DIMENSIONS;
  ASSERT_EQ(KVutils_WriteKorvelModelData(id_, temp_.path().c_str(), "man", flags), 0);
  const ExportFile file = ParseExport(korvel_test::TempDir::read(temp_.file("man.exp")));
  EXPECT_EQ(file.head, "KORVEL_MODEL_DATA_EXPORT_FILE V2.00        \n\n\n");
  EXPECT_EQ(file.order,
            (std::vector<std::string>{"SKELETON_POINTS", "JOINTS", "JOINTS_COORDINATE_SYSTEMS",
                                      "BODY_ELEMENT_COORDINATE_SYSTEMS", "SKIN_POINTS", "MARKER",
                                      "BODY_DIMENSIONS"}));

  {  // Skeleton points: every one, with both names and its coordinates.
    tListObject list{};
    ASSERT_EQ(KVS_GetBodyPoints(id_, &list.pointNames), KVSERR_OK);
    const auto& lines = file.sections.at("SKELETON_POINTS");
    // The counts are compared first because the loop uses the same index for the list and for the
    // lines.
    ASSERT_EQ(static_cast<int>(lines.size()), list.pointNames.count);
    ASSERT_GT(lines.size(), 10u);
    for (int i = 0; i < list.pointNames.count; ++i) {
      const std::vector<std::string> f = Fields(lines[static_cast<std::size_t>(i)]);
      ASSERT_EQ(f.size(), 3u);
      // The widths 8 and 20 are minimums: a longer name widens its field, so only a lower bound
      // can be checked.
      EXPECT_GE(f[0].size(), 8u);
      EXPECT_GE(f[1].size(), 20u);
      EXPECT_EQ(Trim(f[0]), list.pointNames.genericNames[i]);
      EXPECT_EQ(Trim(f[1]), list.pointNames.individualNames[i]);
      long id = 0;
      t3DPoint at{};
      ASSERT_EQ(KVS_MapName2Id(id_, MPM_SKELETON, list.pointNames.genericNames[i], &id), KVSERR_OK);
      ASSERT_EQ(KVS_GetBodyPointCoords(id_, id, &at), KVSERR_OK);
      ExpectPoint(f[2], at);
    }
    DestroyListObjectCont(&list, LT_POINT_NAMES);
  }
  {  // Joints with a generic name: position, angles, and the rotation frame.
    tListObject list{};
    ASSERT_EQ(KVS_GetJointAngleList(id_, &list.joints), KVSERR_OK);
    const auto& lines = file.sections.at("JOINTS");
    const auto& frames = file.sections.at("JOINTS_COORDINATE_SYSTEMS");
    // Joints without a generic name have no line, so the row is counted apart from i. The same row
    // indexes the angles and the frames, which means both sections have to skip the same joints.
    std::size_t row = 0;
    for (int i = 0; i < list.joints.count; ++i) {
      const long id = list.joints.ids[i];
      const std::string name = GenericOf(id_, MPM_JOINT, id);
      if (name.empty()) continue;
      ASSERT_LT(row, lines.size());
      const std::vector<std::string> f = Fields(lines[row]);
      ASSERT_EQ(f.size(), 3u);
      EXPECT_EQ(Trim(f[0]), name);
      t3DPoint at{};
      ASSERT_EQ(KVS_GetBodyPointCoords(id_, id, &at), KVSERR_OK);
      ExpectPoint(f[1], at);
      // The angle field ends with an extra blank. It is cut off before the comparison, which
      // expects exactly 32 characters.
      ASSERT_EQ(f[2].back(), ' ');
      const double* a = list.joints.angles[i];
      ExpectPoint(f[2].substr(0, f[2].size() - 1), {a[0], a[1], a[2]});
      double m[16];
      ASSERT_EQ(KVS_GetHomogeneJointTrafo(id_, id, m), KVSERR_OK);
      const std::vector<std::string> g = Fields(frames[row]);
      ASSERT_EQ(g.size(), 5u);
      EXPECT_EQ(Trim(g[0]), name);
      // The matrix is stored row by row, so row r and column c is at 4 * r + c. Column 3 holds the
      // position (3, 7, 11), and columns 0 to 2 hold the axes, the x axis being 0, 4, 8.
      ExpectPoint(g[1], {m[3], m[7], m[11]});
      ExpectPoint(g[2], {m[0], m[4], m[8]});
      ExpectPoint(g[3], {m[1], m[5], m[9]});
      ExpectPoint(g[4], {m[2], m[6], m[10]});
      ++row;
    }
    EXPECT_EQ(row, lines.size());
    EXPECT_EQ(row, frames.size());
    EXPECT_GT(row, 10u);
    DestroyListObjectCont(&list, LT_JOINTS);
  }
  {  // Element frames, named by the start joint, without the "STE" elements.
    tListObject list{};
    ASSERT_EQ(KVS_GetElementNames(id_, &list.names), KVSERR_OK);
    const auto& lines = file.sections.at("BODY_ELEMENT_COORDINATE_SYSTEMS");
    std::size_t row = 0;
    for (int i = 0; i < list.names.count; ++i) {
      const std::string element = list.names.names[i];
      if (element.rfind("STE", 0) == 0) continue;
      long joint = 0, id = 0;
      // A line takes its name from the start joint but its frame from the element, so two
      // identifiers are needed.
      ASSERT_EQ(KVS_GetStartJoint(id_, element.c_str(), &joint), KVSERR_OK);
      ASSERT_EQ(KVS_MapName2Id(id_, MPM_ELEMENT, element.c_str(), &id), KVSERR_OK);
      t3DPoint o{}, x{}, y{}, z{};
      ASSERT_EQ(KVS_GetElementCoordSys(id_, id, &o, &x, &y, &z), KVSERR_OK);
      ASSERT_LT(row, lines.size());
      const std::vector<std::string> f = Fields(lines[row++]);
      ASSERT_EQ(f.size(), 5u);
      EXPECT_EQ(Trim(f[0]), GenericOf(id_, MPM_JOINT, joint)) << element;
      ExpectPoint(f[1], o);
      ExpectPoint(f[2], x);
      ExpectPoint(f[3], y);
      ExpectPoint(f[4], z);
    }
    EXPECT_EQ(row, lines.size());
    // At least one element has to be left out, or the skipping above would not have been tried.
    EXPECT_LT(static_cast<int>(row), list.names.count) << "the STE elements are left out";
    DestroyListObjectCont(&list, LT_NAMES);
  }
  {  // Skin points with a generic name.
    tListObject list{};
    ASSERT_EQ(KVS_GetSkinPoints(id_, &list.idPoints), KVSERR_OK);
    const auto& lines = file.sections.at("SKIN_POINTS");
    std::size_t row = 0;
    for (int i = 0; i < list.idPoints.count; ++i) {
      const std::string name = GenericOf(id_, MPM_BODYPOINT, list.idPoints.ids[i]);
      if (name.empty()) continue;
      ASSERT_LT(row, lines.size());
      const std::vector<std::string> f = Fields(lines[row++]);
      ASSERT_EQ(f.size(), 2u);
      EXPECT_EQ(Trim(f[0]), name);
      ExpectPoint(f[1], list.idPoints.points[i]);
    }
    EXPECT_EQ(row, lines.size());
    EXPECT_GT(row, 0u);
    DestroyListObjectCont(&list, LT_POINTS_AND_IDS);
  }
  {  // The reference point, its element and place.
    const auto& lines = file.sections.at("MARKER");
    // The point created at the start is the only one, so a second line would be a marker that
    // nobody asked for.
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(Trim(f[0]), "MarkH");
    char* element = nullptr;
    long type = 0;
    ASSERT_EQ(KVS_MapElement2Type(id_, "MarkH", &element, &type), KVSERR_OK);
    EXPECT_EQ(Trim(f[1]), element);
    kvsFreeString(&element);
    t3DPoint at{};
    ASSERT_EQ(KVS_GetBodyPointCoords(id_, ref, &at), KVSERR_OK);
    ExpectPoint(f[2], at);
  }
  {  // System body measures with an individual name, cut to 30.
    tListObject list{};
    ASSERT_EQ(KVS_CalcBodyMeasures(id_, BMD_SYSTEM, &list.bodyMeasIds), KVSERR_OK);
    std::vector<std::string> expected;
    for (int i = 0; i < list.bodyMeasIds.count; ++i) {
      char* text = nullptr;
      if (KVS_MapId2Name(id_, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_INDIVIDUAL, &text) ==
              KVSERR_OK &&
          text != nullptr && text[0] != '\0') {
        char line[64];
        // In "%30.30s" the width pads short names on the left and the precision cuts long ones.
        // "Body height of the probe, standing" loses its last four letters.
        std::snprintf(line, sizeof line, "%30.30s\t%8.2f", text, list.bodyMeasIds.values[i]);
        expected.push_back(line);
      }
      // Outside the condition, because the kernel may also hand out a text that is empty and gets
      // no line.
      kvsFreeString(&text);
    }
    EXPECT_EQ(file.sections.at("BODY_DIMENSIONS"), expected);
    ASSERT_FALSE(expected.empty());
    // Makes sure that the long name set above really went through the comparison.
    bool cut = false;
    for (const std::string& line : expected)
      cut = cut || line.rfind("Body height of the probe, stan\t", 0) == 0;
    EXPECT_TRUE(cut) << "the name is cut at 30 characters";
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
  }
}

// Masses and centres of gravity of every element that has one; a failing
// export leaves the previous file.
TEST_F(KvUtilsKernel, ModelDataExportMassesAndCentresOfGravity) {
  ASSERT_GT(id_, 0);
  // 511 has the nine lowest flag bits set; the sections for centres of gravity and for masses are
  // both expected with it.
  ASSERT_EQ(KVutils_WriteKorvelModelData(id_, temp_.path().c_str(), "mass", 511), 0);
  const ExportFile file = ParseExport(korvel_test::TempDir::read(temp_.file("mass.exp")));
  tListObject list{};
  ASSERT_EQ(KVS_GetElementNames(id_, &list.names), KVSERR_OK);
  std::vector<std::string> centres, masses;
  double total = 0.0;
  for (int i = 0; i < list.names.count; ++i) {
    const char* element = list.names.names[i];
    long found = 0;
    double kg = 0.0;
    t3DPoint c{};
    char line[160];
    // An element without a value is no error: the call still succeeds and leaves found at 0. The
    // output that is not asked for is passed as null.
    ASSERT_EQ(KVS_CalcMassAndCOG(id_, KVS_COG_ONLY, element, &found, nullptr, &c), KVSERR_OK);
    if (found != 0) {
      // The lines are compared as text, so this format has to match the export's to the character.
      std::snprintf(line, sizeof line, "%10s\t%10.3f %10.3f %10.3f", element, c.x, c.y, c.z);
      centres.push_back(line);
    }
    ASSERT_EQ(KVS_CalcMassAndCOG(id_, KVS_MASS_ONLY, element, &found, &kg, nullptr), KVSERR_OK);
    if (found != 0) {
      std::snprintf(line, sizeof line, "%10s\t%10.3f", element, kg);
      masses.push_back(line);
      total += kg;
    }
  }
  DestroyListObjectCont(&list, LT_NAMES);
  ASSERT_FALSE(masses.empty());
  EXPECT_EQ(file.sections.at("CENTRES_OF_GRAVITY"), centres);
  EXPECT_EQ(file.sections.at("MASS"), masses);
  double body = 0.0;
  ASSERT_EQ(KVS_CalcBodyMass(id_, &body), KVSERR_OK);
  EXPECT_GT(total, 0.0);
  // The bound is loose: it catches a wrong unit or masses counted many times over, not a small
  // deviation.
  EXPECT_LE(total, 2.0 * body) << "element masses of one body";

  // Another manikin's identifier: nothing can be read, the file stays.
  EXPECT_EQ(KVutils_WriteKorvelModelData(id_ + 1000, temp_.path().c_str(), "mass", 511), 1);
  // The refused export used the same directory and name, so a file emptied or replaced by it would
  // show here.
  EXPECT_EQ(ParseExport(korvel_test::TempDir::read(temp_.file("mass.exp"))).sections.at("MASS"),
            masses);
}

}  // namespace KORVEL_UNITY_ID
