// Scene files into the store: the graph's parametric representations as
// modeller geometry, placed by the graph's coordinate systems, its groups
// as named groups, polygon geometry optionally as points, and a report of
// what the file held.
#include <sys/stat.h>

#include <osg/Geometry>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/PositionAttitudeTransform>
#include <osg/Quat>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/fname.h"
#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/cad_services.h"
#include "geom/import_insert.h"
#include "geom/scene_import.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/check.h"
#include "platform/modeller/insanity.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/transform.h"

// Given to the modeller's check_level option for the length of an import. The parameter file
// replaces it only when it holds a readable number.
int g_sceneCheckLevel = 20;
// Names, spelled as in kInsanities, of check findings that do not cost an entity its place in the
// import.
std::vector<std::string> g_sceneIgnored;

namespace {

typedef SPAtransf (*MatrixToTransf)(const osg::Matrixd&);

// Each entry is already combined with those before it, so the last one alone places an entity in
// the world.
std::deque<SPAtransf> g_stack;  // the enclosing coordinate systems, innermost last
// The groups from the root to the node being converted.  A file can make a
// group its own descendant (a child naming the group's identifier): such a
// child, and one nested deeper than any real scene, is dropped as erroneous.
std::vector<const osg::Node*> g_path;
// Limits the recursion of convertSceneNode. The count is of groups on the path, so the children of
// the 256th nested group are dropped, whatever they are.
constexpr std::size_t kMaxSceneDepth = 256;
// Chosen anew at the start of each import from an environment variable.
MatrixToTransf g_toTransf = decomposingMatrixToTransf;
bool g_convertGeodes = false;
// Goes up with every point and is not reset between imports, so that the point names of one
// session differ.
int g_pointCounter = 1;

// Ties a name from the parameter file to a message number of the modeller's insanity module. The
// number is not the identifier that a check reports; message_code converts it first.
struct Insanity {
  const char* name;
  int message;
};
const Insanity kInsanities[] = {{"FACE_NO_BACKPTR", 84},
                                {"SVTX_NOT_ON_CRV", 160},
                                {"EVTX_NOT_ON_CRV", 77},
                                {"DUP_VTX", 60},
                                {"SPAR_ERR", 142},
                                {"EDGE_BOX_TOO_SMALL", 61},
                                {"BAD_FACE_LOOP", 6},
                                {"BS3S_U_NOT_OPEN", 19},
                                {"BS3S_V_NOT_OPEN", 22},
                                {"INCONS_DIR", 90},
                                {"COED_POS_OFF_FACE", 38},
                                {"PCUR_DIFF_LOC", 116},
                                {"START_VTX_NOT_ON_SURF", 147},
                                {"BS3C_OPEN_NOT_MRKD_OPEN", 16}};

bool EnvSet(const char* name) { return std::getenv(name) != nullptr; }

// The casts matter: isspace is undefined for negative values, which a plain char can hold for
// letters outside ASCII. Text of blanks alone becomes empty.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

// Transforms the entity; a face left on a surface other than a spline is
// made a spline face again (null when that fails).
void applyTransform(ENTITY*& entity, const SPAtransf& t) {
  // The entity is passed by reference because a face can be replaced by another or deleted here,
  // so callers must use the updated pointer and test it for null. An identity or failed transform
  // leaves the pointer as it was.
  if (entity == nullptr || t.identity()) return;
  if (!api_transform_entity(entity, t).ok()) return;
  auto* face = dynamic_cast<FACE*>(entity);
  // Entities other than faces, and faces still on a spline, are finished. The rest of the import
  // relies on faces having spline surfaces.
  if (face == nullptr || is_kind<SPLINE>(face->geometry())) return;
  ENTITY* converted = nullptr;
  if (api_convert_to_spline(face, converted).ok() && converted != nullptr) {
    api_del_entity(face);
    entity = converted;
  } else {
    api_del_entity(face);
    entity = nullptr;
  }
}

void placeRep(pfRep* node, ENTITY*& entity) {
  // The left factor of a product acts first: the geometry is turned about its own origin and then
  // moved. The other order would turn the offset as well.
  const osg::Vec3d& o = node->getOrigin();
  applyTransform(entity, g_toTransf(node->getOrientation()) *
                             translate_transf(SPAvector(o.x(), o.y(), o.z())));
}

void convertGeodePoints(const SPAtransf* t, osg::Geode* node, ENTITY_LIST& entities) {
  for (unsigned i = 0; i < node->getNumDrawables(); ++i) {
    const osg::Geometry* g = node->getDrawable(i)->asGeometry();
    if (g == nullptr) continue;
    const osg::Array* a = g->getVertexArray();
    if (a == nullptr) continue;
    std::vector<SPAposition> points;
    // Vertices in float or double triples are read; an array of another type leaves the list empty
    // and gives no points.
    if (const auto* v = dynamic_cast<const osg::Vec3Array*>(a))
      for (const osg::Vec3& p : *v) points.emplace_back(p.x(), p.y(), p.z());
    else if (const auto* d = dynamic_cast<const osg::Vec3dArray*>(a))
      for (const osg::Vec3d& p : *d) points.emplace_back(p.x(), p.y(), p.z());
    for (std::size_t j = 0; j < points.size(); ++j) {
      ENTITY* point = new APOINT(points[j]);
      // Only faces are replaced by applyTransform, so the point is still valid afterwards.
      if (t != nullptr) applyTransform(point, *t);
      char name[64];
      // The widths pad with blanks, not zeros: counter 7, drawable 0 and vertex 12 give "geode 7_
      // 0_ 12".
      std::snprintf(name, sizeof name, "geode%2d_%2d_%3d", g_pointCounter++, static_cast<int>(i),
                    static_cast<int>(j));
      api_add_generic_named_attribute(point, "Name", name);
      api_add_generic_named_attribute(point, "Layer", 10L);
      entities.add(point);
    }
  }
}

// The diffuse colour of the first geometry set with a material; white
// without.
rgb_color RepColor(osg::Geode* node) {
  for (unsigned i = 0; i < node->getNumDrawables(); ++i) {
    const osg::StateSet* ss = node->getDrawable(i)->getStateSet();
    const auto* m =
        ss != nullptr
            ? dynamic_cast<const osg::Material*>(ss->getAttribute(osg::StateAttribute::MATERIAL))
            : nullptr;
    if (m != nullptr) {
      const osg::Vec4& d = m->getDiffuse(osg::Material::FRONT);
      // Material colours are plain floats that may lie outside 0 to 1, so each component is
      // limited.
      return rgb_color{Clamp01(d.r()), Clamp01(d.g()), Clamp01(d.b())};
    }
  }
  return rgb_color{1, 1, 1};
}

// Walks the graph depth first. What it makes goes into entities on the way, while the return value
// is the node's own entity, which the parent puts into its group. childNumber counts from 1 and
// only serves to name a representation without a name.
ENTITY* convertSceneNode(osg::Node* node, ENTITY_LIST& entities, bool noCheck, int childNumber) {
  if (node == nullptr) return nullptr;
  auto* transform = dynamic_cast<osg::Transform*>(node);
  // Only these two kinds open a coordinate system. Any other transform node is treated as a plain
  // group and does not move its children.
  const bool coordinateSystem = dynamic_cast<osg::MatrixTransform*>(node) != nullptr ||
                                dynamic_cast<osg::PositionAttitudeTransform*>(node) != nullptr;
  if (coordinateSystem) {
    osg::Matrixd m;
    // The call multiplies the node's matrix into m, which starts as identity, so m becomes the
    // local matrix.
    transform->computeLocalToWorldMatrix(m, nullptr);
    SPAtransf t = g_toTransf(m);
    // The local system acts first, then the enclosing ones: a shift by (1,0,0) inside one by
    // (10,0,0) is stored as (11,0,0).
    if (!g_stack.empty()) t = t * g_stack.back();
    g_stack.push_back(t);
    if (dynamic_cast<osg::MatrixTransform*>(node) != nullptr)
      ++g_sceneCounters.SCS;
    else
      ++g_sceneCounters.DCS;
  }
  osg::Group* group = node->asGroup();
  // In some OSG releases a Geode is itself a Group; the second test keeps it out of this branch,
  // so that it is handled as a leaf below.
  if (group != nullptr && node->asGeode() == nullptr) {
    const std::string name = Upper(Trim(node->getName()));
    ++g_sceneCounters.Groups;
    auto* g = new SPAGROUP();
    if (!name.empty()) api_add_generic_named_attribute(g, "Name", name.c_str());
    entities.add(g);
    g_path.push_back(node);
    // i moves on only past a child that is kept, because a removal shifts the next child into
    // place i. Child numbers therefore count kept children: if the second of three is dropped, the
    // third gets number 2.
    for (unsigned i = 0; i < group->getNumChildren();) {
      osg::Node* c = group->getChild(i);
      if (std::find(g_path.begin(), g_path.end(), c) != g_path.end() ||
          g_path.size() >= kMaxSceneDepth) {
        // Removing a child that is an ancestor also breaks the cycle of
        // references, so that the graph is freed.
        group->removeChild(i, 1);
        ++g_sceneCounters.erroneous;
        continue;
      }
      ENTITY* child = convertSceneNode(c, entities, noCheck, static_cast<int>(i) + 1);
      if (child != nullptr) api_ct_add_to_group(child, g);
      ++i;
    }
    g_path.pop_back();
    // Balances the push above. Both kinds of node that push are groups and no geodes, so they
    // cannot leave by another return.
    if (coordinateSystem) g_stack.pop_back();
    return g;
  }
  ENTITY* entity = nullptr;
  if (auto* rep = dynamic_cast<pfRep*>(node)) {
    entity = convertRep(rep, noCheck);
    if (entity != nullptr) {
      std::string name = node->getName();
      if (name.empty()) {
        // A nameless third child of a parent called wing becomes WING_003. With several parents
        // the first one gives the name.
        const std::string parent = node->getNumParents() > 0 ? node->getParent(0)->getName() : "";
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%03d", childNumber);
        name = parent + suffix;
      }
      name = Upper(name);
      api_add_generic_named_attribute(entity, "Name", name.c_str());
      new ATTRIB_RGB(entity, RepColor(rep));
      // The representation's own placement comes first, then all enclosing systems in one step.
      // Either can leave the entity null, hence the test after each.
      placeRep(rep, entity);
      if (entity != nullptr && !g_stack.empty()) applyTransform(entity, g_stack.back());
      if (entity != nullptr) {
        // The surface and the coedges of a face are listed on their own as well, ahead of the face
        // itself.
        if (auto* face = dynamic_cast<FACE*>(entity)) {
          entities.add(face->geometry());
          ENTITY_LIST coedges;
          api_get_coedges(face, coedges);
          for (ENTITY* c = coedges.first(); c != nullptr; c = coedges.next()) entities.add(c);
        }
        entities.add(entity);
      }
    }
    // A representation is also a geode. Without point conversion it is finished here, even if it
    // gave no entity; with it, control goes on so that its polygon vertices become points too.
    if (!g_convertGeodes) return entity;
  }
  if (osg::Geode* geode = node->asGeode()) {
    ++g_sceneCounters.Geode;
    if (g_convertGeodes) {
      convertGeodePoints(g_stack.empty() ? nullptr : &g_stack.back(), geode, entities);
      return entity;
    }
  }
  // Reached by nodes that are neither groups nor representations. A plain geode whose points are
  // not wanted arrives here too and counts under both Geode and unknown.
  ++g_sceneCounters.unknown;
  return nullptr;
}

void WriteReport(const char* reportPath, const char* path, long objects) {
  // A null or empty path means that no report is wanted. A report that cannot be opened is
  // skipped, and the import's result does not change.
  if (reportPath == nullptr || *reportPath == '\0') return;
  std::string temporary;
  FILE* fp = import_insert::OpenBeside(reportPath, temporary);
  if (fp == nullptr) return;
  const SceneCounters& c = g_sceneCounters;
  const char* line = "-----------------------\n";
  std::fprintf(fp, "The file '%s' contains\n\n%s", path, line);
  std::fprintf(fp, "%d PieceWisePolyCurve2d\n%d Line2d\n%d Circle2d\n%d NurbCurve2d\n%s",
               c.PieceWisePolyCurve2d, c.Line2d, c.Circle2d, c.NurbCurve2d, line);
  std::fprintf(
      fp, "%d Line3d\n%d OrientedLine3d\n%d Circle3d\n%d PieceWisePolyCurve3d\n%d NurbCurve3d\n%s",
      c.Line3d, c.OrientedLine3d, c.Circle3d, c.PieceWisePolyCurve3d, c.NurbCurve3d, line);
  std::fprintf(fp, "%d PieceWisePolySurface\n%d PlaneSurface\n%d NurbSurface\n%d ParaSurface\n%s",
               c.PieceWisePolySurface, c.PlaneSurface, c.NurbSurface, c.ParaSurface, line);
  std::fprintf(fp, "%d Groups\n%d Geode\n%d SCS\n%d DCS\n%s", c.Groups, c.Geode, c.SCS, c.DCS,
               line);
  std::fprintf(fp, "%d unknown Knots\n%d erroneous Knots\n%s\n", c.unknown, c.erroneous, line);
  std::fprintf(fp, "Totally, %ld objects (help geometry included) were created in Korvel.\n",
               objects);
  import_insert::CloseInto(fp, temporary, reportPath);
}

}  // namespace

SPAtransf decomposingMatrixToTransf(const osg::Matrixd& m) {
  // Rebuilds the matrix from parts in the order scale, homogeneous scale, rotation, translation,
  // adding each only if the matrix type reports it. A type of 0 or of projection alone gives the
  // identity.
  const int type = pfGetMatType(m);
  if (type == 0 || type == PFMAT_PROJ) return SPAtransf();
  SPAtransf t;
  if ((type & (PFMAT_SCALE | PFMAT_NONORTHO)) != 0 ||
      ((type & PFMAT_MIRROR) != 0 && (type & PFMAT_ROT) == 0)) {
    osg::Vec3d trans, scale;
    osg::Quat rot, so;
    m.decompose(trans, rot, scale, so);
    t = t * scale_transf(scale.x(), scale.y(), scale.z());
  }
  if ((type & PFMAT_HOM_SCALE) != 0) t = t * scale_transf(m(3, 3));
  if ((type & (PFMAT_ROT | PFMAT_MIRROR)) != 0) {
    osg::Vec3d trans, scale;
    osg::Quat rot, so;
    m.decompose(trans, rot, scale, so);
    double angle = 0;
    osg::Vec3d axis;
    rot.getRotate(angle, axis);
    // A zero angle or an axis without length defines no rotation, and the factor is left out.
    if (std::fabs(angle) > 0.0 && axis.length() > 0.0)
      t = t * rotate_transf(angle, SPAvector(axis.x(), axis.y(), axis.z()));
  }
  if ((type & PFMAT_TRANS) != 0) {
    const osg::Vec3d p = m.getTrans();
    t = t * translate_transf(SPAvector(p.x(), p.y(), p.z()));
  }
  return t;
}

SPAtransf directMatrixToTransf(const osg::Matrixd& m) {
  // Scene matrices act on row vectors: the modeller's matrix (acting on
  // columns) has the scene matrix's rows as its columns.
  const SPAmatrix affine(SPAvector(m(0, 0), m(0, 1), m(0, 2)), SPAvector(m(1, 0), m(1, 1), m(1, 2)),
                         SPAvector(m(2, 0), m(2, 1), m(2, 2)));
  // The translation is the fourth row and m(3,3) the overall scale. The flags announce a rotation
  // without reflection or shear, so this way presupposes a matrix that has neither.
  return restore_transf(affine, SPAvector(m(3, 0), m(3, 1), m(3, 2)), m(3, 3), true, false, false);
}

void readPerformerParameterFile() {
  char path[286];
  std::snprintf(path, sizeof path, "%s", "%KORVEL_RT%/cadsystems/performer/ParameterFile.txt");
  // The path is expanded in place, so the buffer has to hold the result and not just the text
  // above.
  if (FlnEvaluatePath(path, sizeof path) < 0) return;
  struct stat st;
  // Without a regular file the settings stay as they were, the list of ignored names included.
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
  std::ifstream in(path);
  if (!in) return;
  std::string word, eq;
  // The file holds two entries in fixed order, such as "check_level = 30" and then
  // "insanities_to_ignore =" with the names. Words are split at white space, so the equals sign
  // needs blanks around it.
  if (in >> word >> eq && word == "check_level" && eq == "=") {
    int level = 0;
    if (in >> level)
      g_sceneCheckLevel = level;
    else
      in.clear();
  }
  g_sceneIgnored.clear();
  if (!(in >> word >> eq) || word != "insanities_to_ignore" || eq != "=") return;
  // Names are read as whole words of any length; one that is not in the
  // table simply matches nothing.
  while (in >> word) g_sceneIgnored.push_back(word);
}

// identifier is the code reported by a check, so the table's message number is converted before
// the two are compared.
bool isIgnoredInsanity(int identifier) {
  for (const std::string& name : g_sceneIgnored)
    for (const Insanity& i : kInsanities)
      if (name == i.name && spaacis_insanity_errmod.message_code(i.message) == identifier)
        return true;
  return false;
}

void dropInsaneEntity(ENTITY*& entity) {
  if (entity == nullptr) return;
  insanity_list list;
  // A check that fails to run counts like one without findings, and the entity is kept.
  if (!api_check_entity(entity, list).ok() || list.count() == 0) return;
  const int noBackptr = spaacis_insanity_errmod.message_code(FACE_NO_BACKPTR_MSG);
  // With exactly one finding of error grade and the missing back pointer first in the list, the
  // entity is kept, even if findings of other grades follow.
  if (list.count(INSANITY) == 1 && list.data().front().get_insanity_id() == noBackptr) return;
  // Otherwise one finding of any grade is enough to delete the entity, unless it is the missing
  // back pointer or named in the ignore list. The caller's pointer is set to null.
  for (const insanity_data& d : list.data()) {
    const int id = d.get_insanity_id();
    if (id != noBackptr && !isIgnoredInsanity(id)) {
      api_del_entity(entity);
      entity = nullptr;
      ++g_sceneCounters.erroneous;
      return;
    }
  }
}

int KGS_ImportPerformerFile(const char* path, const char* reportPath, bool noCheck,
                            tGeoIDList* geoIds, tIDList* groupIds) {
  import_insert::Clear(geoIds, groupIds);
  // The order is fixed by the library: initialise, load the converter for the file type, then
  // configure, and only then read a file. The two state tests let a later import in the same
  // process skip what is already done.
  if (!pfIsInited() && pfInit() != 1) return 1;
  if (pfdInitConverter(path) != 1) return 2;
  if (!pfIsConfiged() && pfConfig() != 1) return 3;
  g_toTransf = EnvSet("KORVEL_IMPORT_CSB_DIRECT_TRANSFORMATION") ? directMatrixToTransf
                                                                 : decomposingMatrixToTransf;
  g_convertGeodes = EnvSet("KORVEL_IMPORT_CSB_CONVERT_GEODE");
  readPerformerParameterFile();
  // The check level of the file holds for this import only: it is given
  // back on every return.
  const int oldLevel = get_int_option("check_level");
  api_set_int_option("check_level", g_sceneCheckLevel);
  struct Restore {
    int level;
    ~Restore() { api_set_int_option("check_level", level); }
  } restore{oldLevel};
  pfScene root = pfdLoadFile(path);
  if (!root) return 4;
  // The conversion functions share these, so each file starts with zero counts and empty stacks.
  g_sceneCounters = SceneCounters();
  g_stack.clear();
  g_path.clear();
  ENTITY_LIST entities;
  api_initialize_warp();
  convertSceneNode(root.get(), entities, noCheck, 0);
  api_terminate_warp();
  g_stack.clear();
  // The entities carry all that is needed from here on, so the graph is released before the store
  // is touched.
  root.reset();
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list objects, groups;
  if (import_insert::Insert(gm, entities, objects, groups) != 0) {
    // Matches the Exemplar call above; the successful way has its own further down.
    gm->Lose();
    return -1;
  }
  tGeoIDList geo{0, nullptr, nullptr, nullptr};
  tIDList ids{0, nullptr};
  convert_list(groups, groupIds != nullptr ? groupIds : &ids);
  convert_geo_list(objects, geoIds != nullptr ? geoIds : &geo);
  gm->Lose();
  const long count = geoIds != nullptr ? geoIds->count : geo.count;
  if (geoIds == nullptr) {
    MemFreeF2(&geo.types, "performerimport.cxx", __LINE__);
    MemFreeF2(&geo.localIDs, "performerimport.cxx", __LINE__);
    MemFreeF2(&geo.globalIDs, "performerimport.cxx", __LINE__);
  }
  if (groupIds == nullptr) MemFreeF2(&ids.ids, "performerimport.cxx", __LINE__);
  // The count covers stored objects, not groups. The report comes last, so trouble with it cannot
  // undo the import.
  WriteReport(reportPath, path, count);
  return 0;
}
