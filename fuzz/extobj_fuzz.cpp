// Arbitrary bytes as what external objects read from outside, on the
// fixture manikin (testsupport/installation, gender "Fixture") with its
// skin.  The first byte picks the reader (its value modulo 4), the rest is
// the input:
//   0  a model file whose object element is a geometry description node
//      ("Points" groups, render data, "Surfaces"), made into the object
//      "Geo" (triangles reversed when bit 2 of the first byte is set);
//   1  the catalogue "ExternalObject.definitions" of the definition
//      directory, read by an object "Tool" made from one triangle;
//   2  the name file "ToolNames.<language>" that the installed catalogue
//      names for "Tool";
//   3  a model file holding a saved object, read with the manikin as the
//      context, as the manikin reads its catalogue's ".geom" files.
// Whatever is made is then used (names mapped both ways, copied, saved)
// and deleted.  Only the kernel's exceptions may leave the readers, and
// every object made is gone again afterwards.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/matrix.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/save_fuzz_support.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/object_name_mapper.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using NSCommonCode::ExternalObject;
using NSKorvel::KorvelManikin;
using NSModelFoundation::BaseException;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::SaveRestoreRegistry;

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode><VersionInfoNode "
    "VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";

std::string g_definitions;  // the definition directory's catalogue
std::string g_names;        // the name file it names for "Tool"
std::unique_ptr<KorvelManikin> g_manikin;
std::size_t g_attached = 0;  // the manikin's attached objects (its skin)

std::string DefaultDefinitions() {
  return std::string(kHead) +
         "<BDefs><MEntry ExternalObjName=\"Tool\" DefinitionFileName=\"ToolNames\"/>"
         "<MEntry ExternalObjName=\"Geo\" DefinitionFileName=\"ToolNames\"/></BDefs>"
         "</KORVELModelNode>";
}

std::string DefaultNames() {
  return std::string(kHead) +
         "<BNames><MEntry GenName=\"Tool\" NewName=\"Wrench\"/>"
         "<MEntry GenName=\"Tool_0_1\" NewName=\"Grip\"/>"
         "<MEntry GenName=\"A\" NewName=\"Tip\"/></BNames></KORVELModelNode>";
}

// Uses the names, a copy and the saved form of an object that was made.
void Use(ExternalObject& object) {
  for (const auto& entry : object.getElementNames()) {
    if (object.mapGenNameToNewName(entry.first) != entry.second) std::abort();
    object.mapNewNameToGenName(entry.second);
    g_manikin->find<BodyPoint>(entry.second);
    g_manikin->mapNameToGenName(entry.second);
  }
  if (!object.getPoints().empty()) {
    object.getNextPointName("", true);
    object.getNextPointName(object.getPoints().back()->getName(), false);
  }
  {
    SaveRestoreRegistry::CreationGuard scope(g_manikin.get(), false);
    ExternalObject copy(object);
    fuzz_support::SaveToDocument(copy);
  }
  fuzz_support::SaveToDocument(object);
}

void MakeManikin() {
  g_manikin = std::make_unique<KorvelManikin>("M", "Fixture");
  g_attached = g_manikin->getAttachedObjects().size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  const std::string& temp = fuzz_support::UseQuietTempDir("extobj_fuzz");
  const std::string root = fuzz_support::RepositoryRoot();
  setenv("KORVEL_ROOT", root.c_str(), 1);
  setenv("KORVEL_MODEL_KEY", "FuzzKey4567", 1);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
  // The fixture installation with a definition directory of our own: a
  // copy of the fixture's, into which the inputs are written.
  const std::string definitions = temp + "/model_definition";
  fs::copy(root + "/testsupport/installation/model_definition", definitions,
           fs::copy_options::recursive);
  std::ifstream in(root + "/testsupport/installation/korvelng.ini");
  std::ostringstream ini;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MODEL_DEFINITION", 0) == 0) line = "MODEL_DEFINITION \"" + definitions + "\"";
    ini << line << "\n";
  }
  fuzz_support::WriteFile(temp + "/korvelng.ini", ini.str());
  setenv("KORVELNG_INI_FILE", (temp + "/korvelng.ini").c_str(), 1);
  g_definitions = definitions + "/ExternalObject.definitions";
  g_names = definitions + "/ToolNames." + KorvelManikin::getLanguage();
  MakeManikin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int reader = data[0] % 4;
  const bool reverse = (data[0] & 4) != 0;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz_support::WriteFile(g_definitions, reader == 1 ? input : DefaultDefinitions());
  fuzz_support::WriteFile(g_names, reader == 2 ? input : DefaultNames());
  try {
    if (reader == 0) {
      ModelFile file(input, ModelFile::StringIO);
      const IModelNode top = file.getTopNode();
      const NSModelFoundation::ObjectNameMapper mapper(*g_manikin);
      Matrix4d shift;
      shift.setCol(3, Point3d(0, 0, 5));
      ExternalObject object("Geo", *g_manikin, top, mapper, shift, reverse);
      Use(object);
      fuzz_floor::Reached();
    } else if (reader == 3) {
      ModelFile file(input, ModelFile::StringIO);
      const IModelNode top = file.getTopNode();
      const std::string type = top.getNodeName();
      if (type != ExternalObject::getClassName() && type != "Shoe") return 0;
      std::unique_ptr<NSModelFoundation::Storable> made;
      {
        SaveRestoreRegistry::CreationGuard scope(g_manikin.get(), false);
        made.reset(SaveRestoreRegistry::getInstance().create(type, top, ""));
      }
      if (auto* object = dynamic_cast<ExternalObject*>(made.get())) Use(*object);
    } else {
      ExternalObject object("Tool", *g_manikin,
                            std::vector<std::vector<Point3d>>{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
      Use(object);
    }
  } catch (const BaseException&) {
    // Rejected input.
  }
  const std::size_t attached = g_manikin->getAttachedObjects().size();
  if (reader == 3 && attached + 1 == g_attached) {
    // A saved object replaces an attached object of its name, the skin
    // too: the next input gets a whole manikin again.
    MakeManikin();
  } else if (attached != g_attached) {
    // Accepted or refused, whatever was made is gone again.
    std::abort();
  }
  return 0;
}
