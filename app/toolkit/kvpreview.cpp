// Preview pictures of data sets and the PDF manuals.
#include "app/toolkit/kvpreview.h"

// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <Magick++.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/core/dumpws.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/core/optsections.h"
#include "app/core/zoomlights.h"
#include "app/toolkit/geoops.h"
#include "app/toolkit/kvcommonfsb.h"
#include "app/toolkit/kvprogress.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/process.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kFileSel = "W_KV_NGCommonFSB";
constexpr const char* kMain = "W_KV_Main";
constexpr int kNameSize = 200;
constexpr int kPdfSize = 256;
constexpr long kNotLoaded = 13;
constexpr long kPreviewFailed = 277;
constexpr int kReaderFailed = 424;
constexpr int kMissing = 425;
constexpr std::size_t kMaxPicture = 64u << 20;

DM_ID Dialog() { return KV_GetDialogID(); }
DM_ID Obj(const char* path) { return DM_DialogPathToID(Dialog(), 0, path); }
DM_ID Child(DM_ID window, const char* path) {
  return window ? DM_DialogPathToID(Dialog(), window, path) : 0;
}

// Writes the picture as GIF87a with at most 256 colours: encoded in memory,
// written to a fresh file beside the preview and renamed onto it, so that a
// failed write never leaves half a picture and the name is never read by
// ImageMagick (no format prefixes, scene ranges or pipes from a path).
bool WriteGif87(Magick::Image* image, const std::string& path) {
  Magick::Blob blob;
  try {
    // Without dithering: a picture this small of shaded surfaces loses
    // nothing to the nearest of 256 colours, and dithering costs six times
    // the rest of the preview.
    image->quantizeColors(256);
    image->quantizeDither(false);
    image->quantize();
    image->magick("GIF87");
    image->write(&blob);
  } catch (const Magick::Warning&) {
    // The picture is encoded; a warning changes nothing in it.
  } catch (const Magick::Exception&) {
    return false;
  }
  if (blob.length() == 0) return false;
  return file_detail::WriteBeside(path, blob.data(), blob.length()) == 0;
}

// The show states of the manikin parts a preview shows.
constexpr int kParts[3] = {2, 3, 0};

// The off-screen workspace of one preview: made on the drawing area, taken
// out of the list and freed at the end whatever happens.
class PreviewWorkspace {
 public:
  ~PreviewWorkspace() {
    if (!w_) return;
    if (area_) {
      DM_Value v{};
      v.type = DT_pointer;
      v.value.pointer = nullptr;
      DM_SetValue(area_, DMA_userdata, 0, &v, 0);
    }
    KV_WorkspaceDeInitGraphics(w_);
    RemoveWspCntxt(w_);
    DestroyWspCntxt(&w_);
  }
  int Create(DM_ID area, DM_ID window, int kind) {
    if (CreateWspCntxt(&w_) != 0) return 1;
    area_ = area;
    w_->input.type = kind;
    w_->input.canvas = area;
    w_->window = window;
    w_->viewInit = KV_InitDefaultView;
    if (InsertWspCntxt(w_) != 0) {
      DestroyWspCntxt(&w_);
      return 1;
    }
    DM_Value v{};
    v.type = DT_pointer;
    v.value.pointer = w_;
    DM_SetValue(area, DMA_userdata, 0, &v, 0);
    if (DM_ID fn = DM_DialogPathToID(Dialog(), 0, "KV_Workspace"))
      BdmSetFunction(area, DMA_canvasfunc, 0, fn);
    KV_SetWspCursorState(w_, 1);
    return 0;
  }
  // Makes the drawing area and its window visible; the canvas then gets its
  // workstation.  1 when it has none.
  int Show(DM_ID window) {
    BdmSetBoolean(area_, DMA_visible, 0, 1);
    // A canvas made for an earlier preview is drawn on at once; a new one
    // gets its workstation when it is created.
    void* data = nullptr;
    if (DM_GetToolkitData(area_, DMA_WinHandle, &data) && data &&
        static_cast<DM_ToolkitWindow*>(data)->native) {
      w_->nativeWindow = static_cast<DM_ToolkitWindow*>(data)->native;
      if (KV_WorkspaceInitGraphics(w_) != 0) return 1;
    }
    if (!w_->workstation && window && !BdmGetBoolean(window, DMA_visible, 0)) DM_OpenWindow(window);
    for (int k = 0; k < 20 && !w_->workstation; ++k) DM_EventLoop(1);
    return w_->workstation ? 0 : 1;
  }
  tWspContext* get() const { return w_; }

 private:
  tWspContext* w_ = nullptr;
  DM_ID area_ = 0;
};

// Whether any workspace shows an environment shaded.
int AnyEnvironmentShaded(tWspContext*, void* argument) {
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  int graph = 0, on = 0;
  if (hooks->getEnvironmentShade && KV_GraphAdminGetEnvironmentGraphID(1, &graph) == 0 && graph &&
      hooks->getEnvironmentShade(graph, &on) == 0 && on == 1)
    *static_cast<bool*>(argument) = true;
  return 0;
}

void Message(const char* owner, long number, const char* parameter) {
  KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
             parameter ? parameter : "", MSG_PAR_END);
}

bool Readable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// The GIF file a picture shows ("": its picture object).
void ShowPictureFile(DM_ID picture, const char* file) {
  if (DM_Attribute a = KV_GetUserAttribute(".picturefile")) BdmSetString(picture, a, 0, file);
}

int ShowPDF(const char* document, bool fallback) {
  char reader[kPdfSize] = "";
  char path[kPdfSize] = "";
  if (document) std::snprintf(path, sizeof path, "%s", document);
  if (KV_OptionsGetPDFReaderPath(reader) != 0) {
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kReaderFailed, nullptr, MSG_PAR_STRING, reader,
               MSG_PAR_STRING, path, MSG_PAR_END);
    return kReaderFailed;
  }
  FlnEvaluatePath(reader, sizeof reader);
  FlnStandardize(reader, sizeof reader);
  const bool expanded = FlnEvaluatePath(path, sizeof path) == 0;
  FlnStandardize(path, sizeof path);
  if (!document || !expanded || !Readable(path)) {
    Message(kMain, kMissing, path);
    if (fallback) {
      char missing[kPdfSize];
      KV_BuildPDFDocumentName("MissingDocument", 1, missing);
      ShowPDF(missing, false);
    }
    return kMissing;
  }
  // The reader gets the document as one argument; the line is for the log.
  std::fprintf(stderr, "PDF reader: \"%s\" \"%s\"\n", reader, path);
  const char* argv[] = {reader, path, nullptr};
  int pid = -1;
  if (access(reader, X_OK) != 0 || PrcSpawn(argv, 0, &pid) != 0) {
    KV_Message(kMain, KV_SEV_ERROR, KV_MB_OK, kReaderFailed, nullptr, MSG_PAR_STRING, reader,
               MSG_PAR_STRING, path, MSG_PAR_END);
    return kReaderFailed;
  }
  return 0;
}

}  // namespace

extern "C" {

int KV_PreviewName(const char* path, char* out, int size) {
  if (!path || !out || size <= 0) return 1;
  FlnComponents parts{};
  if (FlnSplit(path, &parts) != 0 || !parts.fnc_name[0]) return 1;
  std::snprintf(parts.fnc_ext, sizeof parts.fnc_ext, ".GIF");
  char name[kNameSize];
  if (FlnBuild(&parts, nullptr, name, sizeof name) != 0) return 1;
  if (std::snprintf(out, static_cast<std::size_t>(size), "%s", name) >= size) return 1;
  return 0;
}

int KV_CheckGIF(const char* path) {
  if (!path || !Readable(path)) return 0;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  std::string bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kMaxPicture)
    bytes.append(buffer, n);
  std::fclose(file);
  // No preview is that large: such a file is not read as one.
  if (bytes.empty() || bytes.size() > kMaxPicture) return 0;
  // ImageMagick set up once: without it, a ping of a damaged picture keeps
  // the image information of its stream.
  static const bool initialised = [] {
    Magick::InitializeMagick(nullptr);
    return true;
  }();
  (void)initialised;
  // Read from memory: the path is never taken as ImageMagick's syntax.
  try {
    Magick::Image image;
    image.ping(Magick::Blob(bytes.data(), bytes.size()));
    return image.columns() > 0 && image.rows() > 0 ? 1 : 0;
  } catch (const Magick::Warning&) {
    return 1;
  } catch (const Magick::Exception&) {
    return 0;
  }
}

int KV_SetDefaultIcon() {
  DM_ID window = Obj(kFileSel);
  DM_ID picture = Child(window, "GB_Preview.BI_Preview");
  DM_ID none = Obj("TI_KV_NoPreview");
  if (!picture || !none) return 0;
  const int visible = BdmGetBoolean(picture, DMA_visible, 0);
  BdmSetBoolean(picture, DMA_visible, 0, 0);
  ShowPictureFile(picture, "");
  BdmSetObject(picture, DMA_picture, 0, none);
  BdmSetBoolean(picture, DMA_visible, 0, visible);
  return 0;
}

int KV_SavePreview(const char* path, long type) {
  if (!path) return 3;
  DM_ID window = Obj(kFileSel);
  DM_ID area = Child(window, "GB_Preview.C_WorkingArea");
  if (!area) return type == DST_POSTURE || type == DST_GEOMETRY ? 1 : 23;
  if (DM_ID picture = Child(window, "GB_Preview.BI_Preview"))
    BdmSetBoolean(picture, DMA_visible, 0, 0);
  const int rc = KV_SavePreviewOn(area, window, path, type);
  if (DM_ID picture = Child(window, "GB_Preview.BI_Preview")) {
    DM_ID check = Child(window, "CB_ShowPreview");
    if (!check || BdmGetBoolean(check, DMA_active, 0)) BdmSetBoolean(picture, DMA_visible, 0, 1);
  }
  return rc;
}

int KV_DeletePreview(const char* path) {
  char name[kNameSize];
  if (KV_PreviewName(path, name, sizeof name) != 0) return 1;
  struct stat st {};
  if (stat(name, &st) != 0) return 0;
  std::remove(name);
  return stat(name, &st) == 0 ? 67 : 0;
}

int KV_Preview(int item) {
  DM_ID window = Obj(kFileSel);
  DM_ID picture = Child(window, "GB_Preview.BI_Preview");
  DM_ID list = Child(window, "LB_Files");
  const int visible = picture ? BdmGetBoolean(picture, DMA_visible, 0) : 0;
  if (picture) BdmSetBoolean(picture, DMA_visible, 0, 0);
  if (!list || item < 1 || item > BdmGetInteger(list, DMA_itemcount, 0)) return 1;
  const char* text = BdmGetStringEx(list, DMA_content, static_cast<DM_UInt>(item), 0);
  if (DM_ID entry = Child(window, "ET_FileToOpen"))
    BdmSetString(entry, DMA_content, 0, text ? text : "");
  // The list holds names; the data set lies in the selection's directory.
  char path[kPdfSize];
  char name[kNameSize];
  if (KV_GetCurrentSelectedPath(path, sizeof path, 0) != 0 ||
      KV_PreviewName(path, name, sizeof name) != 0)
    return 1;
  KV_SetDefaultIcon();
  if (picture && KV_CheckGIF(name)) ShowPictureFile(picture, name);
  if (picture) BdmSetBoolean(picture, DMA_visible, 0, visible);
  return 0;
}

int KV_GeneratePreview() {
  int answer = 0;
  KV_Message(kFileSel, KV_SEV_QUERY, KV_MB_YESNO, 7, &answer, MSG_PAR_END);
  if (answer == KV_ANS_NO) return 0;
  DM_ID window = Obj(kFileSel);
  DM_ID list = Child(window, "LB_Files");
  DM_ID types = Child(window, "MT_DataSetType");
  if (!list) return 0;
  long type = DST_POSTURE;
  if (types) {
    const int active = BdmGetInteger(types, DMA_activeitem, 0);
    if (active >= 1) type = BdmGetInteger(types, DMA_userdata, static_cast<DM_UInt>(active));
  }
  // Each selected name as a full path in the selection's directory.
  std::vector<std::string> paths;
  DM_ID entry = Child(window, "ET_FileToOpen");
  const int count = BdmGetInteger(list, DMA_itemcount, 0);
  for (int k = 1; k <= count; ++k) {
    if (!BdmGetBoolean(list, DMA_active, static_cast<DM_UInt>(k))) continue;
    const char* text = BdmGetStringEx(list, DMA_content, static_cast<DM_UInt>(k), 0);
    if (entry) BdmSetString(entry, DMA_content, 0, text ? text : "");
    char path[kPdfSize];
    if (KV_GetCurrentSelectedPath(path, sizeof path, 0) == 0)
      paths.push_back(path);
    else
      Message(kFileSel, kNotLoaded, text);
  }
  if (paths.empty()) return 0;
  const int rc = KV_GeneratePreviewPaths(type, paths, Child(window, "GB_Preview.C_WorkingArea"),
                                         window, kFileSel);
  return rc < 0 ? -rc : 0;
}

int KV_BuildPDFDocumentName(const char* name, int inManualDirectory, char* out) {
  if (!out) return 0;
  const char* language = std::getenv("KMSLANG");
  const bool german = language && std::strcmp(language, "deutsch") == 0;
  std::snprintf(out, kPdfSize, "%s%s-%s.pdf", inManualDirectory ? "%KORVEL_RT%/manual/pdf/" : "",
                name ? name : "", german ? "deutsch" : "english");
  return 0;
}

int KV_ShowPDFDocument(const char* path) { return ShowPDF(path, true); }

}  // extern "C"

int KV_SavePreviewOn(DM_ID area, DM_ID window, const char* path, long type) {
  if (!path) return 3;
  if (type != DST_POSTURE && type != DST_GEOMETRY) return 23;
  if (!area) return 1;
  bool shaded = false;
  KV_CallFuncForAllWorkspaces(AnyEnvironmentShaded, &shaded);
  PreviewWorkspace preview;
  if (preview.Create(area, window,
                     type == DST_POSTURE ? KV_WSP_PREVIEW_POSTURE : KV_WSP_PREVIEW_GEOMETRY) != 0)
    return 1;
  // The manikin's show states, given back at the end.
  KDS_Manikin record = nullptr;
  int32_t hidden[3] = {0, 0, 0};
  bool remembered = false;
  struct Restore {
    KDS_Manikin* record;
    int32_t* hidden;
    bool* remembered;
    ~Restore() {
      if (*remembered)
        for (int k = 0; k < 3; ++k) KDS_Manikin_ShowPart(*record, kParts[k], hidden[k]);
    }
  } restore{&record, hidden, &remembered};
  int kind = KV_UPD_ENVIRONMENTS;
  int graph = 0;
  if (type == DST_POSTURE) {
    long manikin = 0;
    if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 10;
    if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0 || !graph) return 23;
    record = KV_DisplayManikinRecord(graph);
    if (record) {
      remembered = true;
      for (int k = 0; k < 3; ++k)
        if (KDS_Manikin_GetShowPart(record, kParts[k], &hidden[k]) != 0) remembered = false;
      if (remembered)
        for (int part : kParts) KDS_Manikin_ShowPart(record, part, 0);
    }
    kind = KV_UPD_ACTIVE_MANIKIN;
  }
  if (preview.Show(window) != 0) return 1;
  tWspContext* w = preview.get();
  if (type == DST_POSTURE) {
    KV_WorkspaceUnDisplayVestra(w, 0xfff9);
    // The preview shows the active manikin alone.
    const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
    if (hooks->displayManikin && hooks->displayManikin(w->workstation, graph, 1) != 0) return 1;
    KV_WspSetManikinShadeMode(area, 0);
  } else {
    KV_WorkspaceUnDisplayVestra(w, 0xfff7);
    if (shaded) KV_WspSetGeometryShadeMode(area, 0);
  }
  UpdateWorkspace(w, kind);
  KV_ZoomFillWspContext(w, 3, 0, 0);
  char name[kNameSize];
  if (KV_PreviewName(path, name, sizeof name) != 0) return 1;
  std::unique_ptr<Magick::Image> image = GetWspWindowImage(w, 1.0, 1.0, 0);
  const bool written = image && WriteGif87(image.get(), name);
  BdmSetBoolean(area, DMA_visible, 0, 0);
  return written ? 0 : 1;
}

namespace {

// Removes the environment's geometry from the scene (environment 1); 0, or
// the clearing's code.
int ClearScene() {
  int envGraph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0) return 0;
  return KV_GetGeoOps()->clearEnvironment(envGraph);
}

}  // namespace

namespace {
int (*g_clearManikins)() = nullptr;
}  // namespace

void KV_PreviewSetClearManikins(int (*clear)()) { g_clearManikins = clear; }

int KV_GeneratePreviewPaths(long type, const std::vector<std::string>& paths, DM_ID area,
                            DM_ID window, const char* owner) {
  if (type != DST_POSTURE && type != DST_GEOMETRY) return -23;
  // Every preview starts from a scene without environment geometry.
  if (ClearScene() != 0) return -23;
  if (type == DST_GEOMETRY) {
    if (!g_clearManikins || g_clearManikins() != 0) return -23;
  }
  if (DM_ID progress = Obj("W_KV_UpdateProgress")) BdmSetInteger(progress, DMA_ytop, 0, 70);
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_GeneratePreviewTitle");
  KV_UpdateProgressShow();
  int written = 0;
  const std::size_t count = paths.size();
  for (std::size_t i = 0; i < count; ++i) {
    int aborted = 0;
    KV_UpdateProgress(static_cast<int>(i * 100 / count), &aborted);
    if (aborted) break;
    if (DM_ID entry = Child(window, "ET_FileToOpen")) {
      const std::size_t slash = paths[i].find_last_of('/');
      BdmSetString(entry, DMA_content, 0,
                   paths[i].c_str() + (slash == std::string::npos ? 0 : slash + 1));
    }
    if (type == DST_GEOMETRY) ClearScene();
    if (KV_CallHook(KV_GetManikinDataOps()->loadDataSet, type, paths[i].c_str()) != 0) {
      Message(owner, kNotLoaded, paths[i].c_str());
      continue;
    }
    if (KV_SavePreviewOn(area, window, paths[i].c_str(), type) != 0) {
      Message(owner, kPreviewFailed, paths[i].c_str());
      continue;
    }
    ++written;
  }
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleStr("");
  if (type == DST_GEOMETRY) ClearScene();
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  return written;
}
