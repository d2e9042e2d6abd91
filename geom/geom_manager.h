// The geometry store: the one home of all CAD geometry objects.
//
// The manager owns the records of every object and indexes them by
// identifier, name, individual name, kind and layer; it creates and deletes
// objects, keeps groups and layers, and starts and stops the modeller.  It is
// a reference-counted singleton: every user takes it with `Exemplar` and
// gives it back with `Lose`.  A second, independent store (`ExemplarForMerge`)
// serves merging files.  All indexes are ordered by key; nothing is ordered by
// memory address.
//
// Operations on one object come with a record (`ID*`), a handle (`ID_ptr`) or
// an identifier; the identifier form looks the record up and answers as for
// no record when it is unknown (null, empty string, 0, -4711 for a layer).
#ifndef KORVEL_GEOM_GEOM_MANAGER_H
#define KORVEL_GEOM_GEOM_MANAGER_H

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geom/id.h"
#include "geom/layers.h"

class TRIANGLEMESH;
struct tBadEntityDescription;

// The names a load gave its objects (key) and the names they had in the
// file (value; empty when they had none).
typedef std::map<std::string, std::string> ID_rename_map;

typedef std::list<ID_ptr> ID_ptr_list;

class GEOMETRY_MANAGER {
 public:
  // ---------------------------------------------------------- life cycle
  static GEOMETRY_MANAGER* Exemplar(const char* journal);
  static GEOMETRY_MANAGER* ExemplarForMerge();
  static void Shutdown();
  // 1 while the main store is set up.
  static int isInitialized();
  void Lose();
  // An empty store on a freshly started modeller.
  void Reset(const char* journal);
  // Reference counts of the two stores (0 when absent).
  static int MainCount();
  // The main store without taking it (null when absent).
  static GEOMETRY_MANAGER* MainStore();
  static int MergeCount();
  // The merge store without taking it (null when absent).
  static GEOMETRY_MANAGER* MergeStore();

  // ---------------------------------------------------------- lookups
  ID* Id(unsigned long identifier) const;
  ID* Id(const std::string& name) const;
  ID* Id(const ENTITY* entity) const;
  ENTITY* GetEntity(const ID* record) const;
  ENTITY* GetEntity(unsigned long identifier) const;
  std::string Name(const ID* record) const;
  std::string Name(const ID_ptr& p) const { return Name(p.get()); }
  std::string Name(unsigned long identifier) const;
  int Type(const ID* record) const;
  int Type(const ID_ptr& p) const { return Type(p.get()); }
  int Type(unsigned long identifier) const;
  int Type(const std::string& name) const;

  // ---------------------------------------------------------- names
  // True when the name is taken (individual names are not consulted).
  bool NameNotValid(const std::string& name) const;
  bool SetName(ID* record, const std::string& name);
  bool SetName(unsigned long identifier, const std::string& name);
  void NamesToUpper(bool on) { namesToUpper_ = on; }
  bool NamesToUpper() const { return namesToUpper_; }

  // ---------------------------------------------------------- creation
  ID* CreateObject(KORVELTypes type, const std::string& name, int layer);
  ID* CreateObject(ENTITY* source, KORVELTypes type, const std::string& name, int layer);
  // Adopts the entity itself (loading, temporary archives); a layer of 0 or
  // above is raised by the load layer offset.
  ID* CreateObject(ENTITY* entity, KORVELTypes type, bool generate_name);

  // ---------------------------------------------------------- deletion
  void DeleteObject(ID* record);
  void DeleteObject(unsigned long identifier);
  void DeleteObject(const ID_ptr& p) { DeleteObject(p.get()); }
  void DeleteListedObjects(ID_ptr_list list);
  void DeleteType(int type);
  // Every kind from 16 down to 0, then the groups.
  void DeleteAll();

  // ---------------------------------------------------------- surface-bound objects
  // Faces on the surface, and the free curves on it (owned by the surface),
  // in registration order; empty for an unknown identifier.
  ID_ptr_list GetAllFacesOfSurface(unsigned long surface) const;
  ID_ptr_list GetAllConsOfSurface(unsigned long surface) const;
  // The surface (kind 12) a face or curve on surface lies on: a face's
  // geometry, a boundary curve's face's geometry, a free curve's owner.
  ID* GetUnderlyingSurfaceOfConsOrFace(const ID* record) const;
  ID* GetUnderlyingSurfaceOfConsOrFace(unsigned long identifier) const;
  void SetUnderlyingSurfaceOfConsOrFace(unsigned long object, unsigned long surface);
  // Re-attach curves (faces with their boundaries) to the surface, taking
  // each off the list once done: 0 when all were done, 1 at the first
  // edge that could not be rebuilt (it and the rest stay in the list).
  // Modeller errors are raised.
  int ReCalcAllEdges(ID_ptr_list& curves, SPLINE* surface);
  int ReCalcAllFaces(ID_ptr_list& faces, SPLINE* surface);
  // The free curves (the faces) of the record's surface onto the new one;
  // 0 for a record whose entity is not a B-spline surface.
  int ReCalcAllEdges(ID* surface_record, SPLINE* surface);
  int ReCalcAllFaces(ID* surface_record, SPLINE* surface);
  // The same onto the record's own entity (after it changed in place).
  int ReCalcAllEdges(ID* surface_record);
  int ReCalcAllEdges(unsigned long surface);
  int ReCalcAllFaces(ID* surface_record);
  // The part of a boundary curve that bounds its face; taken from its
  // parameter range on first use and kept as an attribute.
  double FindLowerBoundary(COEDGE* coedge);
  double FindUpperBoundary(COEDGE* coedge);
  // B-spline curves (kind 11): the foot of the perpendicular and its
  // parameter.  Otherwise false with zeros.
  bool ClosestPoint(const ID* record, double x, double y, double z, double& fx, double& fy,
                    double& fz, double& t) const;
  bool ClosestPoint(unsigned long identifier, double x, double y, double z, double& fx, double& fy,
                    double& fz, double& t) const;
  // B-spline surfaces (kind 12): the foot, the normal there and (u, v).
  bool ClosestPoint(const ID* record, double x, double y, double z, double& fx, double& fy,
                    double& fz, double& nx, double& ny, double& nz, double& u, double& v) const;
  bool ClosestPoint(unsigned long identifier, double x, double y, double z, double& fx, double& fy,
                    double& fz, double& nx, double& ny, double& nz, double& u, double& v) const;
  // Diagnostic print of the object's entity check to standard output (with
  // the debug flag also the entity's description); a level above 0 sets
  // the modeller's check level first.  The identifier form always prints
  // the description.
  void CheckEntity(const ID* record, int level, bool debug) const;
  void CheckEntity(unsigned long identifier, int level, bool debug) const;
  // Releases a face's boundary: its curves become free curves on its surface.
  void CleanFace(unsigned long face);
  // Releases a polygon's coedges.
  void CleanPolygon(unsigned long polygon);
  // Frees the edge of a curve on surface; vertices shared with another
  // curve's edge stay with it.  An edge another curve on surface still uses
  // (a seam's) stays with that curve and is freed when its last user goes.
  void DeleteCurveEdge(COEDGE* coedge) const;
  // Another curve on surface of this store on `edge`; null when none is.
  COEDGE* OtherCurveOnEdge(const EDGE* edge, const COEDGE* coedge) const;
  // The edge of another curve on surface of this store (not `coedge`'s, not
  // `except`) that still ends at `v`; null when none does.
  EDGE* OtherCurveEdgeAt(const VERTEX* v, const COEDGE* coedge, const EDGE* except) const;

  // ---------------------------------------------------------- listing
  ID_ptr_list ListObjects(int type) const;
  ID_ptr_list ListAll() const;
  ID_ptr_list ListObjectsOfTypeOfLayer(int type, int layer) const;
  long SizeOfType(int type) const;
  long SizeOfTypeOfLayer(int type, int layer) const;
  ID* GetFirstIDofType(int type) const;
  ID* GetNextIDofType(const ID* record) const;
  void GetAllEntities(ENTITY_LIST& list) const;
  void GetEntitiesOfIds(const ID_ptr_list& ids, ENTITY_LIST& list) const;

  // ---------------------------------------------------------- diagnostics
  void PrintID(const ID* record) const;
  void PrintID(unsigned long identifier) const;
  void PrintType(int type) const;
  void PrintAll() const;

  // ---------------------------------------------------------- display attributes
  // Render quality and iso-lines apply to surfaces (kinds 10, 12, 14), the
  // highlight size to planes, surfaces, faces and meshes (7 to 15 without
  // the curves 9, 11 and 13).  Elsewhere the getters give the process-wide
  // default with `is_default` set, and the setters do nothing.
  bool GetShowFlag(const ID* record) const;
  bool GetShowFlag(const ID_ptr& p) const { return GetShowFlag(p.get()); }
  bool GetShowFlag(unsigned long identifier) const;
  void SetShowFlag(ID* record, bool show);
  void SetShowFlag(const ID_ptr& p, bool show) { SetShowFlag(p.get(), show); }
  void SetShowFlag(unsigned long identifier, bool show);
  void GetRenderQuality(const ID* record, int& quality, bool& is_default) const;
  void GetRenderQuality(const ID_ptr& p, int& quality, bool& is_default) const {
    GetRenderQuality(p.get(), quality, is_default);
  }
  void GetRenderQuality(unsigned long identifier, int& quality, bool& is_default) const;
  void SetRenderQuality(ID* record, int quality);
  void SetRenderQuality(const ID_ptr& p, int quality) { SetRenderQuality(p.get(), quality); }
  void SetRenderQuality(unsigned long identifier, int quality);
  void SetRenderQuality(ID* record);
  void SetRenderQuality(const ID_ptr& p) { SetRenderQuality(p.get()); }
  void SetRenderQuality(unsigned long identifier);
  void GetNumIsoLines(const ID* record, int& u, int& v, bool& is_default) const;
  void GetNumIsoLines(const ID_ptr& p, int& u, int& v, bool& is_default) const {
    GetNumIsoLines(p.get(), u, v, is_default);
  }
  void GetNumIsoLines(unsigned long identifier, int& u, int& v, bool& is_default) const;
  void SetNumIsoLines(ID* record, int u, int v);
  void SetNumIsoLines(const ID_ptr& p, int u, int v) { SetNumIsoLines(p.get(), u, v); }
  void SetNumIsoLines(unsigned long identifier, int u, int v);
  void SetNumIsoLines(ID* record);
  void SetNumIsoLines(const ID_ptr& p) { SetNumIsoLines(p.get()); }
  void SetNumIsoLines(unsigned long identifier);
  void GetHighLightSize(const ID* record, float& size, bool& is_default) const;
  void GetHighLightSize(const ID_ptr& p, float& size, bool& is_default) const {
    GetHighLightSize(p.get(), size, is_default);
  }
  void GetHighLightSize(unsigned long identifier, float& size, bool& is_default) const;
  void SetHighLightSize(ID* record, float size);
  void SetHighLightSize(const ID_ptr& p, float size) { SetHighLightSize(p.get(), size); }
  void SetHighLightSize(unsigned long identifier, float size);
  void SetHighLightSize(ID* record);
  void SetHighLightSize(const ID_ptr& p) { SetHighLightSize(p.get()); }
  void SetHighLightSize(unsigned long identifier);
  // `has`: the entity carries the value's attribute(s); `applies`: the
  // value means something for the object's kind.
  void HasRenderQuality(const ID* record, bool& has, bool& applies) const;
  void HasRenderQuality(unsigned long identifier, bool& has, bool& applies) const;
  void HasNumIsoLines(const ID* record, bool& has, bool& applies) const;
  void HasNumIsoLines(unsigned long identifier, bool& has, bool& applies) const;
  void HasHighLightSize(const ID* record, bool& has, bool& applies) const;
  void HasHighLightSize(unsigned long identifier, bool& has, bool& applies) const;
  static void GetDefaultRenderQuality(int& quality);
  static void SetDefaultRenderQuality(int quality);
  static void GetDefaultNumIsoLines(int& u, int& v);
  static void SetDefaultNumIsoLines(int u, int v);
  static void GetDefaultHighLightSize(float& size);
  static void SetDefaultHighLightSize(float size);
  void SetKorvelMaterial(unsigned long identifier, const tKorvelMaterial& material);
  // 0 with the material; -1 for an unknown identifier (output untouched).
  int GetKorvelMaterial(unsigned long identifier, tKorvelMaterial& material) const;

  // ---------------------------------------------------------- labels and individual names
  // Unknown identifiers give empty strings, 0, 0, 0 and 0 and change nothing.
  std::string GetLabelText(unsigned long identifier) const;
  std::string GetLabelFontFamily(unsigned long identifier) const;
  SPAposition GetLabelPosition(unsigned long identifier) const;
  int GetLabelVisibility(unsigned long identifier) const;
  std::uint32_t GetLabelFontSize(unsigned long identifier) const;
  bool GetLabelColor(unsigned long identifier, double& r, double& g, double& b) const;
  void SetLabelText(unsigned long identifier, const std::string& text);
  void SetLabelFontFamily(unsigned long identifier, const std::string& family);
  void SetLabelPosition(unsigned long identifier, const SPAposition& position);
  void SetLabelVisibility(unsigned long identifier, int visible);
  void SetLabelFontSize(unsigned long identifier, std::uint32_t size);
  void SetLabelColor(unsigned long identifier, double r, double g, double b);
  void RemoveLabel(unsigned long identifier);
  // True when the object has a non-empty individual name (filled in).
  bool GetIndividualName(unsigned long identifier, std::string& name) const;
  // Individual names are unique in the store: a name in use (also by the
  // object itself) is refused with false; an empty name removes the
  // object's individual name.  False for an unknown identifier and for an
  // object without entity (it cannot carry the name).
  bool SetIndividualName(unsigned long identifier, const std::string& name);
  // True when a name was removed.
  bool RemoveIndividualName(unsigned long identifier);

  // ---------------------------------------------------------- transforms
  // Angles in radians.  Nothing happens for no record.  The object keeps its
  // identifier, name, layer, label, individual name and material; modeller
  // failures leave its geometry (they are raised for polygons).
  void TranslateEntity(ID* record, double dx, double dy, double dz);
  void TranslateEntity(unsigned long identifier, double dx, double dy, double dz);
  // About the axis through the origin.
  void RotateEntity(ID* record, double angle, double ax, double ay, double az);
  void RotateEntity(unsigned long identifier, double angle, double ax, double ay, double az);
  // In the plane through p with normal n.
  void ReflectEntity(ID* record, double px, double py, double pz, double nx, double ny, double nz);
  void ReflectEntity(unsigned long identifier, double px, double py, double pz, double nx,
                     double ny, double nz);
  // The matrix in rows (nine values), then the translation.
  void TransformEntity(ID* record, const double m[9], const double t[3]);
  void TransformEntity(unsigned long identifier, const double m[9], const double t[3]);
  // About the centre.  Unequal factors rebuild B-spline curves and surfaces
  // from their scaled control points (faces and curves on a surface follow
  // it) and move mesh vertices directly.
  void ScaleEntity(ID* record, double cx, double cy, double cz, double sx, double sy, double sz);
  void ScaleEntity(unsigned long identifier, double cx, double cy, double cz, double sx, double sy,
                   double sz);

  // ---------------------------------------------------------- groups
  // Adds the member to the group.  A group record that is not a group, a
  // member that is the group itself or a group above it, and a member
  // without entity are refused (nothing happens); a member of another group
  // leaves that group first.
  void AddToGroup(ID* group, ID* member);
  void AddToGroup(ID* group, unsigned long member);
  void AddToGroup(unsigned long group, ID* member);
  void AddToGroup(unsigned long group, unsigned long member);
  void AddToGroup(ID* group, ENTITY* member);
  void AddToGroup(unsigned long group, ENTITY* member);
  void RemoveFromGroup(ID* group, ID* member);
  void RemoveFromGroup(ID* group, unsigned long member);
  void RemoveFromGroup(unsigned long group, ID* member);
  void RemoveFromGroup(unsigned long group, unsigned long member);
  void RemoveFromGroup(ID* group, ENTITY* member);
  void RemoveFromGroup(unsigned long group, ENTITY* member);
  SPAGROUP* GetGroup(const ID* record) const;
  SPAGROUP* GetGroup(const ENTITY* entity) const;
  SPAGROUP* GetGroup(unsigned long identifier) const;
  long SizeOfGroup(const ID* group) const;
  long SizeOfGroup(unsigned long group) const;
  ID* GetGroupID(const ID* record) const;
  // 1 when the object is in no group; else 0 with `group` set.
  int GetGroupID(const ID_ptr& object, ID_ptr& group) const;
  ID* GetRootID(const ID* record) const;
  bool MemberOfGroup(const ENTITY* entity, const SPAGROUP* group) const;
  ID_ptr_list ListObjectsOfGroup(unsigned long group) const;
  void ListObjectsOfGroupRecursively(unsigned long group, ID_ptr_list& out) const;
  void CountGroupMembersPerType(unsigned long group, bool recursive, long* objects,
                                long* groups) const;
  void PrintGroupToFile(const ID* group, const char* path) const;
  void PrintGroupToFile(unsigned long group, const char* path) const;

  // ---------------------------------------------------------- layers
  int GetLayer(const ID* record) const;
  int GetLayer(const ID_ptr& p) const { return GetLayer(p.get()); }
  int GetLayer(unsigned long identifier) const;
  void SetLayer(ID* record, int layer);
  void SetLayer(const ID_ptr& p, int layer) { SetLayer(p.get(), layer); }
  void SetLayer(unsigned long identifier, int layer);
  int GetFirstLayer() const;
  int GetLastLayer() const;
  int GetFirstNewLayer() const;
  long SizeOfLayer(int layer) const;
  ID_ptr_list ListObjectsOfLayer(int layer) const;
  ID* GetFirstIDofLayer(int layer) const;
  ID* GetNextIDofLayer(const ID* record) const;
  void GetEntitiesOfLayer(int layer, ENTITY_LIST& list) const;
  // Loading: objects of layer `from` move to `to`; `had` tells whether
  // `from` had objects.
  void MoveObjectLayers(int from, int to, bool& had);
  bool MoveObjectLayersIfExist(int from, int to, int limit, bool& had);
  // Merges the layers of a loaded file (lying at `first_new` and above) into
  // the existing ones.
  void MixLayers(int first_new);
  // Process-wide load state: the first-new-layer cache (emptied when a load
  // starts) and the layer offset added to adopted layers.
  static void ClearFirstNewLayerCache();
  static void SetLoadLayerOffset(int offset);
  static int LoadLayerOffset();

  // ---------------------------------------------------------- layer names
  int GetFirstNamedLayer() const;
  int GetLastNamedLayer() const;
  void AllLayerExist(bool flag);
  void LayerExist(int layer, bool exists);
  void DeleteExistingLayers();
  int GetLayerNumber(const std::string& name);
  std::string GetLayerName(int layer);
  tLayerNameConflicts GetLayerNameConflicts();
  int SetLayerName(int layer, const std::string& name);
  int ClearLayerNames();
  std::string GetDefaultLayerName(int layer) const;
  std::string GenerateNewLayerName(const std::string& name);
  void PrintLayerNames() const;
  // The given entity (restored from a file; it stays with the list it was
  // restored into) becomes the store's, with the existing layers of the old
  // one; an old entity the store made itself is freed.
  void SetLayerNameEntity(NAMEDLAYERS* entity);
  static NAMEDLAYERS* LayerNameEntity();
  // Called by a named-layers entity that goes away.
  static void ForgetLayerNameEntity(const NAMEDLAYERS* entity);

  // ---------------------------------------------------------- SAT files
  // Results: 0 success, 1 the file cannot be opened for writing, 2 the
  // write or the close failed.  The file is written beside the target and
  // renamed into place only when complete, so a failed save keeps the
  // previous file.  Versions -1, -1 write the modeller's current version;
  // any other pair is set for this save only.
  long SaveSAT(const char* path, int major, int minor);
  // Partial saves: a chosen group goes with everything in it; a chosen
  // member of an unchosen group is written as a free object.  The store is
  // left as it was.
  long SaveObjectsToSAT(const char* path, const ID_ptr_list& objects, int major, int minor);
  long SaveLayerToSAT(int layer, const char* path, int major, int minor);
  long SaveGivenLayersToSAT(const int* layers, int count, const char* path, int major, int minor);
  // The process-wide export list (valid until the next of these calls):
  // everything `SaveSAT` writes, or the listed objects' entities.
  const ENTITY_LIST& GetEntityListForExport();
  const ENTITY_LIST& GetEntityListForExport(const ID_ptr_list& objects);
  static void ClearEntityListForExport();

  // Loading: 0 success, 1 the file cannot be opened, 3 the modeller cannot
  // restore it (also a modeller failure while registering; the objects of
  // the load are deleted again; also a top-level point, curve or edge that
  // is a part of another entity of the file), 10 the file holds solid bodies, 2 the file
  // cannot be closed.  Only for 0 is the store changed and `map` set (the
  // caller owns it).  New objects and groups are appended to the lists;
  // `bad` receives the entity check's findings.
  long LoadSAT(const char* path, ID_ptr_list& objects, ID_ptr_list& groups, ID_rename_map*& map,
               std::list<tBadEntityDescription>& bad);
  // The modeller's error number for the file the last LoadSAT could not
  // restore (its answer 3), 0 when that load had no such cause.
  static int LastRestoreError();
  // Registers the entities as store objects (the rebuild flags read the
  // surfaces and faces back and write them again); null for a null list.
  ID_rename_map* InsertFromEntityList(ENTITY_LIST* list, ID_ptr_list& objects, ID_ptr_list& groups);
  ID_rename_map* InsertFromEntityList(ENTITY_LIST* list, ID_ptr_list& objects, ID_ptr_list& groups,
                                      bool rebuild_surfaces, bool rebuild_faces);
  // What a file's product identification asks of the load: correcting old
  // arcs, rebuilding surfaces, rebuilding faces.
  static void RepairsOfProduct(const std::string& product, bool& arcs, bool& surfaces, bool& faces);
  // Whether files of the product identification are store archives (this
  // store's own files and those of the known products), which LoadSAT reads.
  static bool ArchiveProduct(const std::string& product);
  void LoadSAT_help(ENTITY* entity, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  // After a successful load: frees the restored top-level entities that
  // became no object and that nothing reached from `used_roots` holds.
  void FreeUnusedRestored(const std::vector<ENTITY*>& restored, const ENTITY_LIST& used_roots);
  void Add_Element(KORVELTypes kind, ENTITY* entity, ID_rename_map& map, ID_ptr_list& objects,
                   ID_ptr_list& groups);

  // The group record whose entity is the given modeller group, in the main
  // or the merge store; null when there is none.
  static ID* FindGroupRecord(const SPAGROUP* group);
  // Takes an entity out of the group named by its membership attribute
  // (record destruction and entity replacement use it).
  // The group's record, when there is one, is returned.
  static ID_ptr LeaveOwnGroup(ENTITY* entity);
  // True when a store holds the name (record names take them into account).
  static bool NameInUse(const std::string& name);

 protected:
  GEOMETRY_MANAGER();
  ~GEOMETRY_MANAGER();

 private:
  friend struct GeometryManagerTestAccess;
  // With the flag, wraps a wire, edge, loop or face in new topology up to a
  // body and returns the body; otherwise (or for other entities) the entity.
  static ENTITY* change_type(ENTITY* entity, bool flag);
  void Start(const char* journal);
  void Stop();
  ID* findObject(const std::string& name, bool individual, bool by_name) const;
  ID_ptr findObjectPtr(const std::string& name, bool individual, bool by_name) const;
  ID_ptr HandleOf(const ID* record) const;
  void insert(const ID_ptr& p);
  void NewIndividualName(const ID_ptr& p, const std::string& base);
  static void RemoveMemberEntity(ID* group, ENTITY* member);
  void AddEntityToGroup(ID* group, ENTITY* member);
  NAMEDLAYERS* NamedLayers();
  // Objects of the kind whose surface (as the function finds it) is the
  // surface object's entity.
  ID_ptr_list ObjectsOnSurface(unsigned long surface, int kind,
                               const ENTITY* (*surface_of)(const ENTITY*)) const;
  double FindBoundary(const char* name, COEDGE* coedge, bool lower);
  void TransformEntity(ID* record, const SPAtransf& t);
  static void transform_loop(LOOP* loop, const SPAtransf& t);
  void scale_bspline_curve(ID* record, INTCURVE* curve, const SPAtransf& t);
  void scale_bspline_surface(ID* record, SPLINE* surface, const SPAtransf& t);
  static void scale_trimesh(TRIANGLEMESH* mesh, const SPAtransf& t);
  // Moves the coedge's parameter-space curve onto the surface and rebuilds
  // its edge; the result of insertEdge.
  static int MoveCoedge(COEDGE* coedge, SPLINE* surface, double start, double end,
                        VERTEX* start_vertex, VERTEX* end_vertex);
  long SaveObjectsToSAT(const char* path, const ENTITY_LIST& list, int major, int minor);
  void Add_Body(BODY* body, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  void Add_FaceList(FACE* face, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  void Add_Loop(LOOP* loop, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  void Add_Coedge(COEDGE* coedge, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  void Add_Wire(WIRE* wire, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  void Add_Surface(SURFACE* surface, ID_rename_map& map, ID_ptr_list& objects, ID_ptr_list& groups);
  static void Add_Polygon(LOOP* loop);
  // The record whose entity this is (a name alone may belong to another).
  ID* RecordOf(const ENTITY* entity) const;
  static void FixArcBug(const ENTITY_LIST& list);
  // Whether a loaded curve on surface stays (the cons test).
  bool KeepLoadedCons(const ID_ptr& cons, const ENTITY_LIST& list);
  long SavePartial(const char* path, ENTITY_LIST& input, int major, int minor);
  // Pairs noted by a partial save: (group, object) to re-add, (group,
  // placeholder) to take out again.
  struct GroupRestore {
    std::vector<std::pair<ID_ptr, ENTITY*>> readd;
    std::vector<std::pair<ID_ptr, ENTITY*>> placeholders;
    // The member order of each group touched, restored at the end.
    std::vector<std::pair<ID_ptr, std::vector<ENTITY*>>> order;
    // The groups already noted in `order` (membership only, never walked).
    std::set<const ID*> ordered;
  };
  void GetGroupsOfEntityList(const ENTITY_LIST& input, ENTITY_LIST& output) const;
  void GetSingleObjectsOfEntityList(const ENTITY_LIST& input, ENTITY_LIST& output,
                                    GroupRestore& restore);
  void RestoreGroups(GroupRestore& restore);
  void AppendMembers(const ID* group, ID_ptr_list& out, bool recursive, int depth) const;
  void CountMembers(const ID* group, bool recursive, long* objects, long* groups, int depth) const;

  typedef std::multimap<int, ID_ptr> KindIndex;

  bool memoryStatistics_ = false;
  std::map<std::string, ID_ptr> nameIndex_;
  std::map<std::string, ID_ptr> individualIndex_;
  std::map<std::uint32_t, ID_ptr> idIndex_;
  KindIndex kindIndex_;
  // Where each object sits in the kind index (for erasure and walks).
  std::map<std::uint32_t, KindIndex::iterator> kindPos_;
  std::map<int, std::set<ID_ptr>> layerIndex_;
  bool namesToUpper_ = true;
  bool started_ = false;
};

#endif  // KORVEL_GEOM_GEOM_MANAGER_H
