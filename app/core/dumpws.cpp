// Pictures of the workspaces written to image files.
#include "app/core/dumpws.h"

// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <Magick++.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/core/zoomlights.h"
#include "base/baseutils.h"
#include "base/file_detail.h"
#include "graphic/bdm.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/kgl.h"

namespace {

constexpr int kBadName = 2;
constexpr int kNotWritten = 196;
constexpr int kNotSaved = 4103;  // "%1% cannot be saved: %2%."

// The image format of a file name: its extension in capitals, when
// ImageMagick writes that format; empty otherwise.
std::string FormatOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot + 1 >= name.size() || dot == (slash == std::string::npos ? 0 : slash + 1))
    return "";
  std::string format = name.substr(dot + 1);
  for (char& c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  try {
    const Magick::CoderInfo info(format);
    if (!info.isWritable()) return "";
  } catch (const Magick::Exception&) {
    return "";
  }
  return format;
}

// <stem>_<n>.<ext> beside the name.
std::string Numbered(const std::string& name, int n) {
  const std::size_t dot = name.find_last_of('.');
  return name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
}

// Encodes the picture in the format and writes the bytes to the file.  The
// encoder gets no file name: a name is never read as ImageMagick's format
// prefixes, scene ranges or pipes.
int Write(Magick::Image* image, const std::string& format, const std::string& path) {
  Magick::Blob blob;
  try {
    image->magick(format);
    image->write(&blob);
  } catch (const Magick::Warning&) {
    // A warning leaves the encoded picture in the blob.
  } catch (const Magick::Exception&) {
    return kBadName;
  }
  if (blob.length() == 0) return kBadName;
  // Written beside the name and renamed into place: an earlier picture stays
  // whole until the new one is complete.
  // The cause stays noted for the caller's message (file_detail).
  return file_detail::WriteBeside(path, blob.data(), blob.length()) == 0 ? 0 : kNotWritten;
}

// The picture of a workstation at `scale` times its window's size, top row
// first.  A display result code when reading it back fails.
int Capture(KDS_Workst ws, double scale, double pixelFactor, int print,
            std::unique_ptr<Magick::Image>* out) {
  int32_t w = 0, h = 0;
  if (int32_t rc = KDS_IntUtil_Workst_Inq_Window_Size(ws, &w, &h)) return rc;
  if (!(scale > 0)) scale = 1.0;
  if (!(pixelFactor > 0)) pixelFactor = 1.0;
  const double sw = w * scale, sh = h * scale;
  if (!(sw >= 1 && sh >= 1 && sw < 65536 && sh < 65536)) return 42;
  const int32_t width = static_cast<int32_t>(sw), height = static_cast<int32_t>(sh);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height) * 3);
  if (int32_t rc = KDS_Workst_GetPixelData(ws, width, height, pixelFactor / scale, print ? 1 : 0,
                                           rgb.data()))
    return rc;
  try {
    auto image = std::make_unique<Magick::Image>();
    image->read(static_cast<std::size_t>(width), static_cast<std::size_t>(height), "RGB",
                Magick::CharPixel, rgb.data());
    image->flip();  // the pixel data's first row is the picture's bottom row
    *out = std::move(image);
  } catch (const Magick::Exception&) {
    return 7;
  }
  return 0;
}

// Fits a parallel 3D view to a world box, keeping its direction: the box's
// centre becomes the view's centre and the window (of the picture's
// proportions) holds the eight corners projected on the view plane with 5 %
// to spare on the tighter side, as filling a workspace does.  Nothing
// changes for an empty box or one without extent.
int FitViewToBox(KDS_View view, const KDS_MinMaxBox& box, int width, int height) {
  const float lo[3] = {box.xmin, box.ymin, box.zmin}, hi[3] = {box.xmax, box.ymax, box.zmax};
  for (int a = 0; a < 3; ++a)
    if (!(hi[a] > lo[a]) || hi[a] - lo[a] > 1e19f) return 0;
  float direction[6];
  if (int32_t rc = KDS_View_InqDirection(view, direction)) return rc;
  // The view-plane axes: u = up x n (right), v = n x u (up).
  double n[3] = {direction[0], direction[1], direction[2]};
  const double up[3] = {direction[3], direction[4], direction[5]};
  auto unit = [](double* x) {
    const double l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (l > 0)
      for (int i = 0; i < 3; ++i) x[i] /= l;
    return l > 0;
  };
  if (!unit(n)) return 0;
  double u[3] = {up[1] * n[2] - up[2] * n[1], up[2] * n[0] - up[0] * n[2],
                 up[0] * n[1] - up[1] * n[0]};
  if (!unit(u)) return 0;
  const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                       n[0] * u[1] - n[1] * u[0]};
  double centre[3], hu = 0, hv = 0;
  for (int a = 0; a < 3; ++a) centre[a] = (static_cast<double>(lo[a]) + hi[a]) / 2;
  for (int k = 0; k < 8; ++k) {
    double d[3];
    for (int a = 0; a < 3; ++a) d[a] = ((k >> a) & 1 ? hi[a] : lo[a]) - centre[a];
    hu = std::max(hu, std::fabs(d[0] * u[0] + d[1] * u[1] + d[2] * u[2]));
    hv = std::max(hv, std::fabs(d[0] * v[0] + d[1] * v[1] + d[2] * v[2]));
  }
  hu *= 1.05;
  hv *= 1.05;
  const double ratio = static_cast<double>(height) / width;
  if (hv <= hu * ratio)
    hv = hu * ratio;
  else
    hu = hv / ratio;
  const float part[7] = {static_cast<float>(-hu),       static_cast<float>(hu),
                         static_cast<float>(-hv),       static_cast<float>(hv),
                         static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                         static_cast<float>(centre[2])};
  return KDS_View_DisplayPart(view, part);
}

// Widens `box` by `other`.
void Unite(KDS_MinMaxBox* box, const KDS_MinMaxBox& other) {
  box->xmin = std::min(box->xmin, other.xmin);
  box->xmax = std::max(box->xmax, other.xmax);
  box->ymin = std::min(box->ymin, other.ymin);
  box->ymax = std::max(box->ymax, other.ymax);
  box->zmin = std::min(box->zmin, other.zmin);
  box->zmax = std::max(box->zmax, other.zmax);
}

struct Printable {
  std::vector<tWspContext*> list;
};
// A workspace of a closed window (the sight analysis keeps its eyes for the
// next opening) is not on the screen and not in the picture.
int CollectPrintable(tWspContext* w, void* argument) {
  const int type = w->input.type;
  const bool shown = !w->window || BdmGetClass(w->window) != DMC_window ||
                     BdmGetBoolean(w->window, DMA_visible, 0);
  if (w->workstation && shown && type >= KV_WSP_3D && type <= KV_WSP_CAMERA)
    static_cast<Printable*>(argument)->list.push_back(w);
  return 0;
}

// The scene drawn once, with no workspace open: environments and every
// manikin of the kernel in an offscreen workstation, seen in the default
// view's direction and framed so that everything drawn is in the picture.
//
// The offscreen window and its workstation are made once and kept for the
// next picture: a drawing context made and destroyed for every picture
// leaves driver memory behind (about 1 MB a picture with Mesa), so a job
// that makes pictures in a loop would grow without end.  What a picture
// shows on the workstation is taken off it again when the picture is done.
class Offscreen {
 public:
  ~Offscreen() {
    for (KDS_Manikin& record : records_) KDS_Manikin_Delete(&record);
    const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
    if (ws_ && hooks->displayEnvironment)
      for (int graphID : environments_) hooks->displayEnvironment(ws_, graphID, 0);
    if (ws_ && hooks->displayManikin)
      for (int graphID : hookGraphs_) hooks->displayManikin(ws_, graphID, 0);
  }
  int Draw(std::unique_ptr<Magick::Image>* image) {
    Kept& kept = KeptWorkstation();
    if (kept.ws && !KDS_Workst_Exist(kept.ws)) kept.ws = nullptr;
    if (kept.window && !kglWindowExists(kept.window)) kept.window = nullptr;
    if (!kept.ws) {
      if (kept.window) kglDestroyWindow(kept.window);
      kept.window = kglCreateWindow(KV_DUMP_WIDTH, KV_DUMP_HEIGHT);
      if (!kept.window) return KDS_ERR_WINDOW_CONNECT;
      const KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
      if (int32_t rc = KDS_Workst_Open(kept.window, &attr, &kept.ws)) {
        kglDestroyWindow(kept.window);
        kept.window = nullptr;
        kept.ws = nullptr;
        return rc;
      }
    }
    ws_ = kept.ws;
    // The lights and the world coordinate system that a workspace gets.
    if (int rc = KV_InitStartSceneOnce()) return rc;
    tWspContext context{};
    context.input.type = KV_WSP_3D;
    context.clientWidth = KV_DUMP_WIDTH;
    context.clientHeight = KV_DUMP_HEIGHT;
    KDS_ViewData3D data{};
    if (int rc = KV_InitDefaultView(&context, &data)) return rc;
    if (int32_t rc = KDS_View_Create(KDS_VIEW_3D, &data, &view_)) return rc;
    if (int32_t rc = KDS_Workst_View(ws_, view_)) return rc;
    const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
    if (hooks->displayEnvironment)
      for (const void* r = KV_GraphAdminFirst(KV_GA_ENVIRONMENT); r; r = KV_GraphAdminNext(r)) {
        const int graphID = static_cast<const tGAEnvElement*>(r)->graphID;
        environments_.push_back(graphID);
        if (hooks->displayEnvironment(ws_, graphID, 1) == 0)
          KV_DisplayEnvironmentForPicture(ws_, graphID);
      }
    if (int rc = ShowManikins(hooks)) return rc;
    if (int rc = Capture(ws_, 1.0, 1.0, 0, image)) return rc;
    // The records made here know their skin materials once drawn: they get
    // the display preferences of the configuration.  Then the view is fitted
    // to what the first picture drew, and the scene is drawn again.
    if (!records_.empty()) ApplyPreferences();
    if (!hookShown_.empty()) ApplyPreferencesToShown();
    if (int rc = FitViewToBox(view_, Drawn(hooks), KV_DUMP_WIDTH, KV_DUMP_HEIGHT)) return rc;
    return Capture(ws_, 1.0, 1.0, 0, image);
  }

 private:
  // A manikin that the display already shows is displayed through its hook;
  // the others get a record of their own for this picture.  Records are made
  // for the active manikin only, so each one is made active in turn.
  int ShowManikins(const tWspDisplayHooks* hooks) {
    tListObject all{};
    if (KVS_GetAllManikins(&all.manikins) != KVSERR_OK) return 1;
    long active = 0;
    if (KVS_GetActiveManikin(&active) != KVSERR_OK) active = 0;
    int rc = 0;
    for (int i = 0; i < all.manikins.count && rc == 0; ++i) {
      const long id = all.manikins.ids[i];
      int graphID = 0;
      if (hooks->displayManikin && id == static_cast<int>(id) &&
          KV_GraphAdminGetManikinGraphID(static_cast<int>(id), &graphID) == 0 && graphID) {
        // Drawn as the kernel holds the manikin now.
        if (hooks->updateManikin) hooks->updateManikin(graphID);
        hookGraphs_.push_back(graphID);
        rc = hooks->displayManikin(ws_, graphID, 1);
        if (rc == 0) hookShown_.push_back(id);
        continue;
      }
      KDS_Manikin record = nullptr;
      if (KVS_SetActiveManikin(id) != KVSERR_OK) {
        rc = 1;
        break;
      }
      rc = KDS_Manikin_Create(id, &record);
      if (rc == 0) {
        records_.push_back(record);
        ids_.push_back(id);
        rc = KDS_Manikin_Display(record, ws_);
      }
    }
    if (active > 0) KVS_SetActiveManikin(active);
    DestroyListObjectCont(&all, LT_MANIKINS);
    return rc;
  }

  // The box of everything the workstation shows: the records made here,
  // the manikins and environments shown through the display's hooks.
  KDS_MinMaxBox Drawn(const tWspDisplayHooks* hooks) const {
    KDS_MinMaxBox all{1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
    KDS_MinMaxBox box{};
    for (KDS_Manikin record : records_) {
      int32_t empty = 1;
      if (KDS_Manikin_GetMinMaxBox(record, ws_, &empty, &box) == 0 && !empty) Unite(&all, box);
    }
    if (hooks->manikinBox)
      for (const void* r = KV_GraphAdminFirst(KV_GA_MANIKIN); r; r = KV_GraphAdminNext(r))
        if (hooks->manikinBox(ws_, static_cast<const tGAManikin*>(r)->graphID, &box) == 0)
          Unite(&all, box);
    if (hooks->environmentBox)
      for (const void* r = KV_GraphAdminFirst(KV_GA_ENVIRONMENT); r; r = KV_GraphAdminNext(r))
        if (hooks->environmentBox(ws_, static_cast<const tGAEnvElement*>(r)->graphID, &box) == 0)
          Unite(&all, box);
    return all;
  }

  // Each record is entered in the graphic administration, under a graph
  // identifier no workspace uses, for the time of the preferences' call.
  void ApplyPreferences() {
    long active = 0;
    if (KVS_GetActiveManikin(&active) != KVSERR_OK) active = 0;
    static KDS_Manikin shown = nullptr;
    KV_PrefmanSetRecordLookup([](int graph) { return graph == kGraph ? shown : nullptr; });
    for (std::size_t k = 0; k < records_.size(); ++k) {
      shown = records_[k];
      const tGAManikin entry{static_cast<int>(ids_[k]), kGraph};
      if (KVS_SetActiveManikin(ids_[k]) != KVSERR_OK || KV_GraphAdminInsertManikin(&entry) != 0)
        continue;
      KV_PrefmanUpdateFromConfig(0);
      KV_PrefmanDeleteKDSManikin(kGraph);
      KV_GraphAdminDeleteManikin(kGraph);
    }
    KV_PrefmanSetRecordLookup(nullptr);
    shown = nullptr;
    if (active > 0) KVS_SetActiveManikin(active);
  }
  // The display's own records learn their skin materials at their first
  // drawing as well (a batch run draws them here first): the preferences
  // of the configuration are applied to them again, each made active in
  // turn.
  void ApplyPreferencesToShown() {
    long active = 0;
    if (KVS_GetActiveManikin(&active) != KVSERR_OK) active = 0;
    for (long id : hookShown_)
      if (KVS_SetActiveManikin(id) == KVSERR_OK) KV_PrefmanUpdateFromConfig(0);
    if (active > 0) KVS_SetActiveManikin(active);
  }
  static constexpr int kGraph = -1;

  struct Kept {
    KglWindow* window = nullptr;
    KDS_Workst ws = nullptr;
  };
  static Kept& KeptWorkstation() {
    static Kept kept;
    return kept;
  }

  KDS_Workst ws_ = nullptr;  // the kept workstation
  std::vector<int> environments_;  // graph identifiers shown here for this picture
  std::vector<int> hookGraphs_;
  KDS_View view_ = nullptr;  // views live until the display ends
  std::vector<KDS_Manikin> records_;
  std::vector<long> ids_;        // the manikins of the records
  std::vector<long> hookShown_;  // the manikins shown through the display's hook
};

// Every printable workspace's picture; numbered: each file numbered by its
// workspace, also a single one.
int DumpWorkspaces(const char* name, bool numbered);

}  // namespace

extern "C" {

int KV_CmdDumpAllWorkspaces(const char* name) { return DumpWorkspaces(name, false); }

int KV_CmdDumpWorkspacesNumbered(const char* name) { return DumpWorkspaces(name, true); }

}  // extern "C"

namespace {

int DumpWorkspaces(const char* name, bool numbered) {
  const std::string path = name ? name : "";
  const std::string format = FormatOf(path);
  if (format.empty()) return kBadName;
  Printable printable;
  KV_CallFuncForAllWorkspaces(CollectPrintable, &printable);
  std::unique_ptr<Magick::Image> image;
  if (printable.list.empty()) {
    Offscreen scene;
    if (int rc = scene.Draw(&image)) return rc;
    return Write(image.get(), format, numbered ? Numbered(path, 1) : path);
  }
  const bool several = numbered || printable.list.size() > 1;
  for (std::size_t k = 0; k < printable.list.size(); ++k) {
    if (int rc = Capture(printable.list[k]->workstation, 1.0, 1.0, 0, &image)) return rc;
    const std::string file = several ? Numbered(path, static_cast<int>(k) + 1) : path;
    if (int rc = Write(image.get(), format, file)) return rc;
  }
  return 0;
}

}  // namespace

extern "C" {

int KV_DumpWsMacroCommand(const char* command, const char* const argv[], int* rc) {
  if (!command || std::string(command) != "DumpWorkspaces") return 0;
  if (!rc) return 1;  // only whether it is this command
  std::string earlier;
  file_detail::TakeWriteFailure(&earlier);  // not this picture's
  const int code =
      KV_CmdDumpAllWorkspaces(std::string(argv[1] ? argv[1] : "").substr(0, 255).c_str());
  *rc = code;
  // The picture that was not written and why.
  std::string path;
  if (const std::string why = file_detail::TakeWriteFailure(&path); code != 0 && !why.empty())
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNotSaved, nullptr, MSG_PAR_STRING,
               path.c_str(), MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
  return 1;
}

}  // extern "C"

std::unique_ptr<Magick::Image> GetWspWindowImage(tWspContext* workspace, double scale,
                                                 double pixelFactor, int print) {
  std::unique_ptr<Magick::Image> image;
  if (!workspace || !workspace->workstation) return image;
  if (Capture(workspace->workstation, scale, pixelFactor, print, &image) != 0) image.reset();
  return image;
}
