/*
 * Moves the logo settings between the dialog window and the manikin display's logo record.
 * Applying reads the window's fields, loads the picture when the logo is switched on, replaces the
 * stored image and redraws the active manikin; showing goes the other way, from the record to the
 * fields. The file selection just puts a path in the name field, so a picture is loaded when the
 * settings are applied. Errors go through one helper that shows the message and hands its number
 * back as the result.
 */
#include "app/vehicle/manlogo.h"

// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <Magick++.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_ManikinLogo";
constexpr const char* kModule = "LOGO";
constexpr int kPathSize = 256;
// Start directory of the file selection, kept between calls; it is empty until the first selection
// fills it with the user's profile directory.
char g_directory[kPathSize];

int Show(long number, const char* path = nullptr) {
  if (path)
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     path, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

DM_ID Field(const char* name) {
  return KV_FindObject((std::string(kWindow) + ".GB_LogoDef." + name).c_str());
}

// The field's number, or the default (and the field shows it).
double Number(const char* name, double fallback, const char* fallbackText) {
  DM_ID field = Field(name);
  const char* text = field ? BdmGetStringEx(field, DMA_content, 0, 0) : "";
  double value = 0;
  // StrToDouble reports success with 0. A text that converts to a non-finite value is refused too,
  // so the record gets finite numbers; "abc" in ET_ScalX gives 1.0 and the field then reads "1.0".
  if (text && *text && StrToDouble(text, &value) == 0 && std::isfinite(value)) return value;
  if (field) BdmSetString(field, DMA_content, 0, fallbackText);
  return fallback;
}

void ShowNumber(const char* name, double value) {
  char text[64];
  if (StrFromDoubleDP(text, sizeof text, value, 2) != 0)
    std::snprintf(text, sizeof text, "%.2f", value);
  if (DM_ID field = Field(name)) BdmSetString(field, DMA_content, 0, text);
}

// The ImageMagick coder of a raster picture by its signature, or null: only
// these coders are ever asked to read, so that no file can reach the coders
// that run programs, read scripts or fetch other files.
const char* RasterCoder(const std::string& path) {
  unsigned char b[8] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(b), sizeof b);
  // A missing or short file gives a small count. Each test below first checks that enough bytes
  // were read, so bytes that merely stayed zero cannot match.
  const std::streamsize n = in.gcount();
  if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return "PNG";
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "JPEG";
  if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                 (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
    return "TIFF";
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
    return "GIF";
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return "BMP";
  if (n >= 2 && b[0] == 0x01 && b[1] == 0xDA) return "SGI";
  return nullptr;
}

Magick::Image* ReadPicture(const std::string& path) {
  const char* coder = RasterCoder(path);
  if (!coder) return nullptr;
  // The static initialiser runs once, before the first picture is read, so the limits hold for
  // each read that follows.
  static const bool limited = [] {
    Magick::InitializeMagick(nullptr);
    Magick::ResourceLimits::width(16384);
    Magick::ResourceLimits::height(16384);
    Magick::ResourceLimits::memory(256ull * 1024 * 1024);
    Magick::ResourceLimits::map(256ull * 1024 * 1024);
    return true;
  }();
  (void)limited;
  try {
    auto* image = new Magick::Image();
    try {
      // The coder prefix makes the library use that coder instead of choosing one by the file
      // extension: a JPEG file named with .png is still read as JPEG.
      image->read(std::string(coder) + ":" + path);
    } catch (const Magick::Warning&) {
    }
    // A warning still leaves a usable image and arrives here; an image without pixels counts as a
    // failure.
    if (image->columns() == 0 || image->rows() == 0) {
      delete image;
      return nullptr;
    }
    return image;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

int KV_SetLogoParameter(void) {
  KDS_LogoData data{};
  // Starts from the stored record, so a member that is not set below keeps its value.
  KDS_Manikin_GetLogoData(&data);
  DM_ID on = KV_FindObject("W_KV_ManikinLogo.RB_LogoOn");
  data.on = on && BdmGetBoolean(on, DMA_active, 0) ? 1 : 0;
  data.reserved = 0;
  data.scaleX = Number("ET_ScalX", 1.0, "1.0");
  data.scaleY = Number("ET_ScalY", 1.0, "1.0");
  data.offsetX = Number("ET_OffsetX", 0.0, "0.0");
  data.offsetY = Number("ET_OffsetY", 0.0, "0.0");
  Magick::Image* picture = nullptr;
  if (data.on) {
    DM_ID logo = Field("ET_Logo");
    std::string text = logo ? BdmGetStringEx(logo, DMA_content, 0, 0) : "";
    text = text.substr(0, kPathSize - 1);
    if (text.empty()) return Show(14);
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s", text.c_str());
    if (FlnEvaluatePath(path, sizeof path) != 0) return Show(280);
    FlnComponents parts{};
    if (FlnSplit(path, &parts) != 0) return Show(280);
    // A name with neither directory nor drive gets the home directory in front. The joined path
    // must fit the buffer with its terminator: a home of 250 characters, the slash and a name of
    // 10 make 261, which ends in 280.
    if (!parts.fnc_dir[0] && !parts.fnc_drive[0]) {
      char home[kPathSize];
      KV_UserProfileDir(home, sizeof home);
      std::string full = home;
      if (!full.empty() && full.back() != '/') full += '/';
      full += path;
      if (full.size() >= sizeof path) return Show(280);
      std::snprintf(path, sizeof path, "%s", full.c_str());
    }
    if (logo) BdmSetString(logo, DMA_content, 0, path);
    if (FileExists(path) != 1) return Show(221, path);
    picture = ReadPicture(path);
    if (!picture) return Show(573, path);
  }
  // The checks of the name and the picture all come before this line, so a wrong entry leaves the
  // former logo in place. With the logo off, picture is null and the record is stored without an
  // image.
  KDS_Manikin_FreeLogoImage();
  data.image = picture;
  if (KDS_Manikin_SetLogoData(&data) != 0) return Show(215);
  long manikin = 0;
  // Without an active manikin the settings are stored all the same; there is just nothing to
  // redraw, and that is a success.
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 0;
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return Show(215);
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) return Show(215);
  UpdateExistingWorkspaces(4);
  return 0;
}

int KV_GetLogoParameter(void) {
  KDS_LogoData data{};
  if (KDS_Manikin_GetLogoData(&data) != 0) return Show(216);
  ShowNumber("ET_ScalX", data.scaleX);
  ShowNumber("ET_ScalY", data.scaleY);
  ShowNumber("ET_OffsetX", data.offsetX);
  ShowNumber("ET_OffsetY", data.offsetY);
  DM_ID on = KV_FindObject("W_KV_ManikinLogo.RB_LogoOn");
  DM_ID off = KV_FindObject("W_KV_ManikinLogo.RB_LogoOff");
  if (on) BdmSetBoolean(on, DMA_active, 0, data.on ? 1 : 0);
  if (off) BdmSetBoolean(off, DMA_active, 0, data.on ? 0 : 1);
  return 0;
}

int KV_SelectLogoName(void) {
  if (!g_directory[0]) KV_UserProfileDir(g_directory, sizeof g_directory);
  const char* button = KV_GetStringFromISA("TX_KV_Open");
  const char* title = KV_GetStringFromISA("TX_KV_SelectLogoName");
  // The callback captures nothing, so it converts to a plain function pointer.
  if (KV_FileSelect(
          button ? button : "Open", title ? title : "", 0, 0,
          [](const char* path) {
            if (!path) return Show(23);
            if (DM_ID logo = Field("ET_Logo")) BdmSetString(logo, DMA_content, 0, path);
            return 0;
          },
          g_directory, sizeof g_directory, nullptr) == 3)
    return Show(217);
  return 0;
}

}  // extern "C"
