// The parametric object window "W_KV_ParametricalObject" and the template
// library windows "W_KV_TL_<kind>": one object of the scene is edited at a
// time as the scene's temporary object (a clone of the list object, or a
// new object after a change of kind); OK commits it, Close throws it away.
//
// A parameter group of these windows is a group whose user data is the
// parameter's name and which holds "MT_ParameterType", "ET_FixedValue"
// (its user data the decimals shown), "MT_MeasureNameID", optionally
// "MT_ReferenceObject", and "MT_Component".  A fixed value that is not a
// number is thrown as the KV_Errorcode 10074.
//
// Callbacks return 0 or a message number.  GUI thread only.
//
// The object window "W_KV_ParametricalObject" (the scene window's "Edit..."):
// one object edited as the scene's temporary object (a clone, or a new object
// after a change of kind), its name (a taken one refused), kind, scale and
// relation parameter groups, geometry name, layer and colour; for a copy of
// existing geometry its source (picked by name; the same source keeps its
// copy) and the coordinate system picked in a workspace; OK commits, Close
// discards. The seven template library windows "W_KV_TL_<kind>" edit the
// kind's own values (a fixed direction is normalised).
#ifndef KORVEL_APP_SCENE_PARAOBJECTWINDOW_H
#define KORVEL_APP_SCENE_PARAOBJECTWINDOW_H

#include <vector>

#include "app/scene/ParameterValue.h"
#include "app/scene/TemplateGeometry.h"
#include "platform/dialog/dm.h"

enum KV_Errorcode { KV_ERR_VALUE_NOT_A_NUMBER = 10074 };

// A parameter group to and from a value.
ParameterValue POW_ReadGroup(DM_ID group);
void POW_WriteGroup(DM_ID group, const ParameterValue& value);
// Every parameter group below the object, in order.
std::vector<DM_ID> POW_ParameterGroups(DM_ID object);
// The object window to and from the object-level data.
ObjectParameter POW_ReadWindow();
void POW_WriteWindow(const ObjectParameter& parameter);
// The coordinate-system fields; reading throws "getCoordinateSystemFromMask(),
// invalid origin" (… x-Axis, y-Axis, z-Axis) for the first field that does
// not read.
ParaCoordSys POW_ReadCoordSys();
void POW_WriteCoordSys(const ParaCoordSys& system);

extern "C" {

// Sets up the window's selections, kind menu and colour (once).
int KV_ParamSceneObjectWindowInit();
// Forgets that set-up, so the next init sets up a dialog loaded anew (tests).
void KV_ParamSceneObjectWindowReset();
int KV_ParamSceneParaObjectEdit(DM_ID table, int row);
int KV_ParamSceneParaObjectTypeChgd();
int KV_ParamSceneParaObjectUpdateCS();
int KV_ParamSceneParaObjectOk();
int KV_ParamSceneParaObjectClose();
int KV_ParamSceneTempLibEdit(int index);
int KV_ParamSceneTempLibOk(DM_ID window);
int KV_ParamSceneCMCallback(DM_ID button);
// The selections' ends: the origin picked, an axis ('x', 'y', 'z') picked.
int KV_ParamSceneOriginPicked(const double* point);
int KV_ParamSceneAxisPicked(const double* vector, char axis);

}  // extern "C"

#endif  // KORVEL_APP_SCENE_PARAOBJECTWINDOW_H
