// Attaching store geometry to the active manikin.
#include "app/geometry/attachobj.h"

#include <new>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/toolkit/kvgeonameselect.h"
#include "base/msgfile.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Attaches one named object of the geometry store to the active manikin and makes it visible
// there. Init checks that a manikin is active, prepares the name entry and opens the window;
// Compute turns the entered name into store identifiers, reads the object and passes it to Attach,
// which picks the kernel call for its type. Afterwards Compute switches on the display of attached
// objects, colours the new material slot and refreshes the workspaces. No state is kept between
// the calls: the manikin, the window and the entry are looked up each time.
constexpr const char* kWindow = "W_KV_AttachObject";
constexpr int kEnvironmentFilter = 2043648;
constexpr int kAttached = 16;  // renderables bit of attached objects
constexpr int kSamples = 10;

DM_ID Entry() { return KV_FindObject("W_KV_AttachObject.GB_GeomObject"); }

// Returns the number it has shown, so that callers can report and leave in one statement. The
// name, if given, fills the message's string parameter.
int Show(long number, const std::string* name = nullptr) {
  if (name)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, name->c_str(),
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

void NameChecked(const char* name, void*) { KV_AttachObjectCheckName(name); }

// The entry may report 0, which means no error and shows nothing.
void EntryMessage(int number, void*) {
  if (number)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, "Attach Object",
               MSG_PAR_END);
}

// Returns null exactly when *rc is non-zero, so callers may test either one. The comparison with
// the int cast rejects an identifier that does not fit an int, instead of looking up a truncated
// one.
KDS_Manikin Record(long manikin, int* rc) {
  int graph = 0;
  *rc = manikin == static_cast<int>(manikin)
            ? KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph)
            : 1;
  if (*rc) return nullptr;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record) *rc = 1;
  return record;
}

// Counts names from index 0 up to the first missing one, so the result is also the index that the
// next slot will get: names at 0 to 4 give 5. Without a display record it is -1, which Compute
// takes as a sign to leave the colours alone.
int MaterialSlots(long manikin) {
  int rc = 0;
  KDS_Manikin record = Record(manikin, &rc);
  if (!record) return -1;
  int n = 0;
  while (KDS_Manikin_GetMaterialName(record, n)) ++n;
  return n;
}

// A triangle list as a mesh: one vertex per point (its normal, or zeros).
bool AttachTriangleList(long manikin, const kvs_geometry_object& object) {
  const tTriangleListData& t = object.data.triangleList;
  // A missing array is accepted only where its count is 0; negative counts would otherwise turn
  // into huge sizes in the casts below.
  if (t.numOfPoints < 0 || t.numOfTriangles < 0 || (t.numOfPoints && !t.listOfPoints) ||
      (t.numOfTriangles && !t.listOfTriangles))
    return false;
  // Normals are used only when there is exactly one per point, because they are read with the
  // point's index.
  const bool normals = t.listOfNormals && t.numOfNormals == t.numOfPoints;
  std::vector<tShadingPointWithNormale> vertices;
  std::vector<tGeoTriangle> triangles;
  try {
    // Both vectors get their final size here. The triangles store addresses of elements of
    // vertices, so resizing that vector later would leave them dangling.
    vertices.resize(static_cast<std::size_t>(t.numOfPoints));
    triangles.resize(static_cast<std::size_t>(t.numOfTriangles));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < t.numOfPoints; ++i) {
    const t3DPoint& p = t.listOfPoints[i];
    const t3DVector n = normals ? t.listOfNormals[i] : t3DVector{0, 0, 0};
    vertices[static_cast<std::size_t>(i)] = {p.x, p.y, p.z, n.x, n.y, n.z};
  }
  for (int k = 0; k < t.numOfTriangles; ++k)
    for (int c = 0; c < 3; ++c) {
      const t3DPoint* corner = t.listOfTriangles[k].vertices[c];
      // Corners are pointers into the point list, and the subtraction turns them into indices: a
      // corner at the fourth point gives 3. The same index then selects the converted vertex. A
      // null corner gives -1 and is refused by the range check, and with it the whole list.
      const std::ptrdiff_t index = corner ? corner - t.listOfPoints : -1;
      if (index < 0 || index >= t.numOfPoints) return false;
      triangles[static_cast<std::size_t>(k)].vertices[c] =
          &vertices[static_cast<std::size_t>(index)];
    }
  // The mesh only borrows the local vectors, so both must outlive the kernel call.
  tGeoTriangleList mesh{t.numOfTriangles, triangles.data()};
  return KVS_AttachTriangleMeshObject(manikin, object.name, &mesh) == KVSERR_OK;
}

bool AttachFace(long manikin, const kvs_geometry_object& object, unsigned long id) {
  if (GeoFacet_Init() != 0) return false;
  // Starts as null because the list is deleted below even when no triangles were obtained.
  tGeoTriangleList* list = nullptr;
  const bool ok = GeoFacet_GetTriangles(id, &list) == 0 && list &&
                  KVS_AttachTriangleMeshObject(manikin, object.name, list) == KVSERR_OK;
  GeoFacet_DeleteTriangleList(&list);
  // Reached on success and on failure alike, so each successful GeoFacet_Init is paired with one
  // GeoFacet_End.
  GeoFacet_End();
  return ok;
}

// 0, 906 (refused) or 907 (the support surface unreadable: no message).
int Attach(long manikin, kvs_geometry_object* object, unsigned long id) {
  switch (object->type) {
    case GT_CIRCLE:
      return KVS_AttachArcObject(manikin, object, kSamples) == KVSERR_OK ? 0 : 906;
    case GT_BSPLINE_CURVE:
      return KVS_AttachBSPCurveObject(manikin, object, kSamples) == KVSERR_OK ? 0 : 906;
    case GT_BSPLINE_SURFACE:
      return KVS_AttachBSPSurfaceObject(manikin, object, kSamples, kSamples) == KVSERR_OK ? 0 : 906;
    case GT_CONS: {
      const kvs_geometry_object_ref& s = object->data.cons.actualSurface;
      // Zero-initialised, since it is destroyed below even if KGS_GetData was never called for it.
      kvs_geometry_object surface{};
      // Stays 907 when the surface reference is negative or cannot be read; only a kernel call
      // that was really made can change it to 0 or 906.
      int rc = 907;
      if (s.objLocalID >= 0 &&
          KGS_GetData(s.typeOfObj, static_cast<unsigned long>(s.objLocalID), &surface) == 0)
        rc = KVS_AttachConsObject(manikin, object, &surface, kSamples) == KVSERR_OK ? 0 : 906;
      DestroyGeoObjCont(&surface);
      return rc;
    }
    case GT_FACE:
      // The face is the one kind that needs the global identifier; the others work from the
      // object's data.
      return AttachFace(manikin, *object, id) ? 0 : 906;
    case GT_TRIANGLE_LIST:
      return AttachTriangleList(manikin, *object) ? 0 : 906;
    default:
      return KVS_AttachStandardObject(manikin, object) == KVSERR_OK ? 0 : 906;
  }
}

}  // namespace

extern "C" {

int KV_AttachObjectCheckName(const char* name) { return name && *name ? 0 : 43; }

int KV_AttachObjectInit() {
  DM_ID window = KV_FindObject(kWindow);
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    if (window) BdmSetBoolean(window, DMA_visible, 0, 0);
    return 10;
  }
  if (const int rc = KV_GeometryNameSelectInit(Entry(), NameChecked, EntryMessage, nullptr,
                                               kEnvironmentFilter))
    return Show(rc);
  // Clears the name left from an earlier use before the window appears.
  KV_GeometryNameSelectClearGeoName(Entry());
  if (window) DM_OpenWindow(window);
  return 0;
}

int KV_AttachObjectCompute() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return Show(10);
  const char* entered = nullptr;
  if (const int rc = KV_GeometryNameSelectGetGeoName(Entry(), &entered)) return Show(rc);
  const std::string name = entered ? entered : "";
  if (name.empty()) return Show(133);
  unsigned long local = 0, global = 0;
  // The flag starts as missing, so a lookup that succeeds without clearing it still counts as not
  // found.
  long type = 0, missing = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &missing) != 0 || missing)
    return Show(132, &name);
  kvs_geometry_object object{};
  if (KGS_GetData(type, local, &object) != 0) {
    // The container is released on the failure path too, as a read may have filled part of it.
    DestroyGeoObjCont(&object);
    return Show(56, &name);
  }
  // Must be counted before attaching: with slots 0 to 4 in use this gives 5, and a slot added by
  // the attachment is then found at index 5.
  const int slots = MaterialSlots(manikin);
  const int rc = Attach(manikin, &object, global);
  DestroyGeoObjCont(&object);
  // The unreadable support surface is reported to the caller as 906, but without a message.
  if (rc == 907) return 906;
  if (rc) return Show(906, &name);
  int code = 0;
  KDS_Manikin record = Record(manikin, &code);
  if (!record) return code;
  int32_t mask = 0;
  KDS_Manikin_GetRenderables(record, &mask);
  // The bit is added to the current mask so that whatever else is shown stays shown: 3 becomes 19.
  KDS_Manikin_UpdateRenderables(record, mask | kAttached);
  if (slots != -1)
    if (const char* material = KDS_Manikin_GetMaterialName(record, slots)) {
      const std::string slotName = material;
      const ColorMaterial* colour = nullptr;
      if (KGS_GetColorMaterial(type, local, &colour) == 0 && colour) {
        KDS_Manikin_SetIndexColorMaterial(record, slots, colour);
        KV_PrefmanNewMaterialCreated(slotName.c_str(), colour);
      }
      KDS_Manikin_UpdateRenderables(record, mask | kAttached);
    }
  KDS_Manikin_Update(record);
  KV_PrefmanUpdateFromConfig(0);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_UpdateAnalysis(66560);
  return 0;
}

int KV_AttachObjectClose() {
  const int rc = KV_GeometryNameSelectCancel();
  if (rc) Show(rc);
  // The window is hidden even if ending the selection failed; the code is still returned.
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 0);
  return rc;
}

}  // extern "C"
