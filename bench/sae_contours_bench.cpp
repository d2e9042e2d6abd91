// One H30 change of the J941/J1052 window with both eye percentiles, the
// headroom contours of both percentiles and all seven H-point curves shown
// (every contour object deleted and created again through the geometry
// modules, with its display object and protection) beside the bare SAE
// computations of the same contours: the cost of the store and display
// updates.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/vehicle/saetempl.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/tools/sae_tools.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/standard_body_installation.h"

namespace {

void Environment() {
  static const bool ready = [] {
    static korvel_test::StandardBodyInstallation installation;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0)
      std::abort();
    KV_SAETemplInit();
    SAEJ941Data d{};
    d.h30 = 266;
    d.l40 = 25;
    d.ahp = {-861.17, 0, -266};
    d.bofrp = {-954.19, 0, -85.56};
    d.swc = {-454.19, 0, 400};
    KV_SAETemplSetJ941(&d);
    auto on = [](const char* path) { BdmSetBoolean(KV_FindObject(path), DMA_active, 0, 1); };
    on("W_KV_SAE_J941_J1052.CB_ShowEyeEllipse");
    on("W_KV_SAE_J941_J1052.CB_ShowHeadroom");
    on("W_KV_SAEDisplay.GB_SAE_HCurves.CB_ShowPercentiles_All");
    BdmSetInteger(KV_FindObject("W_KV_SAE_J941_J1052.GB_SAEDetailsEye.MT_EyePercentil"),
                  DMA_activeitem, 0, 3);
    BdmSetInteger(KV_FindObject("W_KV_SAE_J941_J1052.GB_SAEDetailsHeadroom.MT_HeadroomPercentil"),
                  DMA_activeitem, 0, 3);
    return true;
  }();
  (void)ready;
}

void H30ChangeInTheWindow(benchmark::State& state) {
  Environment();
  DM_ID field = KV_FindObject("W_KV_SAE_J941_J1052.GB_DesignParameters.ET_H30");
  int k = 0;
  for (auto _ : state) {
    BdmSetString(field, DMA_content, 0, (k++ % 2) ? "266.0" : "300.0");
    KV_SAEJ941J1052Modified(2);
    KV_SAETemplUpdateParts(1000);
  }
}
BENCHMARK(H30ChangeInTheWindow)->Unit(benchmark::kMillisecond);

// The same contours' points from the SAE functions alone.
void BareComputations(benchmark::State& state) {
  double sum = 0;
  int k = 0;
  for (auto _ : state) {
    const double h30 = (k++ % 2) ? 266.0 : 300.0;
    for (int p : {95, 99})
      for (int t : {1, -1}) {
        t3DPoint c{};
        SAE_GetEyeEllipseCenterPoint(h30, 25, -266, -954.19, 0, 500, 0, 0, t, 1, 0, &c);
        double x = 0, y = 0, z = 0, a[3] = {0, 0, 0};
        SAE_GetEyeEllipseAxisLength(1, t, p, &x, &y, &z);
        SAE_GetEyeEllipseOrientAxis(0, 1, &a[0], &a[1], &a[2]);
        for (int s = 0; s < 3 * 61; ++s) sum += c.x + x * std::cos(s * 0.1) + y * std::sin(s);
      }
    for (int p : {95, 99}) {
      t3DPoint c{};
      SAE_GetHeadroomCenterPoint(h30, 25, -266, -954.19, 500, 0, 0, 0, 1, 1, 0, &c);
      double w = 0, x = 0, y = 0, z = 0;
      SAE_GetHeadroomAxisLength(1, p, &w, &x, &y, &z);
      for (int s = 0; s < 156; ++s) sum += c.x + x * std::cos(s * 0.1);
    }
    for (int curve = 0; curve < 7; ++curve)
      for (int i = 0; i <= 10; ++i) {
        t3DPoint pt{};
        SAE_GetHPointCurvePoint(126.999 + i * 27.8, -954.19, 0, -266, curve, 1, &pt);
        sum += pt.x;
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BareComputations)->Unit(benchmark::kMicrosecond);

}  // namespace
