// Shared between the grid module's files (kvgrid.cpp: the grids, their
// window and the options list; kvgridcfg.cpp: the visibility window and the
// configuration section).  Not for other modules.
#ifndef KORVEL_APP_TOOLKIT_KVGRID_DETAIL_H
#define KORVEL_APP_TOOLKIT_KVGRID_DETAIL_H

#include <memory>

#include "app/toolkit/kvgrid.h"

struct tWspContext;

namespace kvgrid_detail {

constexpr const char* kOptionsList = "W_KV_Options.GB_OptVisGrid.GB_VisGrid.LB_Grid";
constexpr const char* kHighlightBox =
    "W_KV_Options.GB_OptVisGrid.GB_VisGrid.CB_HighlightSelectedGrids";
constexpr const char* kShowAfterStartBox =
    "W_KV_Options.GB_OptVisGrid.GB_VisGrid.CB_ShowAfterStart";
constexpr const char* kVisibilityTable = "W_KV_GridVisibility.GB_All.TF_Grids";

// A record with the defaults and its colours, not yet in the list.
std::unique_ptr<GridDef> NewGrid(const std::string& name);
// Makes the current plane the one the type names (a type outside 0..3
// counts as the xy plane).
void SetCurrentPlane(GridDef& grid);
// Appends the grid to the list, the options list and the visibility table,
// creates and shows its environments as for a new grid, builds its lines.
GridDef* AppendGrid(std::unique_ptr<GridDef> grid);
// 1 shaded, 0 wire, -1 when the workspace's geometry environment or its
// shade mode cannot be had.
int GeometryShaded(const tWspContext* workspace);
// Shows the rectangle environment (shade mode 1) where the geometry is
// shaded and removes it elsewhere, in one workspace.
void PlaceRectangle(GridDef& grid, const tWspContext* workspace, bool shaded);
// The analyses and every workspace redraw.
void Changed();
// The check box's state (false without it).
bool Checked(const char* path);
void SetChecked(const char* path, bool on);

}  // namespace kvgrid_detail

#endif  // KORVEL_APP_TOOLKIT_KVGRID_DETAIL_H
