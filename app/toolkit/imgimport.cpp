/*
 * Imports photographs as workspaces whose view follows the calibration of the camera. The dialog
 * functions collect a search path, an image file and a calibration in the global state `g`;
 * KV_ImportImgWorkspaceCreate turns these into a window, a workspace context and an Image in
 * g.images. After that the shell's updates pass through ImageHook, which loads the photograph once
 * and draws with the image's own posture, switched in and out by KV_ImportImgChangePosture. At
 * most one workspace is synchronised, and it works on the live posture of the manikin. Table rows
 * follow the order of g.images, so both must change together.
 */
#include "app/toolkit/imgimport.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvutil.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/toolkit/globe.h"
#include "base/filestat.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {
constexpr double kDegree = M_PI / 180.0;

// The display takes floats: values beyond their range define no view.
bool FitsFloat(double v) { return std::fabs(v) <= FLT_MAX; }

// Each callback may be null and is tested before its call.
KV_ImportImgHooks g_hooks{};
void (*g_releaseCanvas)(DM_ID) = nullptr;
}  // namespace

// The structure is copied, so the caller need not keep it; null clears all hooks.
void KV_ImportImgSetHooks(const KV_ImportImgHooks* hooks) {
  g_hooks = hooks ? *hooks : KV_ImportImgHooks{};
}
void KV_ImportImgSetReleaseCanvas(void (*release)(DM_ID)) { g_releaseCanvas = release; }

// Keeps the calibrated width and derives the height from the ratio of the half-angle tangents; the
// HEIGHT of the file is not used. Width 800 with 60 degrees vertical and 90 horizontal gives 800 *
// 0.577 = 461.9, cut to 461. Either output may be null, which turns the call into a mere test.
int KV_ImportImgAreaSize(const ImageCalibration* c, int* width, int* height) {
  if (KV_ImageCalibrationCheck(c) != 0) return 83;
  const double k =
      std::tan(c->verticalAngle * kDegree / 2.0) / std::tan(c->horizontalAngle * kDegree / 2.0);
  const double h = c->width * k;
  if (!(h >= 1.0 && h < 65536.0)) return 83;
  if (width) *width = c->width;
  if (height) *height = static_cast<int>(h);
  return 0;
}

void KV_ImportImgWindowSize(int areaWidth, int areaHeight, int* width, int* height) {
  if (width) *width = areaWidth + 99;
  if (height) *height = areaHeight + 97;
}

// Builds the view around the target: the target is the reference point and the normal points from
// it to the camera. All range tests come before the first write, so a refused calibration leaves
// `view` and `prp` as they were.
int KV_ImportImgComputeView(const ImageCalibration* c, int width, int height, KDS_ViewData3D* view,
                            double* prp) {
  if (view == nullptr) return 3;
  if (KV_ImageCalibrationCheck(c) != 0 || width <= 0 || height <= 0) return 83;
  double dir[3];
  for (int i = 0; i < 3; ++i) dir[i] = c->target[i] - c->cameraPos[i];
  const double d = std::hypot(dir[0], dir[1], dir[2]);
  double n[3];
  // A zero component stays +0.
  for (int i = 0; i < 3; ++i) n[i] = -dir[i] / d + 0.0;
  // Half the window's width and height in the plane through the target. A distance of 2000 and a
  // horizontal angle of 90 degrees give hu = 2000, so u runs from -2000 to 2000. Angles close to
  // 180 degrees make these very large, hence the float test below.
  const double hu = d * std::tan(c->horizontalAngle * kDegree / 2.0);
  const double hv = d * std::tan(c->verticalAngle * kDegree / 2.0);
  bool fits = FitsFloat(hu) && FitsFloat(hv) && FitsFloat(d);
  for (int i = 0; i < 3; ++i)
    fits = fits && FitsFloat(c->target[i]) && FitsFloat(c->up[i]) &&
           FitsFloat(c->target[i] + n[i] * c->cameraPos[2]);
  if (!fits) return 83;
  for (int i = 0; i < 3; ++i) {
    view->viewRefPoint[i] = static_cast<float>(c->target[i]);
    view->viewPlaneNormal[i] = static_cast<float>(n[i]);
    view->viewUp[i] = static_cast<float>(c->up[i]);
  }
  view->projType = 1;
  view->projRefPoint[0] = 0.0f;
  view->projRefPoint[1] = 0.0f;
  // Distances count along the normal from the target: the camera lies at d, the view plane passes
  // through the target, the back plane lies 1000 behind it and the front plane 10 short of the
  // camera.
  view->projRefPoint[2] = static_cast<float>(d);
  view->viewPlaneDist = 0.0f;
  view->backPlaneDist = -1000.0f;
  view->frontPlaneDist = static_cast<float>(d - 10.0);
  view->umin = static_cast<float>(-hu);
  view->umax = static_cast<float>(hu);
  view->vmin = static_cast<float>(-hv);
  view->vmax = static_cast<float>(hv);
  // The longer side of the area fills 0 to 1 and the other is scaled to keep the proportions: 800
  // by 400 gives a = 0.5 and y from 0 to 0.5, while 400 by 800 gives a = 2 and x from 0 to 0.5.
  const double a = static_cast<double>(height) / width;
  const float vp[6] = {0.0f, a < 1.0 ? 1.0f : static_cast<float>(1.0 / a),
                       0.0f, a < 1.0 ? static_cast<float>(a) : 1.0f,
                       0.0f, 1.0f};
  for (int i = 0; i < 6; ++i) view->viewport[i] = view->clip[i] = vp[i];
  view->clipIndicators[0] = 1;
  view->clipIndicators[1] = 0;
  view->clipIndicators[2] = 1;
  view->width = width;
  view->height = height;
  if (prp)
    for (int i = 0; i < 3; ++i) prp[i] = c->target[i] + n[i] * c->cameraPos[2];
  return 0;
}

// ---------------------------------------------------------------- the windows
namespace {

constexpr const char* kMain = "W_KV_ImportImage";
constexpr const char* kAdd = "W_KV_ImportImageAdd";
constexpr const char* kFileSelection = "W_KV_FileSelection";

// One imported photograph. The calibration's file name and the saved state are owned but have no
// destructor; FreeImage must release them before the Image is erased. The workspace context is
// only referred to.
struct Image {
  std::string name;
  std::string file;
  std::string calibFile;
  tWspContext* workspace = nullptr;
  ImageCalibration calibration{};  // its own copy of the file name
  KDS_ViewData3D view{};           // as first defined
  bool hasState = false;
  tKvManState state{};
  bool backgroundLoaded = false;
};

// The state shared by the dialog functions and the hook. calibLoaded together with imageChosen
// governs the create button, while calibValid is what KV_ImportImgWorkspaceCreate and
// KV_ImportImgGetPRP ask for.
struct State {
  std::string searchPath, imageFile, calibFile;
  bool searchPathSet = false, imageChosen = false, calibLoaded = false;
  bool calibAllocated = false, calibValid = false;
  ImageCalibration calibration{};
  int separatePostures = 0;
  tWspContext* synchronised = nullptr;
  int updateFlag = 1, updateCounter = 0, imageNumber = 1;
  bool firstInit = true;
  tKvManState swap{};
  tWspContext* cachedWorkspace = nullptr;
  KDS_ViewData3D cachedView{};
  double prp[3] = {0, 0, 0};
  const ImageCalibration* creating = nullptr;  // the calibration of a workspace being made
  // Directory buffers of the three selection boxes.
  char dirBox[256] = "", imageBox[256] = "", calibBox[256] = "";
  // Held by pointer, so an Image keeps its address when the vector grows or an earlier row is
  // erased.
  std::vector<std::unique_ptr<Image>> images;  // in row order (row = index + 2)
};
State g;

// Gives 0 when the dialog or the window is not there; the setters below skip a 0 object, so
// callers need not test. A null path names the window itself.
DM_ID Object(const char* window, const char* path) {
  DM_ID dialog = KV_GetDialogID();
  if (!dialog) return 0;
  DM_ID w = DM_DialogPathToID(dialog, 0, window);
  if (!w) return 0;
  return path ? DM_DialogPathToID(dialog, w, path) : w;
}

DM_ID Child(DM_ID parent, const char* path) {
  DM_ID dialog = KV_GetDialogID();
  return dialog && parent ? DM_DialogPathToID(dialog, parent, path) : 0;
}

// A missing object or text reads as an empty string; longer texts are cut to 255 bytes.
std::string Entry(DM_ID entry) {
  const char* text = entry ? BdmGetString(entry, DMA_content, 0) : nullptr;
  return text ? std::string(text).substr(0, 255) : std::string();
}

void SetEntry(DM_ID entry, const std::string& text) {
  if (entry) BdmSetString(entry, DMA_content, 0, text.c_str());
}

void Sensitive(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_sensitive, 0, on ? 1 : 0);
}

void Visible(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_visible, 0, on ? 1 : 0);
}

void CreateSensitivity() { Sensitive(Object(kAdd, "PB_Create"), g.imageChosen && g.calibLoaded); }

const char* Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}

// Chooses where a selection box starts: the search path whenever one is set, else the directory
// already in the buffer, else the user's profile directory. The buffer must hold 256 bytes.
void StartIn(char* buffer) {
  if (g.searchPathSet) {
    std::snprintf(buffer, 256, "%s/", g.searchPath.c_str());
  } else if (!*buffer) {
    KV_UserProfileDir(buffer, 256);
  }
}

bool ActiveManikin() {
  long manikin = 0;
  return KVS_GetActiveManikin(&manikin) == 0 && manikin > 0;
}

void RedrawManikin() {
  long manikin = 0;
  int graph = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) return;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return;
  if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
}

// Gives nullptr for a workspace that belongs to no image; callers use this to leave other
// workspaces alone.
Image* ImageOf(const tWspContext* w) {
  for (auto& i : g.images)
    if (i->workspace == w) return i.get();
  return nullptr;
}

int RowOf(const Image* image) {
  for (std::size_t k = 0; k < g.images.size(); ++k)
    if (g.images[k].get() == image) return static_cast<int>(k) + 2;
  return 0;
}

void FreeCalibrationName(ImageCalibration& c) { StrFree(&c.fileName); }

// Serves both as the callback of the selection box and for a typed path. A refused file is
// reported here with its number, and the create button goes insensitive.
int ReadCalibration(const char* path) {
  g.calibFile = path ? path : "";
  // Each file gives a calibration of its own: what an earlier file set and
  // this one does not is not taken over.
  char* name = g.calibration.fileName;
  // The old name is carried across the reset because KV_ReadImageCalibration frees it when it
  // stores the new one; clearing it would lose the memory.
  g.calibration = ImageCalibration{};
  g.calibration.fileName = name;
  g.calibAllocated = true;
  int rc = KV_ReadImageCalibration(path, &g.calibration);
  // A calibration that defines no view is refused as a broken file.
  if (rc == 0) rc = KV_ImageCalibrationCheck(&g.calibration);
  // A calibration can pass the check and still give no usable area: width 800 with 0.1 degrees
  // vertical and 90 horizontal yields a height of about 0.7, below one pixel.
  if (rc == 0 && KV_ImportImgAreaSize(&g.calibration, nullptr, nullptr) != 0) rc = 83;
  if (rc != 0) {
    KV_Message(kFileSelection, KV_SEV_ERROR, KV_MB_OK, 243, nullptr, MSG_PAR_STRING,
               g.calibFile.c_str(), MSG_PAR_LONG, static_cast<long>(rc), MSG_PAR_END);
    g.calibValid = false;
    g.calibLoaded = false;
    CreateSensitivity();
    return rc;
  }
  g.calibValid = true;
  SetEntry(Object(kAdd, "GB_Border.ET_CalibFile"),
           g.calibration.fileName ? g.calibration.fileName : "");
  g.calibLoaded = true;
  CreateSensitivity();
  KV_ImportImgInit();
  if (g_hooks.cameraCalInit) g_hooks.cameraCalInit();
  return 0;
}

int ImageFileChosen(const char* path) {
  g.imageFile = path ? path : "";
  SetEntry(Object(kAdd, "GB_Border.ET_ImageFilename"), g.imageFile);
  g.imageChosen = true;
  CreateSensitivity();
  return 0;
}

int DirectoryChosen(const char* path) {
  // Trailing slashes go because StartIn adds its own: "/data/photos//" becomes "/data/photos". A
  // lone "/" stays.
  g.searchPath = path ? path : "";
  while (g.searchPath.size() > 1 && g.searchPath.back() == '/') g.searchPath.pop_back();
  SetEntry(Object(kMain, "GB_Border.ET_SearchPath"), g.searchPath);
  g.searchPathSet = true;
  KV_ImportImgInit();
  return 0;
}

// The view of an image workspace: the cached one, else computed from the
// image's own calibration (the current one while the workspace is made).
int DefineImageView(tWspContext* w, KDS_ViewData3D* data) {
  if (!w || !data) return 3;
  // Only one workspace is cached. RemoveRow clears the entry, since otherwise a later context at
  // the same address would get the removed image's view.
  if (w == g.cachedWorkspace) {
    *data = g.cachedView;
    return 0;
  }
  const Image* image = ImageOf(w);
  const ImageCalibration* c = image ? &image->calibration : g.creating;
  if (!c) return 1;
  int width = 0, height = 0;
  if (const int rc = KV_ImportImgAreaSize(c, &width, &height)) return rc;
  // The defaults come first, because KV_ImportImgComputeView then overwrites the fields it derives
  // from the calibration.
  KV_InitDefaultView(w, data);
  if (const int rc = KV_ImportImgComputeView(c, width, height, data, g.prp)) return rc;
  g.cachedWorkspace = w;
  g.cachedView = *data;
  return 0;
}

// The shell's hook for image workspaces: loads the photograph once the
// workspace can show it, and draws the workspace (with the image's own
// posture switched in) only when it is to be updated.  0 tells the shell's
// update that nothing is left to do.
bool g_inHook = false;
int ImageHook(tWspContext* w) {
  // The UpdateWorkspace call below leads back into this hook. Answering 1 then lets the shell do
  // the actual drawing; without the flag the hook would call itself without end.
  if (g_inHook) return 1;
  Image* image = ImageOf(w);
  if (!image) return 1;
  if (!image->backgroundLoaded && w->view) {
    // Marked before loading, because KV_ImportImgLoadBackground updates the workspace and so
    // enters this hook again. That inner call must get past this branch, and the update flag set
    // next makes it draw.
    image->backgroundLoaded = true;
    KV_ImportImgSetUpdateWorkspace(1);
    KV_ImportImgLoadBackground(w);
    return 0;
  }
  tWspContext* sync = nullptr;
  int update = 0, all = 0;
  // This query has a side effect: while forced updates are left, each call uses one up.
  KV_ImportImgGetSyncWorkspace(&sync, &update, &all);
  if (!all && !update && sync != w) return 0;
  g_inHook = true;
  // The two posture calls form a pair around the drawing: the first puts the image's posture on
  // the manikin, the second brings the former one back.
  KV_ImportImgChangePosture(w, 1);
  UpdateWorkspace(w, KV_UPD_EVERYTHING);
  KV_ImportImgChangePosture(w, 0);
  g_inHook = false;
  return 0;
}

// Clearing hasState keeps a second call from freeing the state again.
void FreeImage(Image& image) {
  if (image.hasState) KV_FreeManState(&image.state);
  image.hasState = false;
  FreeCalibrationName(image.calibration);
}

// Undoes what KV_ImportImgWorkspaceCreate set up. References to the workspace in `g` and in the
// globe are dropped first, then the window is hidden and the image freed.
int RemoveRow(std::size_t index) {
  Image& image = *g.images[index];
  if (image.workspace == g.synchronised) g.synchronised = nullptr;
  if (image.workspace == g.cachedWorkspace) g.cachedWorkspace = nullptr;
  if (image.workspace && image.workspace->input.canvas &&
      KV_GlobeIsConnToWsp(image.workspace->input.canvas))
    KV_GlobeDeInit();
  if (image.workspace && image.workspace->input.canvas && g_releaseCanvas)
    g_releaseCanvas(image.workspace->input.canvas);
  if (image.workspace) Visible(image.workspace->window, false);
  FreeImage(image);
  // Index 0 is row 2. The number is taken before the erase, as the following images then move up
  // by one.
  const int row = static_cast<int>(index) + 2;
  if (DM_ID table = Object(kMain, "GB_Border.TF_Images")) KV_DeleteTFRow(table, row);
  if (g_hooks.cameraViewsRemoveEntry) g_hooks.cameraViewsRemoveEntry(row);
  // The context stays (its window is only hidden) but belongs to no image.
  g.images.erase(g.images.begin() + static_cast<std::ptrdiff_t>(index));
  return 0;
}

// Redraws one image workspace with its own posture; `argument` points to the update mask. Setting
// g_inHook makes ImageHook stand aside, so the drawing happens whatever the update and
// synchronisation flags say.
int ForImageWorkspace(tWspContext* w, void* argument) {
  if (w->input.type != KV_WSP_IMPORT_IMAGE || !ImageOf(w)) return 0;
  const int mask = *static_cast<int*>(argument);
  KV_ImportImgChangePosture(w, 1);
  g_inHook = true;
  UpdateWorkspace(w, mask);
  g_inHook = false;
  KV_ImportImgChangePosture(w, 0);
  return 0;
}

// The constructor of this global registers the hook while the program's globals are initialised,
// so no explicit call is needed.
struct InstallHook {
  InstallHook() { KV_WspSetViewHook(KV_WSP_IMPORT_IMAGE, ImageHook); }
} g_installHook;

}  // namespace

// Clears row 2 of the table on the first call only; a later clearing would wipe the first image's
// row. The buttons follow searchPathSet on each call, so this runs again whenever the path
// changes.
int KV_ImportImgInit() {
  if (g.firstInit) {
    g.firstInit = false;
    if (DM_ID table = Object(kMain, "GB_Border.TF_Images"))
      for (int col = 1; col <= 4; ++col) BdmSetStringIdx(table, DMA_content, 2, col, "");
  }
  Sensitive(Object(kMain, "GB_Border.PB_RemoveImage"), g.searchPathSet);
  Sensitive(Object(kMain, "GB_Border.PB_AddImage"), g.searchPathSet);
  return 0;
}

// With `ask` 0 the typed text is tried first, and the selection box opens only if it names no
// directory. In that case the old path counts as unset, so both image buttons stay insensitive
// until DirectoryChosen is called.
int KV_ImportImgGetImageSearchPath(int ask) {
  DM_ID entry = Object(kMain, "GB_Border.ET_SearchPath");
  if (!ask) {
    const std::string text = Entry(entry);
    if (!text.empty() && FileIsDirectory(text.c_str()) == 1) return DirectoryChosen(text.c_str());
    SetEntry(entry, "");
    g.searchPathSet = false;
    KV_ImportImgInit();
  }
  if (!*g.dirBox) KV_UserProfileDir(g.dirBox, sizeof g.dirBox);
  return KV_FileSelect(Text("TX_KV_Open", "Open"), Text("TX_KV_DirSearchPath", "Search path"), 1, 0,
                       DirectoryChosen, g.dirBox, sizeof g.dirBox, nullptr);
}

// Only proposes the name; the number rises when a workspace has really been created.
int KV_ImportImgAddImage() {
  SetEntry(Object(kAdd, "GB_Border.ET_ImageName"), "Photo" + std::to_string(g.imageNumber));
  CreateSensitivity();
  return 0;
}

// Works like the search path entry: with `ask` 0 a typed name of an existing file is taken without
// a box, and anything else clears the choice and opens the box.
int KV_ImportImgAddImgGetFilename(int ask) {
  DM_ID entry = Object(kAdd, "GB_Border.ET_ImageFilename");
  if (!ask) {
    const std::string text = Entry(entry);
    if (!text.empty() && FileExists(text.c_str()) == 1 && FileIsDirectory(text.c_str()) != 1) {
      ImageFileChosen(text.c_str());
      KV_ImportImgInit();
      return 0;
    }
    SetEntry(entry, "");
    g.imageFile.clear();
    g.imageChosen = false;
    CreateSensitivity();
  }
  StartIn(g.imageBox);
  return KV_FileSelect(Text("TX_KV_Open", "Open"), Text("TX_KV_ImportImage_", "Import image"), 0, 0,
                       ImageFileChosen, g.imageBox, sizeof g.imageBox, "*.gif;*.GIF");
}

int KV_ImportImgLoadCalibFile(int ask) {
  DM_ID entry = Object(kAdd, "GB_Border.ET_CalibFile");
  if (!ask) {
    const std::string text = Entry(entry);
    if (!text.empty() && FileExists(text.c_str()) == 1 && FileIsDirectory(text.c_str()) != 1) {
      SetEntry(entry, text);
      // The result is not passed on, since ReadCalibration has already shown its message.
      ReadCalibration(text.c_str());
      return 0;
    }
    SetEntry(entry, "");
    g.calibFile.clear();
    g.calibValid = false;
    g.calibLoaded = false;
    KV_ImportImgInit();
    CreateSensitivity();
  }
  StartIn(g.calibBox);
  const int rc =
      KV_FileSelect(Text("TX_KV_Open", "Open"), Text("TX_KV_CalibrationFile", "Calibration file"),
                    0, 0, ReadCalibration, g.calibBox, sizeof g.calibBox, nullptr);
  if (rc != 0) {
    g.calibValid = false;
    KV_ImportImgInit();
  }
  return rc;
}

// Creates window, context and Image from the current choice. The Image enters g.images only after
// its view and posture are ready, and the window opens last, so that callbacks started by opening
// it find the image.
int KV_ImportImgWorkspaceCreate(DM_ID parent) {
  if (!g.calibValid) return 83;
  int width = 0, height = 0;
  if (KV_ImportImgAreaSize(&g.calibration, &width, &height) != 0) return 83;
  const std::string name = "Photo" + std::to_string(g.imageNumber);
  SetEntry(Object(kAdd, "GB_Border.ET_ImageName"), name);
  DM_ID dialog = KV_GetDialogID();
  DM_ID model = dialog ? DM_DialogPathToID(dialog, 0, "M_W_ImportImageWsp") : 0;
  if (!model) return 1;
  DM_ID window = DM_CreateObject(model, parent ? parent : dialog, 2);
  if (!window) return 1;
  DM_ID area = Child(window, "C_WorkingArea");

  tWspContext* w = nullptr;
  if (CreateWspCntxt(&w) != 0) return 3;
  w->input.type = KV_WSP_IMPORT_IMAGE;
  // The workspace obtains its view through this callback, which finds the calibration by way of
  // the Image.
  w->viewInit = DefineImageView;
  InsertWspCntxt(w);
  w->input.canvas = area;
  w->window = window;
  if (area) {
    DM_Value v{};
    v.type = DT_pointer;
    // KV_ImportImgWorkspaceOf reads this pointer to get from a drawing area back to its workspace.
    v.value.pointer = w;
    DM_SetValue(area, DMA_userdata, 0, &v, 0);
    if (DM_ID fn = DM_DialogPathToID(dialog, 0, "KV_Workspace"))
      BdmSetFunction(area, DMA_canvasfunc, 0, fn);
    BdmSetInteger(area, DMA_width, 0, width);
    BdmSetInteger(area, DMA_height, 0, height);
  }
  KV_SetWspCursorState(w, 1);
  int ww = 0, wh = 0;
  KV_ImportImgWindowSize(width, height, &ww, &wh);
  BdmSetInteger(window, DMA_width, 0, ww);
  BdmSetInteger(window, DMA_height, 0, wh);
  BdmSetString(window, DMA_title, 0, name.c_str());

  auto image = std::make_unique<Image>();
  image->name = name;
  image->file = g.imageFile;
  image->calibFile = g.calibFile;
  image->workspace = w;
  image->calibration = g.calibration;
  // The structure copy shares the name pointer with g.calibration. It is cleared and replaced by a
  // copy of the text, or both owners would free the same memory.
  image->calibration.fileName = nullptr;
  if (g.calibration.fileName &&
      !(image->calibration.fileName = StrNewF2(g.calibration.fileName, __FILE__, __LINE__)))
    return 3;
  // The image is not in g.images yet, so ImageOf cannot find it; DefineImageView falls back on
  // this pointer. It is reset at once, so that other workspaces without an image get no view from
  // it.
  g.creating = &g.calibration;
  KDS_ViewData3D view{};
  const int viewRc = DefineImageView(w, &view);
  g.creating = nullptr;
  if (viewRc != 0) {
    FreeCalibrationName(image->calibration);
    return viewRc;
  }
  image->view = view;
  // The image starts with the manikin's present posture and position. Without an active manikin
  // hasState stays false, and KV_ImportImgChangePosture then switches nothing.
  if (ActiveManikin()) {
    if (KV_SaveManState(&image->state, KV_MS_POSTURE | KV_MS_POSITION) == 8) {
      KV_FreeManState(&image->state);
      FreeCalibrationName(image->calibration);
      return 3;
    }
    image->hasState = true;
  }
  Image* added = image.get();
  g.images.push_back(std::move(image));
  const int row = RowOf(added);
  if (DM_ID table = Object(kMain, "GB_Border.TF_Images")) {
    BdmSetInteger(table, DMA_rowcount, 0, row);
    BdmSetStringIdx(table, DMA_content, row, 1, added->name.c_str());
    BdmSetStringIdx(table, DMA_content, row, 2, added->file.c_str());
    BdmSetStringIdx(table, DMA_content, row, 3, added->calibFile.c_str());
    BdmSetStringIdx(table, DMA_content, row, 4, "");
  }
  // The camera views list the image under its window.
  if (g_hooks.cameraViewsAddEntry) g_hooks.cameraViewsAddEntry(window, added->name.c_str());
  // The number never goes down: after Photo1 and Photo2 are created and Photo2 is removed, the
  // next one is Photo3.
  ++g.imageNumber;
  DM_OpenWindow(window);
  return 0;
}

int KV_ImportImgRemoveImage() {
  DM_ID table = Object(kMain, "GB_Border.TF_Images");
  DM_UInt first = 0, second = 0;
  if (!table || BdmGetTFActiveitem(table, &first, &second) != 0) return 0;
  const int row = static_cast<int>(first);
  // Rows below 2 hold no image, and the table can show an empty row 2 while g.images is empty.
  if (row < 2 || row - 2 >= static_cast<int>(g.images.size())) return 0;
  return RemoveRow(static_cast<std::size_t>(row - 2));
}

// Removes the first image until none is left, because the remaining ones move up after each
// removal.
int KV_ImportImgRemAllEnt() {
  while (!g.images.empty()) RemoveRow(0);
  return 0;
}

int KV_ImportImgGetNumberOfWsp() { return static_cast<int>(g.images.size()); }

// The stored pointer is only compared, never followed, so an area whose user data belongs to
// something else gives nullptr.
tWspContext* KV_ImportImgWorkspaceOf(DM_ID area) {
  if (!area) return nullptr;
  DM_Value v{};
  v.type = DT_pointer;
  if (!DM_GetValue(area, DMA_userdata, 0, &v, 0)) return nullptr;
  for (auto& i : g.images)
    if (i->workspace == v.value.pointer) return i->workspace;
  return nullptr;
}

// Goes back to the view computed at creation, undoing later turning and zooming. Gives 1 when
// `area` belongs to no image.
int KV_ImportImgViewReset(DM_ID area) {
  tWspContext* w = KV_ImportImgWorkspaceOf(area);
  Image* image = ImageOf(w);
  if (!image) return 1;
  // Earlier zoom steps belong to the view being replaced, so the stack is emptied too.
  KV_ZStackClear(&w->zoomStack);
  if (w->view) KDS_View_Change(w->view, KDS_VIEW_3D, &image->view);
  UpdateWorkspace(w, 17);
  return 0;
}

// Resets the view before the photograph is set. A successful reset also proves that `w` is not
// null.
int KV_ImportImgInstallBackground(DM_ID area) {
  if (KV_ImportImgViewReset(area) != 0) return 1;
  tWspContext* w = KV_ImportImgWorkspaceOf(area);
  Image* image = ImageOf(w);
  if (image && w->view && !image->file.empty()) {
    KDS_View_CreateBgnd(w->view, image->file.c_str());
    UpdateWorkspace(w, 25);
  }
  return 0;
}

int KV_ImportImgLoadBackground(tWspContext* w) {
  Image* image = ImageOf(w);
  if (!image || !w->view || image->file.empty()) return 0;
  KDS_View_CreateBgnd(w->view, image->file.c_str());
  UpdateWorkspace(w, 29);
  return 0;
}

// Mode 1 parks the manikin's present state in g.swap and puts on the image's; any other mode
// stores the present state in the image, changes made meanwhile included, and restores g.swap.
// There is one swap place, so calls must come in pairs and must not nest.
int KV_ImportImgChangePosture(tWspContext* w, int mode) {
  if (!w || w == g.synchronised) return 0;
  // Cleared even when no posture is switched, so a request by KV_ImportImgSetUpdateWorkspace(1)
  // lasts for one drawing. The synchronised workspace returns before this and leaves the flag
  // alone.
  g.updateFlag = 0;
  if (w->input.type != KV_WSP_IMPORT_IMAGE || !ActiveManikin() || !g.separatePostures) return 0;
  Image* image = ImageOf(w);
  if (!image) return 1;
  if (!image->hasState) return 0;
  const int flags = KV_MS_POSTURE | KV_MS_POSITION;
  if (mode == 1) {
    KV_FreeManState(&g.swap);
    KV_SaveManState(&g.swap, flags);
    KV_RestoreManState(&image->state, flags);
  } else {
    KV_FreeManState(&image->state);
    KV_SaveManState(&image->state, flags);
    KV_RestoreManState(&g.swap, flags);
  }
  RedrawManikin();
  return 0;
}

int KV_ImportImgSepPosturesChanged() {
  DM_ID box = Object(kMain, "GB_Border.CB_SeparatePosturesInImages");
  g.separatePostures = box && BdmGetBoolean(box, DMA_active, 0) ? 1 : 0;
  // Restarts the forced updates counted in KV_ImportImgGetSyncWorkspace.
  g.updateCounter = 0;
  int mask = KV_UPD_ACTIVE_MANIKIN;
  KV_CallFuncForAllWorkspaces(ForImageWorkspace, &mask);
  return 0;
}

// Stores the live posture in the image synchronised so far. It has to run before
// KV_ImportImgSyncWorkspaces moves to another image, which puts that image's posture on the
// manikin.
int KV_ImportImgSaveMSBeforeSync() {
  if (!g.synchronised || !ActiveManikin() || g.images.empty()) return 0;
  Image* image = ImageOf(g.synchronised);
  if (!image) return 0;
  if (image->hasState) KV_FreeManState(&image->state);
  image->hasState = KV_SaveManState(&image->state, KV_MS_POSTURE | KV_MS_POSITION) == 0;
  return 0;
}

// Makes the image of `area` the synchronised one, or ends its synchronisation when `release` is
// set. The controls of all other images are reset first, since only one can be synchronised. An
// area without an image gets no further than that.
int KV_ImportImgSyncWorkspaces(DM_ID area, int release) {
  tWspContext* d = KV_ImportImgWorkspaceOf(area);
  for (auto& i : g.images) {
    if (i->workspace == d || !i->workspace) continue;
    DM_ID window = i->workspace->window;
    Visible(Child(window, "I_NoSyncWsp"), false);
    Sensitive(Child(window, "I_NoSyncWsp"), false);
    Visible(Child(window, "I_SyncWsp"), true);
    Sensitive(Child(window, "I_SyncWsp"), true);
    Visible(Child(window, "GB_Tools"), false);
  }
  if (!d) return 0;
  DM_ID window = d->window;
  Visible(Child(window, "I_NoSyncWsp"), !release);
  Sensitive(Child(window, "I_NoSyncWsp"), !release);
  Visible(Child(window, "I_SyncWsp"), release != 0);
  Sensitive(Child(window, "I_SyncWsp"), release != 0);
  if (release) {
    Visible(Child(window, "GB_Tools"), false);
    // Releasing leaves the manikin in its present posture; nothing is restored from g.swap.
    g.updateFlag = 0;
    g.synchronised = nullptr;
    return 0;
  }
  Visible(Child(window, "GB_Tools"), true);
  // Must come before `d` is recorded as synchronised, because KV_ImportImgChangePosture returns at
  // once for the synchronised workspace. No second call follows: the image's posture stays on the
  // manikin as the live one.
  if (ActiveManikin()) KV_ImportImgChangePosture(d, 1);
  g.synchronised = d;
  g.updateFlag = 0;
  // ImageHook draws `d` because it is now synchronised; other images are drawn only if the query
  // still answers "all".
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_UpdateAnalysis(0x20000);
  return 0;
}

int KV_ImportImgSetUpdateWorkspace(int value) {
  g.updateFlag = value;
  return 0;
}

// Tells ImageHook what may be drawn. With separate postures off, all images may; with them on,
// only the synchronised one or one with a pending request, apart from the forced updates below.
int KV_ImportImgGetSyncWorkspace(tWspContext** synchronised, int* update, int* all) {
  if (synchronised) *synchronised = g.synchronised;
  if (update) *update = g.updateFlag;
  int a = g.separatePostures ? 0 : 1;
  // After a change of the posture setting, the next imageNumber - 1 queries answer "all". With
  // three images created, imageNumber is 4 and three queries are forced. Removed images still
  // count.
  if (g.updateCounter < g.imageNumber - 1) {
    a = 1;
    ++g.updateCounter;
  }
  if (all) *all = a;
  return 0;
}

// `row` is a table row, so 2 is the first image; rows without an image are ignored.
int KV_ImportImgSetActivation(int row, int active) {
  if (row < 2 || row - 2 >= static_cast<int>(g.images.size())) return 0;
  if (tWspContext* w = g.images[static_cast<std::size_t>(row - 2)]->workspace)
    if (w->window) Visible(w->window, active != 0);  // the dialog has no iconic state
  return 0;
}

// Hands out a copy with a file name of its own, which the caller must free. The name already in
// `out` is freed, so it must be null or an owned string.
int KV_ImportImgGetCamCalib(ImageCalibration* out) {
  if (!out || !g.calibAllocated) return 3;
  // Copied before `out` is touched, so a lack of memory leaves the caller's record whole.
  char* name = nullptr;
  if (g.calibration.fileName && !(name = StrNewF2(g.calibration.fileName, __FILE__, __LINE__)))
    return 3;
  StrFree(&out->fileName);
  *out = g.calibration;
  out->fileName = name;
  return 0;
}

// Gives the point stored by the last view DefineImageView computed. Loading a calibration alone
// does not change it, nor does a view taken from the cache.
int KV_ImportImgGetPRP(double* point) {
  if (!point) return 3;
  if (!g.calibValid) return 1;
  for (int i = 0; i < 3; ++i) point[i] = g.prp[i];
  return 0;
}
