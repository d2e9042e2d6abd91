/*
 * Loads one patch XML file into a manikin, choosing the importer by data-set kind. The skin and
 * reference point importers read their node lists first and then hold a PatchBody while they place
 * points, so the borrowed body and posture end with that object. A task import runs the skin point
 * import first, collects which kernel point each generic name landed on, rewrites those names in
 * the task text and loads the result through a temporary file. Unusable input travels as an
 * exception up to ImportPatchDataSet, which turns it into a return code.
 */
#include "misc/anthro/patch_data_set.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "base/filestat.h"
#include "base/fname.h"
#include "misc/i_model_node.h"
#include "misc/sight/patch_xml.h"
#include "ngkernel/flat_interface/kvs.h"

using NS_XMLInputOutput::IModelNode;

namespace {

// Xerces documents are given back with release(), not delete, hence the custom deleter.
struct ReleaseDocument {
  void operator()(xercesc::DOMDocument* d) const {
    if (d) d->release();
  }
};
using Document = std::unique_ptr<xercesc::DOMDocument, ReleaseDocument>;

// Thrown for a patch the import cannot use.
struct PatchFailure {};

// Throws for a null document as well as for one without a root element; Root dereferences both
// without a check and relies on this.
Document Parse(const std::string& path) {
  Document document(loadPatchXmlDocument(path));
  if (!document || !document->getDocumentElement()) throw PatchFailure();
  return document;
}

IModelNode Root(const Document& document) { return IModelNode(*document->getDocumentElement()); }

// A file named inside a patch: a plain name in the patch's directory.
std::string FileBeside(const std::string& directory, const std::string& name) {
  // Separators would lead out of the directory, and '%' would start a variable in path expansion.
  // "dims.xml" beside "/p/" gives "/p/dims.xml"; "../dims.xml" throws.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('%') != std::string::npos)
    throw PatchFailure();
  return directory + name;
}

// The result must keep its trailing separator because FileBeside simply appends the name. When
// FlnSplit is not usable, "/p/skin.xml" gives "/p/" and a bare "skin.xml" gives an empty string.
std::string DirectoryOf(const std::string& path) {
  FlnComponents parts{};
  if (path.size() < 260 && FlnSplit(path.c_str(), &parts) == 0)
    return std::string(parts.fnc_drive) + parts.fnc_dir;
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Collects the values by kernel identifier and sets them in one call. Names the manikin does not
// know are skipped, so a patch may carry more dimensions than the model has.
long ImportBodyDimensions(const Document& document, long manikin) {
  std::map<long, double> values;
  const IModelNode dofs = Root(document).getNode("BBodyDimensions").getNode("BDOFBackup-double-");
  for (const IModelNode& info : dofs.getNodes("MDOFInfo")) {
    const std::string name = info.getStringAttribute("Name");
    const double value = info.getDoubleAttribute("Value");
    long id = -1;
    if (KVS_MapName2Id(manikin, MPM_BODYMEAS, name.c_str(), &id) != KVSERR_OK) continue;
    // If two names map to the same identifier, the later entry in the file wins.
    values[id] = value;
  }
  std::vector<long> ids;
  std::vector<double> list;
  for (const auto& entry : values) {
    ids.push_back(entry.first);
    list.push_back(entry.second);
  }
  // The list only points into the two vectors, which have the same length and order; they must
  // stay alive and unchanged until KVS_SetMeasures returns.
  tAnthroIDList measures{static_cast<int>(ids.size()), ids.data(), list.data()};
  return KVS_SetMeasures(manikin, &measures);
}

// The manikin in the patch's body and reference posture for as long as it
// lives; its own posture and body measures come back in every case.
class PatchBody {
 public:
  // Saves posture and measures before changing anything. If either copy fails, the manikin is left
  // as it is and the points are placed on its present body.
  PatchBody(long manikin, const std::string& directory, const std::string& bodyDimFile)
      : manikin_(manikin) {
    InitDataRecordCont(&posture_);
    InitDataRecordCont(&measures_);
    if (KVS_SaveState2Memory(manikin, 1, TAC_POSTURE, &posture_) != KVSERR_OK ||
        KVS_SaveState2Memory(manikin, 1, TAC_BODYMEASURES, &measures_) != KVSERR_OK) {
      // Without a copy of both there is nothing to give back.
      DestroyDataRecordCont(&posture_);
      DestroyDataRecordCont(&measures_);
      // Back to the initial state, since the destructor destroys both records again.
      InitDataRecordCont(&posture_);
      InitDataRecordCont(&measures_);
      return;
    }
    saved_ = true;
    // The dimensions and the posture are a best effort: points are placed
    // on whatever body results.
    try {
      // The import reports its own failures as a code, which is ignored here; the catch is for
      // FileBeside rejecting the name.
      ImportPatchDataSet(manikin, FileBeside(directory, bodyDimFile).c_str(), DST_BODYMEAS);
    } catch (const PatchFailure&) {
    }
    tManState state{};
    if (KVS_GetManState(manikin, &state) == KVSERR_OK) {
      // A man gets ReferencePostureMan.pos, a woman ReferencePostureWoman.pos, any other gender
      // ReferencePosture.pos.
      std::string path = "%KORVEL_RT%/nextgen/ReferencePosture";
      if (state.gender == GENDER_MAN) path += "Man";
      if (state.gender == GENDER_WOMAN) path += "Woman";
      path += ".pos";
      char buffer[1024];
      std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
      if (FlnEvaluatePath(buffer, sizeof buffer) == 0)
        KVS_LoadDataSet(manikin, buffer, DST_POSTURE);
    }
    kvsFreeString(&state.shoeModel);
  }
  ~PatchBody() {
    if (saved_) {
      // Measures first: the posture is then put on the manikin's own body.
      KVS_LoadStateFromMemory(manikin_, &measures_);
      KVS_LoadStateFromMemory(manikin_, &posture_);
    }
    DestroyDataRecordCont(&posture_);
    DestroyDataRecordCont(&measures_);
  }
  PatchBody(const PatchBody&) = delete;
  PatchBody& operator=(const PatchBody&) = delete;

 private:
  long manikin_;
  bool saved_ = false;
  tDataRecord posture_;
  tDataRecord measures_;
};

t3DPoint Position(const IModelNode& node) {
  return {node.getDoubleAttribute("x"), node.getDoubleAttribute("y"), node.getDoubleAttribute("z")};
}

// Places each point on the kernel skin point that best matches its position, activates that one
// and gives it the individual name. With names given, it also records generic name to kernel name
// for ImportTask. Points without a match are skipped and do not fail the import.
long ImportSkinPoints(const Document& document, const std::string& directory, long manikin,
                      std::map<std::string, std::string>* names) {
  const IModelNode skin = Root(document).getNode("MSkinPoints");
  const std::list<IModelNode> points = skin.getNodes("MBodyPoint");
  const std::string bodyDimFile = skin.getNode("MBodyDimensionFile").getStringAttribute("Name");
  // Created after the element lookups, so a patch lacking them fails before the manikin is
  // touched. It must outlive the loop: positions are matched against the patch's body, and an
  // exception inside the loop still restores the manikin.
  PatchBody body(manikin, directory, bodyDimFile);
  for (const IModelNode& point : points) {
    const std::string generic = point.getStringAttribute("GenericName");
    std::string individual = point.getStringAttribute("IndividualName");
    // Read for its presence alone; the value plays no part in the matching.
    point.getStringAttribute("Parent");
    t3DPoint position = Position(point);
    char* found = nullptr;
    if (KVS_FindBestMatchingSkinPoint(manikin, &position, nullptr, &found) != KVSERR_OK || !found ||
        !*found) {
      kvsFreeString(&found);
      continue;
    }
    long id = -1;
    t3DPoint coords{};
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, found, &id) == KVSERR_OK &&
        KVS_GetBodyPointCoords(manikin, id, &coords) == KVSERR_OK) {
      // Recorded before the point is activated, so the task's names are translated even if
      // activation or renaming fails.
      if (names) (*names)[generic] = found;
      if (KVS_SetSkinPointState(manikin, SPAM_SPECIFIED, found, SPS_ACTIVE) == KVSERR_OK)
        KVS_ChgSkinPointNames(manikin, SPAM_SPECIFIED, SPO_SET, found, &individual[0]);
    }
    kvsFreeString(&found);
  }
  return KVSERR_OK;
}

long ImportRefPoints(const Document& document, const std::string& directory, long manikin) {
  const IModelNode refs = Root(document).getNode("MRefPoints");
  const std::list<IModelNode> points = refs.getNodes("MRefPoint");
  const std::string bodyDimFile = refs.getNode("MBodyDimensionFile").getStringAttribute("Name");
  // Nothing to place, so the body and posture are not switched at all.
  if (points.empty()) return KVSERR_OK;
  PatchBody body(manikin, directory, bodyDimFile);
  for (const IModelNode& point : points) {
    std::string name = point.getStringAttribute("Name");
    const std::string parent = point.getStringAttribute("Parent");
    t3DPoint position = Position(point);
    long element = -1;
    // A point is attached to its parent element; if the manikin has no element of that name, the
    // point is left out.
    if (KVS_MapName2Id(manikin, MPM_ELEMENT, parent.c_str(), &element) != KVSERR_OK) continue;
    long id = -1, state = 0;
    KVS_CreateRefPoint(manikin, FM_FORCE, MPM_ELEMENT, element, &position, &name[0], 1, &id,
                       &state);
  }
  return KVSERR_OK;
}

// A private temporary file, removed when this goes.
class TemporaryFile {
 public:
  // mkstemp fills in the pattern and creates the file in one step, so no other process can take
  // the name in between. On failure path_ stays empty and write returns false.
  TemporaryFile() {
    const char* dir = std::getenv("TMP_DIR");
    if (!dir || !*dir) dir = std::getenv("TEMP");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string pattern = std::string(dir) + "/korvel_task_XXXXXX";
    fd_ = mkstemp(&pattern[0]);
    if (fd_ >= 0) path_ = pattern;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Good for one call: it closes the file so that the content is complete before the kernel opens
  // it by name. The loop is needed because ::write may take only part of the data.
  bool write(const std::string& text) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    const bool ok = close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Skin points must come first, because the names the task has to use are known only after
// matching.
long ImportTask(const std::string& directory, long manikin, const std::string& path) {
  std::string skinFile;
  {
    const Document task = Parse(path);
    skinFile = Root(task).getNode("BRestrSet").getNode("MSkinPointFile").getStringAttribute("Name");
  }
  std::map<std::string, std::string> names;
  {
    const Document skin = Parse(FileBeside(directory, skinFile));
    ImportSkinPoints(skin, directory, manikin, &names);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return KVSERR_READ_FILE_FAILED;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return KVSERR_READ_FILE_FAILED;
  for (const auto& entry : names) {
    // The quotes are part of the search text, so "P1" does not also hit the start of "P10".
    const std::string from = "BodyObjectName=\"" + entry.first + "\"";
    const std::string to = "BodyObjectName=\"" + entry.second + "\"";
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      // Continues behind the inserted text; otherwise a name replaced by itself would be found
      // again without end.
      at += to.size();
    }
  }
  TemporaryFile temporary;
  if (!temporary.write(text)) return KVSERR_READ_FILE_FAILED;
  // The temporary file is removed when this function returns, so the load has to be finished by
  // then.
  return KVS_LoadDataSet(manikin, temporary.path().c_str(), DST_TASK);
}

}  // namespace

// C callers cannot handle C++ exceptions, so the catch-all below must enclose the whole dispatch.
// The parsed document is a temporary that lives until the importer has returned, which keeps its
// nodes valid.
extern "C" long ImportPatchDataSet(long manikinId, const char* path, long dataSetType) {
  if (!path || FileExists(path) != 1) return KVSERR_FILE_NOT_FOUND;
  const std::string file = path;
  const std::string directory = DirectoryOf(file);
  try {
    switch (dataSetType) {
      case DST_BODYMEAS:
        return ImportBodyDimensions(Parse(file), manikinId);
      case DST_SKINPOINTS:
        return ImportSkinPoints(Parse(file), directory, manikinId, nullptr);
      case DST_REFPOINTS:
        return ImportRefPoints(Parse(file), directory, manikinId);
      case DST_POSTURE: {
        // The kernel reads posture files itself, so there is no XML parsing here. The code is
        // printed on success too.
        const long code = KVS_LoadDataSet(manikinId, path, DST_POSTURE);
        std::printf("*** Kvs-Error: %ld\n", code);
        std::fflush(stdout);
        return code;
      }
      case DST_TASK:
        return ImportTask(directory, manikinId, file);
      default:
        return KVSERR_INVALID_PARAMETER;
    }
  } catch (...) {
    return KVSERR_READ_FILE_FAILED;
  }
}
