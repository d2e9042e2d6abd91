#include "app/vehicle/camviews.h"

#include <cstdio>

#include "app/core/kvdlgutil.h"
#include "app/toolkit/imgcalib.h"
#include "app/toolkit/imgimport.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

constexpr const char* kTable = "W_KV_CameraViews.TF_Images";
constexpr const char* kCal = "W_KV_CameraCalibration.GB_Border.";
DM_ID Table() { return KV_FindObject(kTable); }

// The next free row: the table holds the header and one row per image.
int NextRow(DM_ID table) {
  const int rows = table ? static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0)) : 1;
  return (rows < 1 ? 1 : rows) + 1;
}

void SetField(const char* path, const char* text) {
  char full[128];
  std::snprintf(full, sizeof full, "%s%s", kCal, path);
  if (DM_ID field = KV_FindObject(full)) BdmSetString(field, DMA_content, 0, text);
}

void SetNumber(const char* path, double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  SetField(path, text);
}

constexpr const char* kPosition[3] = {"GB_Position.ET_x", "GB_Position.ET_y", "GB_Position.ET_z"};
constexpr const char* kCenter[3] = {"GB_Center.ET_x", "GB_Center.ET_y", "GB_Center.ET_z"};
constexpr const char* kUp[3] = {"GB_Upvector.ET_x", "GB_Upvector.ET_y", "GB_Upvector.ET_z"};

}  // namespace

extern "C" {

int KV_CameraViewsAddEntry(DM_ID image, const char* name) {
  DM_ID table = Table();
  if (!table || !name) return 3;
  const int row = NextRow(table);
  BdmSetInteger(table, DMA_rowcount, 0, row);
  BdmSetStringIdx(table, DMA_content, row, 1, name);
  BdmSetIntegerIdx(table, DMA_userdata, row, 1, static_cast<DM_Int>(image));
  BdmSetBooleanIdx(table, DMA_sensitive, row, 1, 1);
  BdmSetBooleanIdx(table, DMA_active, row, 1, 1);
  return 0;
}

int KV_CameraViewsRemoveEntry(int row) {
  DM_ID table = Table();
  if (!table || row <= 1 || row >= NextRow(table)) return 0;
  KV_DeleteTFRow(table, row);
  return 0;
}

int KV_CameraViewsApply(void) {
  DM_ID table = Table();
  if (!table) return 0;
  for (int row = 2, end = NextRow(table); row < end; ++row)
    KV_ImportImgSetActivation(row, BdmGetBooleanIdx(table, DMA_active, row, 1) ? 1 : 0);
  return 0;
}

int KV_CameraViewsSetActivation(DM_ID object, int active) {
  DM_ID table = Table();
  if (!table || !object) return 1;
  const DM_Int wanted = BdmGetInteger(object, DMA_userdata, 0);
  for (int row = 2, end = NextRow(table); row < end; ++row)
    if (BdmGetIntegerIdx(table, DMA_userdata, row, 1) == wanted) {
      BdmSetBooleanIdx(table, DMA_active, row, 1, active ? 1 : 0);
      return 0;
    }
  return 1;
}

int KV_CameraViewsCount(void) { return NextRow(Table()) - 2; }

int KV_CameraViewsInit(void) {
  if (DM_ID none = KV_FindObject("W_KV_CameraViews.ST_None"))
    BdmSetBoolean(none, DMA_visible, 0, KV_CameraViewsCount() == 0 ? 1 : 0);
  return 0;
}

int KV_CameraCalInit(void) {
  ImageCalibration c{};
  const int rc = KV_ImportImgGetCamCalib(&c);
  if (rc == 3) {
    for (int i = 0; i < 3; ++i) {
      SetField(kPosition[i], "");
      SetField(kCenter[i], "");
      SetField(kUp[i], "");
    }
    SetField("GB_Angles.ET_x", "");
    SetField("GB_Angles.ET_y", "");
    SetField("GB_Dimension.ET_x", "");
    SetField("GB_Dimension.ET_y", "");
    SetField("GB_Filename.ET_Filename", "");
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    SetNumber(kPosition[i], c.cameraPos[i], 1);
    SetNumber(kCenter[i], c.target[i], 1);
    SetNumber(kUp[i], c.up[i], 3);
  }
  SetNumber("GB_Angles.ET_x", c.horizontalAngle, 3);
  SetNumber("GB_Angles.ET_y", c.verticalAngle, 3);
  char text[32];
  std::snprintf(text, sizeof text, "%d", c.width);
  SetField("GB_Dimension.ET_x", text);
  std::snprintf(text, sizeof text, "%d", c.height);
  SetField("GB_Dimension.ET_y", text);
  SetField("GB_Filename.ET_Filename", c.fileName ? c.fileName : "");
  StrFree(&c.fileName);
  return 0;
}

}  // extern "C"

namespace {
// The image import lists its image windows in the camera views.
struct InstallImportImgHooks {
  InstallImportImgHooks() {
    KV_ImportImgHooks hooks{};
    hooks.cameraCalInit = KV_CameraCalInit;
    hooks.cameraViewsAddEntry = KV_CameraViewsAddEntry;
    hooks.cameraViewsRemoveEntry = KV_CameraViewsRemoveEntry;
    KV_ImportImgSetHooks(&hooks);
  }
} g_installImportImgHooks;
}  // namespace
