// Writes the seed files of the fuzz targets whose input the fuzzer cannot
// find on its own, with the libraries' own writers:
//   make_fuzz_seeds <fuzz/corpus directory>
// archive_fuzz: small archives; keyvalue_fuzz: a header and one value line
// of each kind; modelfile_fuzz: one plain model file per family of stored
// classes; extobj_fuzz: one input per reader (a geometry description node,
// the catalogue, a name file, a saved object on the fixture manikin);
// memory_manikin_fuzz: a fixture manikin made through the object interface,
// with its task, in the plain form; restore_fuzz: each object of that
// manikin the target restores into, saved, after the byte that picks it.  Each model file is read
// back once before it is kept.
#include "korvel_source_dir.h"
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/filearchive.h"
#include "base/keyvalue.h"
#include "fuzz/restore_targets.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/name_backup.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/names_and_bp_activity.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable_container.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using namespace NSModelFoundation;
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// ---- archives

void Archives(const fs::path& out, const fs::path& work) {
  const fs::path base = work / "base";
  fs::create_directories(base / "sub" / "deeper");
  WriteFile(base / "a.txt", "alpha\n");
  WriteFile(base / "empty.dat", "");
  WriteFile(base / "sub" / "b.bin", std::string("\0\1\2\3 binary\n", 13));
  WriteFile(base / "sub" / "deeper" / "c.txt", "gamma\r\nline two\r\n");
  struct Case {
    const char* file;
    std::vector<const char*> names;
    const char* type;
  };
  const Case cases[] = {
      {"one.arc", {"a.txt"}, "Seed"},
      {"tree.arc", {"a.txt", "sub"}, "Posture Data"},
      {"empty-entry.arc", {"empty.dat"}, ""},
  };
  fs::create_directories(out);
  for (const Case& c : cases) {
    const std::string target = (out / c.file).string();
    if (WriteArchiveFile(target.c_str(), base.c_str(), static_cast<int>(c.names.size()),
                         c.names.data(), c.type) != 0) {
      std::cerr << "archive " << c.file << " not written\n";
      std::exit(1);
    }
  }
}

// ---- key-value file

void KeyValue(const fs::path& out) {
  fs::create_directories(out);
  const std::string name = (out / "all-kinds.txt").string();
  FILE* f = std::fopen(name.c_str(), "w");
  if (!f) std::exit(1);
  writeHeader(f, "Archive File V1.0", 1);
  writeInteger(f, "Count", 3, 1);
  writeBoolean(f, "Flag", 1, 1);
  writeDouble(f, "Scale", 1.25, 4, 1);
  writePoint(f, "Point", 1, -2.5, 3e5, 3, 1);
  writeVector(f, "Vector", 0, 0, 1, 2, 1);
  writeString(f, "Name", "a \"quoted\" text", 1);
  std::fputs("# a comment line\n\n", f);
  writeInteger(f, "Count", 0, 0);
  writeString(f, "Name", "", 0);
  std::fclose(f);
}

// ---- model files

// Saves `object` in the plain form and reads it back as the fuzz target
// does.
void Model(const fs::path& out, const std::string& file, const Storable& object) {
  fs::create_directories(out);
  const std::string path = (out / file).string();
  ModelFile(path).save(object, ModelFile::Plain);
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  registry.startCreation(nullptr, false);
  try {
    ModelFile back(path);
    const IModelNode top = back.getTopNode();
    if (top.getNodeName() == "StorableContainer") {
      std::vector<std::unique_ptr<Storable>> members;
      for (const IModelNode& member : top.getMemberNodes())
        members.emplace_back(registry.create(member.getNodeName(), member, ""));
      while (!members.empty()) members.pop_back();
    } else {
      std::unique_ptr<Storable> created(back.create(nullptr));
    }
  } catch (const BaseException& e) {
    std::cerr << file << " does not read back: " << e.what() << "\n";
    std::exit(1);
  }
  registry.endCreation();
}

void Models(const fs::path& out) {
  using manikin_testing::MakeManikin;
  std::unique_ptr<BasicManikin> manikin = MakeManikin();
  manikin->setUserDefName("LAnkle", "LeftFoot");
  Model(out, "manikin.xml", *manikin);
  Model(out, "inner-model.xml", manikin->getInnerModel());

  InnerModel& model = manikin->getInnerModel();
  auto& shank = model.findRef<SimpleBodyPart>("LShank");
  NSKorvel::TamberPoint tamber(shank, "Tamber1");
  tamber.setLocalCoordinates(Point3d(1, 2, 3));
  Model(out, "tamber-point.xml", tamber);  // alone: its part is missing

  // Render ids and Tamber points refer to a body: saved after it in one
  // container.
  BodyPoint& ankle = model.findRef<BodyPoint>("LAnkle");
  BodyPoint& head = model.findRef<BodyPoint>("Head");
  BodyPoint& knee = model.findRef<BodyPoint>("KneeL");
  BPBasedPointRenderId point_id(ankle, 1);
  BPBasedLineRenderId line_id(ankle, head, &shank, 2);
  BPBasedTriangleRenderId triangle_id(ankle, head, knee, &shank, 3, false, 0, 1, 2);
  BPBasedTriangleMeshRenderId::TriangleInfo triangle;
  triangle.vertex1 = 0;
  triangle.vertex2 = 1;
  triangle.vertex3 = 2;
  BPBasedTriangleMeshRenderId mesh_id({&ankle, &head, &knee}, {triangle}, {}, {}, &shank, 4);
  StorableContainer render;
  render.addStorable(model);
  render.addStorable(tamber);
  for (const Storable* id :
       std::vector<const Storable*>{&point_id, &line_id, &triangle_id, &mesh_id})
    render.addStorable(*id);
  Model(out, "body-tamber-render-ids.xml", render);

  NameBackup names(*manikin);
  Model(out, "name-backup.xml", names);
  BPActivityBackup activity(*manikin);
  Model(out, "activity-backup.xml", activity);
  NamesAndBPActivity both(names, activity);
  Model(out, "names-and-activity.xml", both);

  AttrList attributes;
  attributes.addAttribute(new IntAttr("Age", 42), true);
  attributes.addAttribute(new BoolAttr("Flag", true), true);
  attributes.addAttribute(new DoubleAttr("Weight", 71.5), true);
  attributes.addAttribute(new StringAttr("Gender", "Woman"), true);
  Model(out, "attributes.xml", attributes);
}

// ---- external objects

// The inputs of extobj_fuzz: the reader's number as the first byte, then
// its file.  The saved object is made on the fixture manikin.
void ExternalObjects(const fs::path& out) {
  fs::create_directories(out);
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode><VersionInfoNode "
      "VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
  const std::string tail = "</KORVELModelNode>";
  WriteFile(out / "geometry-node",
            '\0' + head +
                "<BGeometry>"
                "<MPoints Parent=\"BEC\" AddInfo=\"\"><MPoint Name=\"A\" X=\"0\" Y=\"0\" "
                "Z=\"0\"/><MPoint Name=\"B\" X=\"10\" Y=\"0\" Z=\"0\"/></MPoints>"
                "<MPoints><MPoint Name=\"C\" X=\"0\" Y=\"10\" Z=\"0\"/></MPoints>"
                "<MTriangles><MBPBasedTriangleRenderId Vertex1=\"A\" Vertex2=\"B\" "
                "Vertex3=\"C\" MaterialIndex=\"0\"/></MTriangles>"
                "<MLines><MBPBasedLineRenderId Vertex1=\"A\" Vertex2=\"C\" "
                "MaterialIndex=\"-1\"/></MLines>"
                "<MMaterialDefinition><MMaterial Name=\"Steel\" Index=\"0\"/>"
                "</MMaterialDefinition></BGeometry>" +
                tail);
  WriteFile(out / "definitions",
            '\1' + head +
                "<BDefs><MEntry ExternalObjName=\"Tool\" DefinitionFileName=\"\"/>"
                "<MEntry ExternalObjName=\"Tool\" DefinitionFileName=\"ToolNames\"/></BDefs>" +
                tail);
  WriteFile(out / "names", '\2' + head +
                               "<BNames><MEntry GenName=\"Tool_0_1\" NewName=\"Grip\"/>"
                               "<MEntry GenName=\"Tool\" NewName=\"Wrench\"/>"
                               "<MEntry GenName=\"Tool_0_2\" NewName=\"Tip\"/></BNames>" +
                               tail);
  const std::string ini = std::string(KORVEL_SOURCE_DIR) + "/testsupport/installation/korvelng.ini";
  setenv("KORVELNG_INI_FILE", ini.c_str(), 1);
  PathMap::reset();
  NSKorvel::KorvelManikin manikin("M", "Fixture");
  NSCommonCode::ExternalObject tray(
      "Tray", manikin, std::vector<std::vector<Point3d>>{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(tray, ModelFile::Plain);
  WriteFile(out / "saved-object", '\3' + text);
  unsetenv("KORVELNG_INI_FILE");
  PathMap::reset();
}

// ---- a manikin with its task, saved through the object interface

void InterfaceManikin(const fs::path& out) {
  fs::create_directories(out);
  const std::string ini = std::string(KORVEL_SOURCE_DIR) + "/testsupport/installation/korvelng.ini";
  setenv("KORVELNG_INI_FILE", ini.c_str(), 1);
  PathMap::reset();
  NSKorvel::NSInterface::Manikin manikin =
      NSKorvel::NSInterface::KorvelFactory::getInstance()->createManikin("Adam", "Fixture");
  // Plain, not the coded form of a memory image: a fuzzer can change it.
  ModelFile((out / "with-task").string()).save(*manikin.getObject(), ModelFile::Plain);
  // The seeds of restore_fuzz: every object it restores into, saved.
  const fs::path restore = out.parent_path() / "restore_fuzz";
  fs::create_directories(restore);
  const std::vector<Storable*> targets = fuzz_support::RestoreTargets(*manikin.getObject());
  for (std::size_t k = 0; k < targets.size(); ++k) {
    std::string text;
    try {
      ModelFile(text, ModelFile::StringIO).save(*targets[k], ModelFile::Plain);
    } catch (const BaseException&) {
      continue;  // an object that is not stored (the mass model)
    }
    WriteFile(restore / (std::to_string(k) + "-" + targets[k]->getClassNameForObject()),
              std::string(1, static_cast<char>(k)) + text);
  }
  manikin.destroy();
  unsetenv("KORVELNG_INI_FILE");
  PathMap::reset();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <fuzz/corpus directory>\n";
    return 2;
  }
  const fs::path corpus = argv[1];
  char templ[] = "/tmp/korvel-seeds-XXXXXX";
  if (!mkdtemp(templ)) return 1;
  const fs::path work = templ;
  setenv("TEMP", work.c_str(), 1);
  setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
  unsetenv("KORVELNG_INI_FILE");
  Archives(corpus / "archive_fuzz", work);
  KeyValue(corpus / "keyvalue_fuzz");
  Models(corpus / "modelfile_fuzz");
  ExternalObjects(corpus / "extobj_fuzz");
  InterfaceManikin(corpus / "memory_manikin_fuzz");
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
