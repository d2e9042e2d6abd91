/*
 * Keeps a tree of named postures in one flat ordered map, turns it into XML text and back, and
 * moves a posture between a map of named values and a manikin. Key order and levels alone encode
 * the nesting: counting, inserting, removing and writing rest on descendants(), so keys must stay
 * dense and no level may rise by more than one step. Writing works out the closing tags from drops
 * in level, and reading rebuilds the same order by recursion. CapturePosture builds the value
 * names that ApplyPosture takes apart again.
 */
#include "misc/tools/posture_library.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "base/host.h"
#include "misc/XMLIO_Wrapper.h"
#include "misc/tools/write_beside.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {

// ---------------------------------------------------------------------------
// The tree.

int PostureLibrary::level(int item) const {
  // Key 1 is not stored, so the root gets level 0 by the failed lookup.
  auto it = entries.find(item);
  return it == entries.end() ? 0 : it->second.level;
}

int PostureLibrary::descendants(int item) const {
  if (item < 1 || item > items()) return 0;
  const int own = level(item);
  int n = 0;
  // The subtree is the run of deeper levels behind the item. With levels 1, 2, 2, 1 at keys 2 to
  // 5, item 2 has 2 descendants, as key 5 ends the run, and the root has 4.
  for (auto it = entries.upper_bound(item); it != entries.end() && it->second.level > own; ++it)
    ++n;
  return n;
}

int PostureLibrary::children(int item) const {
  const int n = descendants(item), own = level(item);
  int c = 0;
  // Grandchildren lie in the same run and are passed over by the exact level test. An item outside
  // the tree has n = 0 and yields 0.
  for (int k = item + 1; k <= item + n; ++k)
    if (level(k) == own + 1) ++c;
  return c;
}

bool PostureLibrary::isLeaf(int item) const {
  if (item < 1 || item > items()) return false;
  // The root of an empty library is a leaf too, since items() is then 1.
  return item == items() || level(item + 1) <= level(item);
}

void PostureLibrary::counts(int item, int* postures, int* leaves) const {
  int p = 0, l = 0;
  const int n = descendants(item);
  // k starts at 2 or higher, so entries.at() below finds its key. Either result pointer may be
  // null.
  for (int k = item + 1; k <= item + n; ++k)
    if (isLeaf(k)) {
      ++l;
      if (!entries.at(k).posture.empty()) ++p;
    }
  if (postures) *postures = p;
  if (leaves) *leaves = l;
}

int PostureLibrary::insert(int parent, const std::string& name) {
  if (parent < 1 || parent > items()) return 0;
  // The first key behind the parent's subtree: with levels 1, 2, 2, 1 at keys 2 to 5, inserting
  // under 2 gives 2 + 2 + 1 = 5, and the old entry 5 becomes 6.
  const int c = parent + descendants(parent) + 1;
  // Runs from the top down, so that an entry moves into a slot already vacated; going upwards
  // would overwrite the next entry before it had moved.
  for (int k = items(); k >= c; --k) entries[k + 1] = std::move(entries[k]);
  PostureLibraryEntry entry;
  entry.name = name;
  entry.level = level(parent) + 1;
  entries[c] = std::move(entry);
  return c;
}

int PostureLibrary::remove(int item) {
  if (item == 1) {
    // The root itself is no entry, so it stays and is not counted.
    const int n = size();
    entries.clear();
    return n;
  }
  if (item < 2 || item > items()) return 0;
  const int gone = 1 + descendants(item);
  // Held fixed because items() shrinks with each erase below.
  const int last = items();
  // Closes the gap from below, then drops the surplus keys at the end. Removing item 2 with two
  // descendants out of keys 2 to 5 moves 5 to 2 and erases 3 to 5.
  for (int k = item; k + gone <= last; ++k) entries[k] = std::move(entries[k + gone]);
  for (int k = last - gone + 1; k <= last; ++k) entries.erase(k);
  return gone;
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// Makes text fit for an attribute in double quotes. One pass over the input keeps the ampersands
// it adds from being escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '&')
      out += "&amp;";
    else if (ch == '<')
      out += "&lt;";
    else if (ch == '"')
      out += "&quot;";
    else if (ch == '\t' || ch == '\n' || ch == '\r')  // kept through attribute normalisation
      out += "&#" + std::to_string(static_cast<int>(ch)) + ";";
    else
      out += ch;
  }
  return out;
}

std::string Limited(std::string text) {
  if (text.size() > 49) text.resize(49);
  return text;
}

std::string Fixed(double value) {
  // The largest double needs 309 digits before the point, so 512 characters hold any value.
  char b[512];
  std::snprintf(b, sizeof b, "%.6f", value);
  return b;
}

}  // namespace

PostureLibraryHeader CurrentPostureLibraryHeader() {
  PostureLibraryHeader h;
  // Zeroed so that a call that writes nothing leaves an empty name, which selects the fallback
  // below.
  char user[64] = {0};
  BaseGetUserName(user, 50);
  h.author = user[0] ? Limited(user) : "[unknown]";
  const char* system = std::getenv("SYSTEM");
  h.system = system ? Limited(system) : "[unknown]";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the conversion fails, the header keeps its default date. tm_mon counts from 0 and tm_year
  // from 1900, hence the additions.
  if (localtime_r(&now, &local)) {
    h.month = local.tm_mon + 1;
    h.day = local.tm_mday;
    h.year = local.tm_year + 1900;
    h.hour = local.tm_hour;
    h.minute = local.tm_min;
  }
  return h;
}

std::string FormatPostureLibrary(const PostureLibrary& library,
                                 const PostureLibraryHeader& header) {
  std::string out;
  auto line = [&out](int indent, const std::string& text) {
    out.append(static_cast<size_t>(indent), ' ');
    out += text;
    out += "\r\n";
  };
  char minute[16];
  // The minute alone is padded: 5 is written as "05".
  std::snprintf(minute, sizeof minute, "%02d", header.minute);
  line(0, "<KORVELModelNode>");
  line(0, "");
  line(0, "<VersionInfoNode PATCHLVL=\"17\" REVISION=\"9\" VERSION=\"3\"/>");
  line(0, "");
  line(0, "<PostureLibrary>");
  line(2, "<Header>");
  line(2, "<PostureLibrary Version = \"1\" Revision = \"0\"/>");
  line(3, "<Korvel Version=\"3\" Revison=\"9\" PatchLevel=\"17\"/>");
  line(4, "<Author Name=\"" + Escaped(Limited(header.author)) + "\"/>");
  line(4, "<CreationDate Month=\"" + std::to_string(header.month) + "\" Day=\"" +
              std::to_string(header.day) + "\" Year=\"" + std::to_string(header.year) +
              "\" Hour=\"" + std::to_string(header.hour) + "\" Min=\"" + minute + "\"/>");
  line(4, "<System System=\"" + Escaped(Limited(header.system)) + "\"/>");
  line(2, "</Header>");
  line(0, "<Postures Number=\"" + std::to_string(library.size()) + "\">");
  int previous = 0;
  for (const auto& [key, entry] : library.entries) {
    // Closes the groups left open by a drop in level. After a leaf at level 3, an entry at level 1
    // needs two closing tags, for levels 2 and 1; the leaf has closed itself.
    for (int i = entry.level; i < previous; ++i) line(2, "</PostureInfo>");
    const bool group = library.descendants(key) > 0;
    const std::string start = "<PostureInfo Name=\"" + Escaped(entry.name) + "\"";
    if (entry.posture.empty() && !group) {
      line(2, start + "/>");
    } else {
      line(2, start + ">");
      for (const auto& [name, value] : entry.posture)
        line(4, "<DOF Name=\"" + Escaped(name) + "\" Value = \"" + Fixed(value) + "\"/>");
      // A group's tag stays open, because its descendants follow as nested elements.
      if (!group) line(2, "</PostureInfo>");
    }
    previous = entry.level;
  }
  // Closes what the last entry leaves open; an empty library has previous = 0 and closes nothing.
  for (int i = 1; i < previous; ++i) line(2, "</PostureInfo>");
  line(0, "</Postures>");
  line(0, "");
  line(0, "</PostureLibrary>");
  line(0, "");
  line(0, "</KORVELModelNode>");
  return out;
}

bool WritePostureLibrary(const std::string& path, const PostureLibrary& library,
                         const PostureLibraryHeader& header) {
  return WriteFileBeside(path, FormatPostureLibrary(library, header));
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

struct NodeDeleter {
  // unique_ptr runs this for non-null pointers only.
  void operator()(XMLIO_Node* node) const { XMLIO_deleteNode(node); }
};
using Node = std::unique_ptr<XMLIO_Node, NodeDeleter>;

// The children of that name, each owned.
std::vector<Node> Children(const XMLIO_Node* node, const char* name) {
  int count = 0;
  XMLIO_Node** array = XMLIO_getNodes(node, name, &count);
  std::vector<Node> nodes;
  nodes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) nodes.emplace_back(array[i]);
  // The vector owns the nodes by now, so they must not be deleted here a second time.
  XMLIO_deleteNodes(array, 0);
  return nodes;
}

// Derives from no other type, so the handler for XML errors does not take it; it ends the whole
// read in ReadPostureLibrary.
struct TooDeep {};

// The "PostureInfo" members of `node` at `depth`, each followed by its own.
void ReadEntries(const XMLIO_Node* node, int depth, PostureLibrary& library) {
  for (const Node& info : Children(node, "PostureInfo")) {
    // Bounds the recursion. It is tested per child, so an entry at level 256 is accepted as long
    // as it has no entries of its own.
    if (depth > kMaxPostureLibraryDepth) throw TooDeep{};
    PostureLibraryEntry entry;
    // Outside the try block on purpose of the result: a missing name fails the whole file, while a
    // bad value below merely ends this entry's values.
    entry.name = XMLIO_getStringAttribute(info.get(), "Name");
    entry.level = depth;
    try {
      for (const Node& dof : Children(info.get(), "DOF")) {
        std::string name = XMLIO_getStringAttribute(dof.get(), "Name");
        // The right side is evaluated first (C++17), so a value that throws leaves no key behind.
        // A repeated name keeps the last value.
        entry.posture[name] = XMLIO_getDoubleAttribute(dof.get(), "Value");
      }
    } catch (const NS_XMLInputOutput::XMLInputOutputException&) {
      // The values read so far stay.
    }
    // Stored before the recursion, so that the descendants get the keys directly behind it; the
    // first entry gets key 2.
    library.entries[library.items() + 1] = std::move(entry);
    ReadEntries(info.get(), depth + 1, library);
  }
}

}  // namespace

bool ReadPostureLibrary(const std::string& path, PostureLibrary* library) {
  if (!library) return false;
  {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return false;
  }
  PostureLibrary read;
  bool ok = false;
  try {
    // Both nodes are released at the end of the try block, before the file is closed below.
    Node top(XMLIO_openFile(path.c_str(), 1));
    Node postures(XMLIO_getNode(top.get(), "Postures"));
    ReadEntries(postures.get(), 1, read);
    ok = true;
  } catch (...) {
    ok = false;
  }
  XMLIO_closeFile(path.c_str());
  if (ok) *library = std::move(read);
  return ok;
}

// ---------------------------------------------------------------------------
// Manikins.

int ApplyPosture(long manikin, const PostureValues& posture, const char** failed) {
  const char* dummy = nullptr;
  if (!failed) failed = &dummy;
  *failed = nullptr;
  double target[3] = {0, 0, 0};
  // A joint's axes arrive as separate names, so they are gathered here and set together.
  std::map<long, std::array<double, 3>> joints;  // ascending joint identifier
  for (const auto& [name, value] : posture) {
    if (name == "LFIX") {
      if (KVS_SetLineOfVisionLength(manikin, value) != KVSERR_OK) {
        *failed = "KVS_SetLineOfVisionLength";
        return 1;
      }
    } else if (name == "Translation-x" || name == "Translation-y" || name == "Translation-z") {
      target[name.back() - 'x'] = value;
    } else if (name.size() > 2) {
      // "GSPL-z" splits into the joint "GSPL" and axis index 2. Names that do not map to a joint
      // are skipped, so a posture from a different manikin can be applied in part.
      const char axis = name.back();
      if (axis < 'x' || axis > 'z') continue;
      long id = -1;
      if (KVS_MapName2Id(manikin, MPM_JOINT, name.substr(0, name.size() - 2).c_str(), &id) !=
          KVSERR_OK)
        continue;
      auto it = joints.find(id);
      if (it == joints.end()) {
        it = joints.emplace(id, std::array<double, 3>{0, 0, 0}).first;
      }
      it->second[axis - 'x'] = value;
    }
  }
  std::vector<long> ids;
  std::vector<double> flat;
  for (const auto& [id, angles] : joints) {
    ids.push_back(id);
    for (int d = 0; d < 3; ++d) flat.push_back(angles[d]);
  }
  tJointAngleList list{};
  list.count = static_cast<int>(ids.size());
  list.ids = ids.data();
  // Relies on t3DAngle being three consecutive doubles; flat holds one triple per identifier, in
  // the order of ids.
  list.angles = reinterpret_cast<t3DAngle*>(flat.data());
  if (list.count > 0 && KVS_SetJointAngles(manikin, &list, 0, nullptr) != KVSERR_OK) {
    *failed = "KVS_SetJointAngles";
    return 1;
  }
  long ghz = -1;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz) != KVSERR_OK) {
    *failed = "KVS_MapName2Id";
    return 1;
  }
  // The move is absolute and happens even for an empty posture, which puts "GHZ" at the origin.
  const t3DPoint at{target[0], target[1], target[2]};
  if (KVS_TranslateManikin(manikin, AM_ABSOLUTE, &at, ghz) != KVSERR_OK) {
    *failed = "KVS_TranslateManikin";
    return 1;
  }
  return 0;
}

int CapturePosture(long manikin, PostureValues* posture, const char** failed) {
  const char* dummy = nullptr;
  if (!failed) failed = &dummy;
  *failed = nullptr;
  if (!posture) return 1;
  tJointAngleList list{};
  if (KVS_GetJointAngleList(manikin, &list) != KVSERR_OK) {
    // The list is destroyed through a container that shares its pointers, so list must not be used
    // afterwards.
    tListObject object{};
    object.joints = list;
    DestroyListObjectCont(&object, LT_JOINTS);
    *failed = "KVS_GetJointAngleList";
    return 1;
  }
  PostureValues values;
  for (int i = 0; i < list.count; ++i) {
    char* name = nullptr;
    t3DDof dof{};
    if (KVS_MapId2Name(manikin, MPM_JOINT, list.ids[i], OF_GENERIC, &name) == KVSERR_OK && name &&
        KVS_GetJointAngleLimits(manikin, list.ids[i], &dof) == KVSERR_OK) {
      for (int d = 0; d < 3; ++d)
        if (dof.dofExists[d]) values[std::string(name) + "-" + "xyz"[d]] = list.angles[i][d];
    }
    kvsFreeString(&name);
  }
  tListObject object{};
  object.joints = list;
  DestroyListObjectCont(&object, LT_JOINTS);
  tEyeCoordInfo eye{};
  // A failure here or at "GHZ" below is no error: the values are just missing from the result.
  if (KVS_GetCurEyeCoordInfo(manikin, &eye) == KVSERR_OK) {
    const double dx = eye.fixation.x - eye.eye.x, dy = eye.fixation.y - eye.eye.y,
                 dz = eye.fixation.z - eye.eye.z;
    values["LFIX"] = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  long ghz = -1;
  t3DPoint at{};
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz) == KVSERR_OK &&
      KVS_GetBodyPointCoords(manikin, ghz, &at) == KVSERR_OK) {
    values["Translation-x"] = at.x;
    values["Translation-y"] = at.y;
    values["Translation-z"] = at.z;
  }
  *posture = std::move(values);
  return 0;
}

}  // namespace NSKorvelMisc
