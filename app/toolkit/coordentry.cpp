// Coordinate entry fields and view-plane coordinates.
#include "app/toolkit/coordentry.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "base/kgsconvutil.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkstmap.h"

namespace {

// Moves points, lines and planes between numbers and groups of edit texts, and finds the world
// point on a view plane under a window position. Lines are handled as two point groups, so their
// reading and writing rest on the point functions. Writers try every field and combine the
// failures, while readers store finite numbers only and clear what they refuse. The view-plane
// part maps the window position to a world point at far depth, then shifts it along the view
// direction or the line of sight.
const char* const kPointFields[3] = {"ET_x", "ET_y", "ET_z"};
const char* const kPlaneFields[4] = {"ET_a", "ET_b", "ET_c", "ET_d"};

int Write(DM_ID group, const char* name, double value, int decimals) {
  DM_ID et = DM_PathToID(group, name);
  if (!et) return 1;
  char text[30];
  // A number that cannot be formatted leaves the field empty rather than showing a partial text.
  if (StrFromDoubleDP(text, sizeof text, value, decimals) < 0) text[0] = '\0';
  // Results are only 0 or 1, so callers can combine them with a bitwise or without producing other
  // codes.
  return BdmSetString(et, DMA_content, 0, text) == 0 ? 0 : 1;
}

// The field's text without surrounding blanks; false when there is no field.
bool Read(DM_ID group, const char* name, std::string* text) {
  DM_ID et = DM_PathToID(group, name);
  if (!et) return false;
  const char* s = BdmGetString(et, DMA_content, 0);
  *text = s ? s : "";
  return true;
}

bool Finite3(const double* v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// "x y z", "x,y,z" or "x, y, z" (what follows the third is not read), all
// finite.
bool ThreeNumbers(const std::string& text, double* v) {
  static const char* const kForms[] = {"%lf %lf %lf", "%lf,%lf,%lf", "%lf, %lf, %lf"};
  for (const char* form : kForms) {
    // Parsed into a local array, so `v` stays untouched when a form matches only in part. For
    // "1,2,3" the first form stops at the comma after one number and the next form takes all
    // three.
    double a[3];
    if (std::sscanf(text.c_str(), form, &a[0], &a[1], &a[2]) == 3 && Finite3(a)) {
      v[0] = a[0];
      v[1] = a[1];
      v[2] = a[2];
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

int KV_InsertPointIntoETsP(DM_ID group, const t3DPoint* point, int decimals) {
  if (!point) return 3;
  int rc = Write(group, kPointFields[0], point->x, decimals);
  // The remaining fields are still written after a failure; the combined result only tells that at
  // least one failed.
  rc |= Write(group, kPointFields[1], point->y, decimals);
  rc |= Write(group, kPointFields[2], point->z, decimals);
  return rc;
}

int KV_InsertPointIntoETs(DM_ID group, const t3DPoint* point) {
  return KV_InsertPointIntoETsP(group, point, 1);
}

int KV_InsertLineIntoETs(DM_ID group, const double* line) {
  if (!line) return 3;
  const t3DPoint p{line[0], line[1], line[2]}, d{line[3], line[4], line[5]};
  int rc = KV_InsertPointIntoETsP(DM_PathToID(group, "GB_Point"), &p, 1);
  rc |= KV_InsertPointIntoETsP(DM_PathToID(group, "GB_Direction"), &d, 2);
  return rc;
}

int KV_InsertPlaneIntoETs(DM_ID group, const kvs_geometry_object* plane, int pointVector) {
  if (!plane) return 3;
  CPlane c = plane->data.plane;
  // The point-and-vectors form is converted into the local copy, so the caller's record is not
  // changed.
  if (pointVector && CPlanePVToCPlane(&plane->data.planePV, &c) != 0) return 1;
  const double values[4] = {c.nx, c.ny, c.nz, c.d};
  int rc = 0;
  for (int k = 0; k < 4; ++k) rc |= Write(group, kPlaneFields[k], values[k], k < 3 ? 2 : 1);
  return rc;
}

int KV_ClearPointETs(DM_ID group) {
  int rc = 0;
  for (const char* name : kPointFields) {
    DM_ID et = DM_PathToID(group, name);
    rc |= (et && BdmSetString(et, DMA_content, 0, "") == 0) ? 0 : 1;
  }
  return rc;
}

int KV_GetPointFromETs(DM_ID group, t3DPoint* point) {
  if (!point) return 3;
  std::string text;
  double v[3] = {0, 0, 0};
  // A full triple in the first field wins, and the other two fields are then not looked at.
  if (Read(group, kPointFields[0], &text) && ThreeNumbers(text, v)) {
    *point = {v[0], v[1], v[2]};
    return 0;
  }
  bool unreadable = false;
  int empty = 0;
  for (int k = 0; k < 3; ++k) {
    v[k] = 0;
    if (!Read(group, kPointFields[k], &text)) {
      unreadable = true;
      continue;
    }
    // Empty counts as 0 as long as another field is filled: "5", "" and "" give the point (5, 0,
    // 0) and result 0.
    if (text.empty()) {
      ++empty;
      continue;
    }
    double value = 0;
    if (StrToDouble(text.c_str(), &value) == 0 && std::isfinite(value)) {
      v[k] = value;
    } else {
      // One bad field does not stop the loop, so every refused field is noted and emptied in the
      // same pass. Its coordinate stays 0.
      unreadable = true;
      // The message that follows names the field and what it held.
      KV_NoteRefusedNumber(DM_PathToID(group, kPointFields[k]), text.c_str());
      BdmSetString(DM_PathToID(group, kPointFields[k]), DMA_content, 0, "");
    }
  }
  // Three empty fields are no point at all; the first field stands for the group in the note.
  if (empty == 3) KV_NoteRefusedNumber(DM_PathToID(group, kPointFields[0]), "");
  *point = {v[0], v[1], v[2]};
  return unreadable || empty == 3 ? 43 : 0;
}

int KV_GetLineFromETs(DM_ID group, double* line) {
  if (!line) return 3;
  t3DPoint p{}, d{};
  int rc = KV_GetPointFromETs(DM_PathToID(group, "GB_Point"), &p);
  // Read even if the point failed, so bad fields in both groups are cleared in one go. The point's
  // error has priority in the result.
  int rd = KV_GetPointFromETs(DM_PathToID(group, "GB_Direction"), &d);
  line[0] = p.x, line[1] = p.y, line[2] = p.z;
  line[3] = d.x, line[4] = d.y, line[5] = d.z;
  return rc ? rc : rd;
}

int KV_GetWorldCoordinatesOnViewPlane(tWspContext* workspace, int x, int y, float* point) {
  if (!workspace || !point) return 3;
  KDS_Workst ws = workspace->workstation;
  KDS_View view = workspace->view;
  uint32_t depth = 0;
  // Must precede the casts to unsigned below, which would turn a negative position into a huge
  // one.
  if (x < 0 || y < 0) return 1;
  if (KDS_Workst_Get_Z_Value(ws, KDS_Z_FAR, &depth) != 0) return 1;
  float P[3];
  if (KDS_Workst_Map_X_to_World(ws, static_cast<uint32_t>(x), static_cast<uint32_t>(y), depth, P) !=
      0)
    return 1;
  float planes[3];
  if (KDS_View_InqPlanes(view, planes) != 0) return 1;
  const float p0 = planes[0], p1 = planes[1];
  // With equal plane distances the mapped point needs no shift.
  if (p0 == p1) {
    for (int k = 0; k < 3; ++k) point[k] = P[k];
    return 0;
  }
  int32_t mode = 0;
  float c[3], dir[6];
  if (KDS_View_InqProjCenter(view, &mode, c) != 0 || KDS_View_InqDirection(view, dir) != 0)
    return 1;
  const float* D = dir;
  const float* U = dir + 3;
  if (mode == KDS_PROJ_PARALLEL) {
    // Only the distance along the view direction changes: with p0 = 2 and p1 = -3 the point moves
    // 5 times D.
    for (int k = 0; k < 3; ++k) point[k] = P[k] + (p0 - p1) * D[k];
    return 0;
  }
  if (mode != KDS_PROJ_PERSPECTIVE) {
    point[0] = point[1] = point[2] = 0;
    return 0;
  }
  float R[3], C[3];
  // The view's right-hand axis is not supplied, so it is built from up and direction and scaled to
  // unit length for the offsets below.
  if (KDS_CrossProduct(U, D, R) != 0) return 1;
  KDS_Normalize_Vector3D(R);
  if (KDS_View_InqCenter(view, C) != 0) return 1;
  float E[3], Q[3], V[3];
  for (int k = 0; k < 3; ++k) {
    // E is the projection centre in world coordinates, its offsets taken along the view's own
    // axes. Q is a point on the target plane, and V runs from the mapped point to E.
    E[k] = C[k] + c[0] * R[k] + c[1] * U[k] + c[2] * D[k];
    Q[k] = p0 == 0 ? C[k] : C[k] + p0 * D[k];
    V[k] = E[k] - P[k];
  }
  const float dv = D[0] * V[0] + D[1] * V[1] + D[2] * V[2];
  // The line of sight is parallel to the plane, so there is no single crossing point and the
  // division below would be by zero.
  if (dv == 0) return 1;
  // Solves for where the line P + t * V meets the plane through Q with normal D. With D = (0, 0,
  // 1), P at z 0, E at z 10 and Q at z 4, t is 4 / 10 = 0.4, which gives z 4.
  const float t =
      ((D[0] * Q[0] + D[1] * Q[1] + D[2] * Q[2]) - (D[0] * P[0] + D[1] * P[1] + D[2] * P[2])) / dv;
  for (int k = 0; k < 3; ++k) point[k] = P[k] + t * V[k];
  return 0;
}

int KV_GetWorldCoordinates(const tAppCntxt* context, double* x, double* y, double* z) {
  if (!context || !x || !y || !z || !context->workspace) return 3;
  tWspContext* workspace = KV_WspOfInput(context->workspace);
  float p[3];
  const int rc = KV_GetWorldCoordinatesOnViewPlane(workspace, workspace->input.event.x,
                                                   workspace->input.event.y, p);
  // The outputs are written only after success, so a failure leaves the caller's values as they
  // were.
  if (rc != 0) return rc;
  *x = p[0];
  *y = p[1];
  *z = p[2];
  return 0;
}

}  // extern "C"
