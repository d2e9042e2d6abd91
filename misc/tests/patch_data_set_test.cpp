// Patch data sets on the standard Man of the shipped installation; the
// patch files are written with Python's xml.etree.
#include "misc/anthro/patch_data_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "misc/tests/anthro_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"

namespace KORVEL_UNITY_ID {

// A patch file built by xml.etree from a Python expression of elements:
// E(tag, attributes, children...).
std::string Patch(const korvel_test::TempDir& dir, const std::string& name,
                  const std::string& tree) {
  // The file lands in the test's directory, so patches that name one another by bare file name
  // find each other there.
  const std::string path = dir.file(name);
  // The tree is pasted into the script as Python code, so names need Python quotes. Numbers may
  // stand bare, because E passes every attribute value through str().
  anthro_test::Python(dir,
                      "import sys, xml.etree.ElementTree as ET\n"
                      "def E(tag, attrs={}, *kids):\n"
                      "  e = ET.Element(tag, {k: str(v) for k, v in attrs.items()})\n"
                      "  e.extend(kids)\n"
                      "  return e\n"
                      "ET.ElementTree(" +
                          tree + ").write(sys.argv[1], encoding='UTF-8', xml_declaration=True)\n",
                      {path});
  return path;
}

// The constructor creates the manikin that the imports work on. The helpers that need another
// posture or a reference body create a second manikin, so man_ changes through the import under
// test alone.
class PatchImport : public kvs_test::KvsSession {
 protected:
  PatchImport() : man_(Create("Man")) {}

  // The saved state as its text.
  std::string Record(long content) {
    tDataRecord r{};
    EXPECT_EQ(KVS_SaveState2Memory(man_, 1, content, &r), KVSERR_OK);
    // The record is binary, so the string is built with an explicit length. Zero bytes then do not
    // cut it short, and two states compare byte for byte.
    std::string text(reinterpret_cast<const char*>(r.words), sizeof(double) * r.wordCount);
    // The string holds its own copy by now, so the record's contents can be released.
    DestroyDataRecordCont(&r);
    return text;
  }
  double Measure(long man, const char* name) {
    // The name is mapped to an id, all measures are calculated, and the one with that id is
    // picked. If it is not in the list, the result is -1.
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYMEAS, name, &id), KVSERR_OK);
    tAnthroIDList all{};
    EXPECT_EQ(KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, &all), KVSERR_OK);
    double v = -1;
    for (int i = 0; i < all.count; ++i)
      if (all.ids[i] == id) v = all.values[i];
    // The release function takes a list object, so the id list is put into one, and the type
    // constant tells which member to free.
    tListObject o{};
    o.bodyMeasIds = all;
    DestroyListObjectCont(&o, LT_BODYMEAS_W_IDS);
    return v;
  }
  // A body-dimension patch; STL 20 mm longer when `longer`.
  std::string Dims(const std::string& name, bool longer) {
    // The unknown name is written in both cases and is skipped on import, so without `longer` the
    // patch is valid but changes no measure. STL is taken from man_ at the time of the call, so
    // call this before the import.
    std::ostringstream kids;
    kids << "E('MDOFInfo', {'Name': 'NOSUCHMEASURE', 'Value': 1})";
    if (longer)
      kids << ", E('MDOFInfo', {'Name': 'STL', 'Value': "
           << anthro_test::Num(Measure(man_, "STL") + 20.0) << "})";
    return Patch(
        temp_, name,
        "E('Root', {}, E('BBodyDimensions', {}, E('BDOFBackup-double-', {}, " + kids.str() + ")))");
  }
  // A skin point of the Man in the reference posture and its position.
  std::string SkinPoint(t3DPoint* at) {
    // The reference posture is loaded into a twin so that man_ keeps its own. It has to be loaded
    // before the search, because the position of a skin point depends on the posture.
    const long twin = Create("Twin");
    const std::string posture =
        korvel_test::SourceDir() + "/runtime/nextgen/ReferencePostureMan.pos";
    EXPECT_EQ(KVS_LoadDataSet(twin, posture.c_str(), DST_POSTURE), KVSERR_OK);
    t3DPoint probe{0.0, -400.0, 1000.0};
    char* name = nullptr;
    EXPECT_EQ(KVS_FindBestMatchingSkinPoint(twin, &probe, nullptr, &name), KVSERR_OK);
    // The name is copied before the kernel's string is freed. A null name becomes an empty string,
    // which the caller can check.
    std::string found = name ? name : "";
    kvsFreeString(&name);
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(twin, MPM_BODYPOINT, found.c_str(), &id), KVSERR_OK);
    // The caller gets the position of the point found, not of the probe, so a patch written with
    // these coordinates matches that point.
    EXPECT_EQ(KVS_GetBodyPointCoords(twin, id, at), KVSERR_OK);
    EXPECT_EQ(KVS_DeleteManikin(twin), KVSERR_OK);
    // The twin is gone, so man_ is made the active manikin again for what follows.
    KVS_SetActiveManikin(man_);
    return found;
  }
  std::string SkinPatch(const std::string& name, const t3DPoint& p, bool withParent,
                        const std::string& dims = "dims.xml") {
    // Leaving out Parent makes the skin-point file invalid, which one test uses to provoke a
    // failure. The dimension file is named without a directory, so Dims must have written it into
    // temp_ under the same name before the import.
    std::ostringstream a;
    a << "{'GenericName': 'PATCHPOINT', 'IndividualName': 'MYPOINT', "
      << (withParent ? "'Parent': 'KO', " : "") << "'x': " << anthro_test::Num(p.x)
      << ", 'y': " << anthro_test::Num(p.y) << ", 'z': " << anthro_test::Num(p.z) << "}";
    return Patch(temp_, name,
                 "E('Root', {}, E('MSkinPoints', {}, E('MBodyDimensionFile', {'Name': '" + dims +
                     "'}), E('MBodyPoint', " + a.str() + ")))");
  }

  long man_;
};

TEST_F(PatchImport, MissingFilesAndOtherKinds) {
  // The missing file is reported before the type is looked at: DST_GEOMETRY gives 607 here too,
  // but 3002 below once the file exists.
  for (long type :
       {DST_BODYMEAS, DST_POSTURE, DST_TASK, DST_SKINPOINTS, DST_REFPOINTS, DST_GEOMETRY})
    EXPECT_EQ(ImportPatchDataSet(man_, temp_.file("none.xml").c_str(), type), 607) << type;
  const std::string dims = Dims("dims.xml", false);
  EXPECT_EQ(ImportPatchDataSet(man_, dims.c_str(), DST_GEOMETRY), 3002);
  // Broken XML and a well-formed root without the expected section give the same code, 3035.
  EXPECT_EQ(ImportPatchDataSet(man_, temp_.write("bad.xml", "<Root>").c_str(), DST_BODYMEAS), 3035);
  EXPECT_EQ(ImportPatchDataSet(man_, temp_.write("e.xml", "<Root/>").c_str(), DST_REFPOINTS), 3035);
}

TEST_F(PatchImport, BodyDimensionsAreSetAsTheKernelSetsThemInIdOrder) {
  const double stl = Measure(man_, "STL"), loal = Measure(man_, "LOAL");
  std::ostringstream kids;
  // The file lists LOAL before STL, against the order of their ids, with an unknown name between
  // them. LOAL comes twice, and the later value, 10 above the old one, must win over the 5.
  kids << "E('MDOFInfo', {'Name': 'LOAL', 'Value': " << anthro_test::Num(loal + 5) << "}), "
       << "E('MDOFInfo', {'Name': 'UNKNOWN', 'Value': 3}), "
       << "E('MDOFInfo', {'Name': 'STL', 'Value': " << anthro_test::Num(stl - 40) << "}), "
       << "E('MDOFInfo', {'Name': 'LOAL', 'Value': " << anthro_test::Num(loal + 10) << "})";
  const std::string path = Patch(
      temp_, "d.xml",
      "E('Root', {}, E('BBodyDimensions', {}, E('BDOFBackup-double-', {}, " + kids.str() + ")))");
  ASSERT_EQ(ImportPatchDataSet(man_, path.c_str(), DST_BODYMEAS), 0);
  // The twin is the yardstick: it gets the same two values straight from the kernel, in one call
  // and in id order.
  const long twin = Create("Twin");
  long ids[2] = {-1, -1};
  ASSERT_EQ(KVS_MapName2Id(twin, MPM_BODYMEAS, "STL", &ids[0]), KVSERR_OK);
  ASSERT_EQ(KVS_MapName2Id(twin, MPM_BODYMEAS, "LOAL", &ids[1]), KVSERR_OK);
  // The test rests on this order. Were it the other way round, file order and id order would agree
  // and the comparison would prove nothing about sorting.
  ASSERT_LT(ids[0], ids[1]);
  double values[2] = {stl - 40, loal + 10};
  tAnthroIDList list{2, ids, values};
  ASSERT_EQ(KVS_SetMeasures(twin, &list), KVSERR_OK);
  // Both bodies are compared with each other and not with stl - 40, as what counts is the kernel's
  // own result for these settings.
  EXPECT_EQ(Measure(man_, "STL"), Measure(twin, "STL"));
  EXPECT_EQ(Measure(man_, "LOAL"), Measure(twin, "LOAL"));
  // Without this check, an import that did nothing and a twin that ignored its values would also
  // agree.
  EXPECT_NE(Measure(man_, "STL"), stl);
}

TEST_F(PatchImport, SkinPointsAreMatchedActivatedAndRenamedOnTheReferenceBody) {
  t3DPoint at{};
  const std::string found = SkinPoint(&at);
  ASSERT_FALSE(found.empty());
  // The longer STL makes the preparation change the body, so the equal records at the end show
  // that the old state came back.
  Dims("dims.xml", true);
  const std::string posture = Record(TAC_POSTURE), measures = Record(TAC_BODYMEASURES);
  ASSERT_EQ(ImportPatchDataSet(man_, SkinPatch("s.xml", at, true).c_str(), DST_SKINPOINTS), 0);
  long state = 0, nameState = 0;
  char* individual = nullptr;
  // The point is asked for by the kernel's name for it, since PATCHPOINT is the patch file's name.
  // The import must have switched it on and given it the individual name.
  ASSERT_EQ(KVS_GetSkinPointState(man_, found.c_str(), &state, &nameState, &individual), KVSERR_OK);
  EXPECT_EQ(state, SPS_ACTIVE);
  EXPECT_STREQ(individual, "MYPOINT");
  kvsFreeString(&individual);
  EXPECT_EQ(Record(TAC_POSTURE), posture);
  EXPECT_EQ(Record(TAC_BODYMEASURES), measures);
}

TEST_F(PatchImport, AFailureAfterThePreparationStillRestoresTheManikin) {
  t3DPoint at{};
  SkinPoint(&at);
  Dims("dims.xml", true);
  const std::string posture = Record(TAC_POSTURE), measures = Record(TAC_BODYMEASURES);
  // The point has no Parent, so the import fails with 3035. Posture and measures must still match
  // the records taken before the call.
  EXPECT_EQ(ImportPatchDataSet(man_, SkinPatch("s.xml", at, false).c_str(), DST_SKINPOINTS), 3035);
  EXPECT_EQ(Record(TAC_POSTURE), posture);
  EXPECT_EQ(Record(TAC_BODYMEASURES), measures);
}

TEST_F(PatchImport, ReferencePointsLandOnTheirElements) {
  Dims("dims.xml", true);
  const std::string posture = Record(TAC_POSTURE), measures = Record(TAC_BODYMEASURES);
  // One point has a known parent and one an unknown one. The second is left out without failing
  // the import, which still returns 0.
  const std::string path =
      Patch(temp_, "r.xml",
            "E('Root', {}, E('MRefPoints', {}, E('MBodyDimensionFile', {'Name': 'dims.xml'}), "
            "E('MRefPoint', {'Name': 'NEWREF', 'Parent': 'KO', 'x': 0, 'y': 0, 'z': 1700}), "
            "E('MRefPoint', {'Name': 'LOST', 'Parent': 'NOSUCHPART', 'x': 0, 'y': 0, 'z': 0})))");
  ASSERT_EQ(ImportPatchDataSet(man_, path.c_str(), DST_REFPOINTS), 0);
  long id = -1;
  EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "NEWREF", &id), KVSERR_OK);
  EXPECT_NE(KVS_MapName2Id(man_, MPM_BODYPOINT, "LOST", &id), KVSERR_OK);
  char* element = nullptr;
  long type = 0;
  // The new point must belong to the element named as its parent, here KO.
  ASSERT_EQ(KVS_MapElement2Type(man_, "NEWREF", &element, &type), KVSERR_OK);
  EXPECT_STREQ(element, "KO");
  kvsFreeString(&element);
  EXPECT_EQ(Record(TAC_POSTURE), posture);
  EXPECT_EQ(Record(TAC_BODYMEASURES), measures);
  // No points: nothing happens, not even the preparation.
  const std::string none = Patch(
      temp_, "n.xml", "E('Root', {}, E('MRefPoints', {}, E('MBodyDimensionFile', {'Name': 'x'})))");
  // The dimension file "x" does not exist, yet the result is 0, because with no points it is never
  // opened.
  EXPECT_EQ(ImportPatchDataSet(man_, none.c_str(), DST_REFPOINTS), 0);
}

TEST_F(PatchImport, ATaskIsRewrittenToTheFoundSkinPoints) {
  t3DPoint at{};
  const std::string found = SkinPoint(&at);
  Dims("dims.xml", false);
  // The files form a chain: the task names skin.xml, and skin.xml names dims.xml. Both must be in
  // temp_ before the task is imported.
  SkinPatch("skin.xml", at, true);
  // A task of the kernel on the found point, then referring to the patch's
  // name for it.
  const long twin = Create("Twin");
  long id = -1;
  ASSERT_EQ(KVS_DefineFixRestri(twin, found.c_str(), 0, 0, 1000, 0, "", 0, &id), KVSERR_OK);
  const std::string saved = temp_.file("saved.task");
  ASSERT_EQ(KVS_SaveDataSet(twin, saved.c_str(), DST_TASK), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(twin), KVSERR_OK);
  // The kernel's file as plain text, as patch files are.
  const std::string plain = temp_.file("plain.task");
  {
    NSModelFoundation::ModelFile file(saved);
    file.getRootNode();
    file.saveDocument(plain, NSModelFoundation::ModelFile::Plain, true);
  }
  std::string text = korvel_test::TempDir::read(plain);
  const std::string ref = "BodyObjectName=\"" + found + "\"";
  // If the reference were not found, the replace below would get npos as its position and throw,
  // so the test stops here and shows the start of the text.
  ASSERT_NE(text.find(ref), std::string::npos) << text.substr(0, 3000);
  text.replace(text.find(ref), ref.size(), "BodyObjectName=\"PATCHPOINT\"");
  const size_t set = text.find("<BRestrSet");
  ASSERT_NE(set, std::string::npos) << text;
  // The new element goes right behind the opening tag of the set, as its first child. The tag is
  // searched without its closing bracket because it may carry attributes.
  text.insert(text.find('>', set) + 1, "<MSkinPointFile Name=\"skin.xml\"/>");
  const std::string task = temp_.write("task.xml", text);
  KVS_SetActiveManikin(man_);
  // PATCHPOINT is no name the kernel gave, so the task can be loaded only after the reference is
  // resolved through skin.xml to the point found there.
  ASSERT_EQ(ImportPatchDataSet(man_, task.c_str(), DST_TASK), 0);
  long count = 0, plusOne = 0;
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_ALL, &count, &plusOne), KVSERR_OK);
  EXPECT_EQ(count, 1);
  // The task's skin-point file must lie beside it.
  std::string outside = text;
  // The 8 is the length of "skin.xml". The rest of the task is unchanged, so the path leading out
  // of the directory is what brings the 3035.
  outside.replace(outside.find("skin.xml"), 8, "../skin.xml");
  EXPECT_EQ(ImportPatchDataSet(man_, temp_.write("o.xml", outside).c_str(), DST_TASK), 3035);
}

}  // namespace KORVEL_UNITY_ID
