// Presentation skins through the flat interface: the catalogue against
// python's own reading of the shipped file, putting skins on and taking them
// off, OBJ skins, and the materials of user-attached objects.
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

// Drives the skin calls of the flat interface on real manikins and checks return codes together
// with what the kernel then holds. The helpers see a skin from two sides: Kernel and CountNamed
// read the kernel's list of attached objects, while Worn asks the interface's own record. The two
// can differ, since an OBJ import leaves the object named "ManNiceSkin" but changes the recorded
// name. Names and lists handed out by the interface belong to the caller, so the helpers copy them
// into std::string before releasing them.
class KvsSkinsTest : public kvs_test::KvsSession {
 protected:
  // Goes past the flat interface to the kernel object behind `id`. The reference is into the live
  // manikin, so fetch it anew for each check and never hold it across KVS_DeleteManikin or
  // KVS_End.
  NSKorvel::KorvelManikin& Kernel(long id) {
    return *KvsInterf::getInstance().getKvsManikin(id).getManikin().getObject();
  }
  // Adds each comparison as 0 or 1, so a skin attached twice shows as 2, which a lookup by name
  // could not tell from one.
  int CountNamed(long id, const std::string& name) {
    int count = 0;
    for (const auto* object : Kernel(id).getAttachedObjects()) count += object->getName() == name;
    return count;
  }
  std::string Worn(long id) {
    char* name = nullptr;
    if (KVS_GetPresentationSkin(id, &name) != KVSERR_OK) return "<none>";
    std::string text = name;
    StrFreeF2(&name, __FILE__, __LINE__);
    return text;
  }
  // Copies the strings before the list is destroyed; the caller's `list` must not be read
  // afterwards. A count of 0 gives an empty vector.
  static std::vector<std::string> Names(tNameList& list) {
    std::vector<std::string> names(list.names, list.names + list.count);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_NAMES);
    return names;
  }
};

// Writes one row per skin as gender|name|object file|preview file, in document order. A missing
// attribute is None in Python, so the join raises, the script exits with an error and the test
// stops at RunTool.
const char kCataloguePeer[] = R"(import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
top = [c for c in root if c.tag != 'VersionInfoNode'][0]
rows = []
for skin in top:
    if skin.tag == 'MPresentationSkin':
        rows.append('|'.join([skin.get('Gender'), skin.get('Name'), skin.get('FilenameAttachedObject'), skin.get('FilenamePreviewImage')]))
open(sys.argv[2], 'w').write('\n'.join(rows) + '\n')
)";

TEST_F(KvsSkinsTest, CatalogueAgreesWithPythonsReading) {
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string dir = korvel_test::SourceDir() + "/runtime/data/skins/";
  const std::string script = temp_.write("peer.py", kCataloguePeer);
  const std::string out = temp_.file("rows.txt");
  ASSERT_EQ(korvel_test::RunTool({python, script, dir + "presentationSkins.xml", out}), 0);

  // Names are appended in file order, because the comparison with the interface's lists below is a
  // comparison of vectors, where order and duplicates count.
  std::map<std::string, std::vector<std::string>> by_gender;
  std::stringstream rows(korvel_test::TempDir::read(out));
  int entries = 0;
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> f;
    std::stringstream fields(row);
    // getline yields no field after a final separator: "Man|A|a.obj|" splits into three. The
    // padding to four keeps f[3] valid as an empty preview name.
    for (std::string x; std::getline(fields, x, '|');) f.push_back(x);
    while (f.size() < 4) f.push_back("");
    by_gender[f[0]].push_back(f[1]);
    ++entries;
    tPresentationSkinInfo info{};
    // Must stop the test on failure, as the strings in `info` are read right after.
    ASSERT_EQ(KVS_GetPresentationSkinInfo(f[1].c_str(), &info), KVSERR_OK) << f[1];
    EXPECT_EQ(info.name, f[1]);
    // A row with any gender other than "Man" is expected to be a woman's, so a child's skin in the
    // catalogue would fail here.
    EXPECT_EQ(info.gender, f[0] == "Man" ? GENDER_MAN : GENDER_WOMAN);
    // The catalogue's directory, however the installation spells it, then
    // the entry's text.
    const std::string object_file = info.attachedObjectFile;
    const std::string preview_file = info.previewImageFile;
    // 6 is the length of "skins/". For "a.obj" the last 5 + 6 = 11 characters are taken and must
    // read "skins/a.obj".
    EXPECT_EQ(object_file.substr(object_file.size() - f[2].size() - 6), "skins/" + f[2]);
    // With the entry's own text cut off, both paths must leave the same directory. An empty
    // preview entry therefore has to come back as the bare directory.
    EXPECT_EQ(preview_file.substr(0, preview_file.size() - f[3].size()),
              object_file.substr(0, object_file.size() - f[2].size()));
    // Only the object file has to be readable; the preview image is not looked for.
    EXPECT_EQ(access(object_file.c_str(), R_OK), 0) << object_file;
    StrFreeF2(&info.name, __FILE__, __LINE__);
    StrFreeF2(&info.attachedObjectFile, __FILE__, __LINE__);
    StrFreeF2(&info.previewImageFile, __FILE__, __LINE__);
  }
  // Without this an empty catalogue would pass, since the loop above would check nothing.
  ASSERT_GE(entries, 2);
  for (const auto& [gender, constant] : std::vector<std::pair<std::string, long>>{
           {"Man", GENDER_MAN}, {"Woman", GENDER_WOMAN}, {"Child", GENDER_CHILD}}) {
    tNameList list{};
    ASSERT_EQ(KVS_GetSupportedPresentationSkins(constant, &list), KVSERR_OK);
    EXPECT_EQ(Names(list), by_gender[gender]) << gender;  // the Child: none
  }

  tPresentationSkinInfo info{};
  EXPECT_EQ(KVS_GetPresentationSkinInfo("NoSuchSkin", &info), KVSERR_UNKNOWN_PRESENTATION_SKIN);
  EXPECT_EQ(KVS_GetPresentationSkinInfo(nullptr, &info), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetPresentationSkinInfo("ManNiceSkin", nullptr), KVSERR_NULL_POINTER);
  tNameList list{};
  // An unknown gender is an error, unlike the child's, which is accepted and gives an empty list.
  EXPECT_EQ(KVS_GetSupportedPresentationSkins(12345, &list), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_GetSupportedPresentationSkins(GENDER_MAN, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsSkinsTest, SetGetAndDeleteSkins) {
  const long man = Create("Adam");
  ASSERT_GT(man, 0);
  long attached = -1;
  // A null name pointer is allowed here: the call then answers through its code alone.
  EXPECT_EQ(KVS_GetPresentationSkin(man, nullptr), KVSERR_NO_PRESENTATION_SKIN);
  EXPECT_EQ(KVS_IsObjSkinAttached(man, &attached), KVSERR_OK);
  EXPECT_EQ(attached, 0);

  // The other gender's skin and an unknown one change nothing.
  const auto objects = Kernel(man).getAttachedObjects().size();
  EXPECT_EQ(KVS_SetPresentationSkin(man, "WomanNiceSkin"), KVSERR_INVALID_PRESENTATION_SKIN_GENDER);
  EXPECT_EQ(KVS_SetPresentationSkin(man, "NoSuchSkin"), KVSERR_UNKNOWN_PRESENTATION_SKIN);
  EXPECT_EQ(KVS_SetPresentationSkin(man, nullptr), KVSERR_NULL_POINTER);
  // The refused calls must not leave an object behind, so the count is held against the one taken
  // before them.
  EXPECT_EQ(Kernel(man).getAttachedObjects().size(), objects);
  EXPECT_EQ(Worn(man), "<none>");

  // Two in a row leave one "ManNiceSkin".
  ASSERT_EQ(KVS_SetPresentationSkin(man, "ManNiceSkin"), KVSERR_OK);
  ASSERT_EQ(KVS_SetPresentationSkin(man, "ManNiceSkin"), KVSERR_OK);
  EXPECT_EQ(CountNamed(man, "ManNiceSkin"), 1);
  EXPECT_EQ(Kernel(man).getAttachedObjects().size(), objects + 1);
  EXPECT_EQ(Worn(man), "ManNiceSkin");
  EXPECT_EQ(KVS_GetPresentationSkin(man, nullptr), KVSERR_OK);
  // A skin from the catalogue counts as attached here too, not only one imported from an OBJ file.
  EXPECT_EQ(KVS_IsObjSkinAttached(man, &attached), KVSERR_OK);
  EXPECT_EQ(attached, 1);
  EXPECT_NE(Kernel(man)
                .findAttachedObject("ManNiceSkin")
                ->getAttrList()
                .findAttribute("OOIfIsUserAttached"),
            nullptr);

  // Off again; a second time there is no object (2401) and no record.
  EXPECT_EQ(KVS_DeletePresentationSkin(man), KVSERR_OK);
  EXPECT_EQ(CountNamed(man, "ManNiceSkin"), 0);
  // Both delete calls work on the same skin, so after KVS_DeletePresentationSkin this one finds
  // nothing to remove.
  EXPECT_EQ(KVS_DeleteObjSkin(man), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_IsObjSkinAttached(man, &attached), KVSERR_OK);
  EXPECT_EQ(attached, 0);
  EXPECT_EQ(KVS_IsObjSkinAttached(man, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DeletePresentationSkin(987654), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsSkinsTest, RecordGoesWithItsManikinAndUninitialisedReadsAsNoSkin) {
  const long man = Create("Adam");
  ASSERT_EQ(KVS_SetPresentationSkin(man, "ManNiceSkin"), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(man), KVSERR_OK);
  // The id no longer names a manikin, yet the query reports a missing skin, whereas
  // KVS_DeletePresentationSkin answers an unknown id with KVSERR_NO_ACTIVE_MANIKIN.
  EXPECT_EQ(KVS_GetPresentationSkin(man, nullptr), KVSERR_NO_PRESENTATION_SKIN);

  const long other = Create("Bob");
  ASSERT_EQ(KVS_SetPresentationSkin(other, "ManNiceSkin"), KVSERR_OK);
  // Ends the session while the skin is still worn. Afterwards the two queries differ:
  // KVS_IsObjSkinAttached succeeds with 0, KVS_GetPresentationSkin reports the missing
  // initialisation.
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  long attached = -1;
  EXPECT_EQ(KVS_IsObjSkinAttached(other, &attached), KVSERR_OK);
  EXPECT_EQ(attached, 0);
  EXPECT_EQ(KVS_GetPresentationSkin(other, nullptr), KVSERR_NOT_INITIALIZED);
  // Leaves the interface initialised again, as the test found it.
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

// A small OBJ skin in inches with a material library.
const char kTriangleObj[] = "mtllib skin.mtl\nv 0 0 10\nv 4 0 10\nv 0 4 10\nusemtl Face\nf 1 2 3\n";

void Ignore(int) {}

TEST_F(KvsSkinsTest, ObjSkinsAndMaterials) {
  const long man = Create("Adam");
  // Start values the call cannot leave by chance: only a real write turns them into null and 0.
  // The pointer is never followed.
  char** names = reinterpret_cast<char**>(1);
  long count = -1;
  EXPECT_EQ(KVS_GetExtObjectMaterialNames(man, &names, &count), KVSERR_OK);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KVS_SetExtObjectMaterialFilename(man, nullptr), KVSERR_OK);

  ASSERT_EQ(KVS_SetPresentationSkin(man, "ManNiceSkin"), KVSERR_OK);
  const std::string obj = temp_.write("skin.obj", kTriangleObj);
  // Importing over a worn skin replaces it: one object remains under the old name, and only the
  // record shows the import.
  ASSERT_EQ(KVS_ImportSkinFromObj(man, obj.c_str(), &Ignore), KVSERR_OK);
  EXPECT_EQ(CountNamed(man, "ManNiceSkin"), 1);
  EXPECT_EQ(Worn(man), "[OBJ-IMPORT-SKIN]");
  long attached = 0;
  EXPECT_EQ(KVS_IsObjSkinAttached(man, &attached), KVSERR_OK);
  EXPECT_EQ(attached, 1);
  // Kept to compare addresses after the failed import below.
  const auto* skin = Kernel(man).findAttachedObject("ManNiceSkin");
  const auto* file = dynamic_cast<const NSModelFoundation::StringAttr*>(
      skin->getAttrList().findAttribute("OOIf-KVS-MaterialFile"));
  ASSERT_NE(file, nullptr);
  // The OBJ names just "skin.mtl"; the attribute holds it joined to the OBJ's directory, although
  // no such file was written.
  EXPECT_EQ(file->get(), temp_.path() + "/skin.mtl");

  // A broken file keeps the imported skin and the record.
  const std::string broken = temp_.write("broken.obj", "v 1 2 3\nf 1 2 7\n");
  // The face refers to vertices 2 and 7 while the file has one.
  EXPECT_NE(KVS_ImportSkinFromObj(man, broken.c_str(), nullptr), KVSERR_OK);
  EXPECT_EQ(CountNamed(man, "ManNiceSkin"), 1);
  EXPECT_EQ(Kernel(man).findAttachedObject("ManNiceSkin"), skin);
  EXPECT_EQ(Worn(man), "[OBJ-IMPORT-SKIN]");
  EXPECT_EQ(KVS_ImportSkinFromObj(man, nullptr, nullptr), KVSERR_NULL_POINTER);

  // Materials of the user-attached objects: the imported skin's.
  ASSERT_EQ(KVS_GetExtObjectMaterialNames(man, &names, &count), KVSERR_OK);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names[0], "Face");
  // The names and the array holding them are released by different functions.
  StrFreeF2(&names[0], __FILE__, __LINE__);
  std::free(names);
  ASSERT_EQ(KVS_SetExtObjectMaterialFilename(man, "other.mtl"), KVSERR_OK);
  file = dynamic_cast<const NSModelFoundation::StringAttr*>(
      Kernel(man)
          .findAttachedObject("ManNiceSkin")
          ->getAttrList()
          .findAttribute("OOIf-KVS-MaterialFile"));
  ASSERT_NE(file, nullptr);
  // A name set by the caller is stored as given, with no directory added.
  EXPECT_EQ(file->get(), "other.mtl");
  EXPECT_EQ(KVS_GetExtObjectMaterialNames(man, nullptr, &count), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetExtObjectMaterialNames(man, &names, nullptr), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
