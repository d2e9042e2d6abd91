// Writes the cockpit of examples/cad_environment.tcl as IGES with Open
// CASCADE's IGES writer (built and run by make_cockpit beside this file):
//
//   RIM    a steering wheel, a rim (a torus of 180 mm major and 15 mm minor
//          radius) with a spoke of 12 mm radius across it, and over the rim
//          the two grip regions where drivers hold it, red, on level 1;
//   LEVER  a gear lever, a shaft of 10 mm radius and 220 mm length with a
//          knob (a cylinder of 20 mm radius and 40 mm height) over its top,
//          green, on level 2;
//   FLOOR  the heel rest surface, a level face H30 below the H-point, grey,
//          on level 3;
//   PEDAL  the accelerator pedal's pad, a face rising from the floor at the
//          accelerator heel point, black, on level 4.
//
// Millimetres, x forward, y left, z up, with the manikin's H-point at the
// origin, the seat reference point.  The floor and the pedal sit where a car
// package puts them for a driver whose H-point is there: H30, the H-point's
// height above the heel rest surface, is the mean that Porter & Gyi's (1998,
// Table 7) drivers chose, 301 mm; the pedal reference point (PRP, on the
// pad's midline 200 mm from the heel rest surface) lies where the UMTRI
// equation of the IIHS ATD positioning procedure seats the 95th-percentile
// man (the procedure's stature for him, 1870 mm) with his H-point on the
// seat reference, a level seat track (r = 0): the seat reference point is
// the H-point of the seat's rearmost driving position, the one the tallest
// drivers a package accommodates take.
//   HPtX = -15.0 + 0.433 S + 0.41 W - 0.24 H30, W = PRP x - wheel centre x,
// and HPtX, the H-point aft of the PRP, is the PRP's x.  The pad's slope and
// its place across the car are the example's own: 45 degrees, 100 mm wide
// on the line of the right hip joint (y = -100).  The figures are printed
// for the example's README.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Quantity_Color.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  // Another package than the example's: its H30, the wheel centre's x and z,
  // the angle of the wheel's plane from the horizontal and the pedal's slope
  // (the example's are 301, 520, 480, 65 and 45).
  if (argc != 2 && argc != 7) {
    std::fprintf(stderr, "usage: make_cockpit OUT.igs [H30 WHEEL_X WHEEL_Z WHEEL_PLANE_DEG PEDAL_DEG]\n");
    return 2;
  }
  double package[5] = {301.0, 520.0, 480.0, 65.0, 45.0};
  for (int i = 0; i + 2 < argc; ++i) {
    char* end = nullptr;
    package[i] = std::strtod(argv[i + 2], &end);
    if (end == argv[i + 2] || *end != '\0' || !std::isfinite(package[i])) {
      std::fprintf(stderr, "make_cockpit: not a number: %s\n", argv[i + 2]);
      return 2;
    }
  }
  const double wheelX = package[1], wheelZ = package[2];
  // The rim's centre ahead of the chest, its axis tilted from the horizontal
  // towards the driver (25 degrees: the wheel's plane 65 degrees up).
  const double pi = std::acos(-1.0);
  const double tilt = (90.0 - package[3]) * pi / 180.0;
  const gp_Ax2 rimAxis(gp_Pnt(wheelX, 0, wheelZ), gp_Dir(-std::cos(tilt), 0, std::sin(tilt)));
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(rimAxis, 180.0, 15.0).Shape();
  // The spoke along the rim's plane from left to right, through the centre.
  const gp_Ax2 spokeAxis(gp_Pnt(wheelX, 180, wheelZ), gp_Dir(0, -1, 0));
  const double spokeRadius = 12.0;
  const TopoDS_Shape spoke = BRepPrimAPI_MakeCylinder(spokeAxis, spokeRadius, 360.0).Shape();
  BRepAlgoAPI_Fuse wheel(torus, spoke);
  if (!wheel.IsDone()) return 1;
  // The grip regions, where drivers hold the wheel: the rim's surface from
  // 2 to 3 o'clock for the right hand and from 9 to 10 o'clock for the left
  // one (between the 10-and-2 and the 9-and-3 positions), seen by the
  // driver.  Angles about the rim's axis from 12 o'clock, the rim's
  // in-plane up, towards the driver's left: 9 o'clock at 90 degrees.  The
  // spoke meets the rim at 3 and 9, so each region ends where a hand on it
  // clears the spoke: where the rim's centre line lies half a hand breadth
  // beyond the spoke's surface, for the hand breadth of ANSUR II's (2012)
  // 95th-percentile man, 96 mm (the standard manikins' hands are 88.2 mm
  // broad for a man, 78.1 mm for a woman).
  const gp_Dir rimUp(std::sin(tilt), 0, std::cos(tilt)), rimLeft(0, 1, 0);
  const double handBreadth = 96.0;
  const double clear = std::asin((spokeRadius + handBreadth / 2) / 180.0) * 180.0 / pi;
  auto gripRegion = [&](double fromDegrees, double toDegrees) {
    const double from = fromDegrees * pi / 180.0;
    const gp_Dir start(std::cos(from) * rimUp.XYZ() + std::sin(from) * rimLeft.XYZ());
    const gp_Ax2 axes(rimAxis.Location(), rimAxis.Direction(), start);
    const TopoDS_Shape sector =
        BRepPrimAPI_MakeTorus(axes, 180.0, 15.0, (toDegrees - fromDegrees) * pi / 180.0).Shape();
    for (TopExp_Explorer f(sector, TopAbs_FACE); f.More(); f.Next())
      if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() == GeomAbs_Torus)
        return f.Current();
    return TopoDS_Shape();
  };
  const TopoDS_Shape rightGrip = gripRegion(270.0 + clear, 300.0),
                     leftGrip = gripRegion(60.0, 90.0 - clear);
  std::printf("grip regions: %.2f degrees (%.1f minutes of the clock) clear of 3 and 9\n", clear,
              clear * 2.0);
  if (rightGrip.IsNull() || leftGrip.IsNull()) return 1;
  // The wheel's faces first (RIM(0) the rim's torus, RIM(1) the spoke),
  // then the grip regions over the rim (RIM(2) right, RIM(3) left), as one
  // group of faces, as the file holds a solid's faces.
  TopoDS_Compound rim;
  BRep_Builder builder;
  builder.MakeCompound(rim);
  for (const TopoDS_Shape& part : {wheel.Shape(), rightGrip, leftGrip})
    for (TopExp_Explorer face(part, TopAbs_FACE); face.More(); face.Next())
      builder.Add(rim, face.Current());
  // The lever beside the right thigh, upright from the console at z = 0.
  const gp_Ax2 shaftAxis(gp_Pnt(380, -300, 0), gp_Dir(0, 0, 1));
  const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(shaftAxis, 10.0, 220.0).Shape();
  const gp_Ax2 knobAxis(gp_Pnt(380, -300, 210), gp_Dir(0, 0, 1));
  const TopoDS_Shape knob = BRepPrimAPI_MakeCylinder(knobAxis, 20.0, 40.0).Shape();
  BRepAlgoAPI_Fuse fuse(shaft, knob);
  if (!fuse.IsDone()) return 1;
  const TopoDS_Shape lever = fuse.Shape();

  // The package: the floor H30 below the H-point, the PRP from the UMTRI
  // equation solved for its own x (W depends on it).
  const double h30 = package[0], stature = 1870.0;
  const double prpX = (-15.0 + 0.433 * stature - 0.41 * wheelX - 0.24 * h30) / (1.0 - 0.41);
  const double slope = package[4] * pi / 180.0, prpAlong = 200.0;
  const gp_Dir up(-std::sin(slope), 0, std::cos(slope)), along(std::cos(slope), 0, std::sin(slope));
  const double heelX = prpX - prpAlong * std::cos(slope);  // the accelerator heel point
  // The floor from behind the heels of the shortest driver to the pedal.
  const TopoDS_Shape floor =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(0, 0, -h30), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))),
                              200.0, heelX, -400.0, 400.0)
          .Face();
  // The pad from 40 to 300 mm up the slope from the heel point, its width
  // across y from -150 to -50 (v runs along y).
  const TopoDS_Shape pedal =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(heelX, 0, -h30), up, along)), 40.0, 300.0,
                              -150.0, -50.0)
          .Face();
  std::printf("H30 %.1f mm; PRP (%.1f, -100.0, %.1f), W %.1f mm; accelerator heel point x %.1f\n",
              h30, prpX, -h30 + prpAlong * std::sin(slope), prpX - wheelX, heelX);

  Handle(TDocStd_Document) doc;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  Handle(XCAFDoc_LayerTool) layers = XCAFDoc_DocumentTool::LayerTool(doc->Main());
  Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  struct Part {
    const TopoDS_Shape& shape;
    const char* name;
    const char* level;
    Quantity_NameOfColor colour;
  } parts[] = {{rim, "RIM", "1", Quantity_NOC_RED},
               {lever, "LEVER", "2", Quantity_NOC_GREEN},
               {floor, "FLOOR", "3", Quantity_NOC_GRAY},
               {pedal, "PEDAL", "4", Quantity_NOC_BLACK}};
  for (const Part& p : parts) {
    const TDF_Label label = shapes->AddShape(p.shape, false);
    TDataStd_Name::Set(label, p.name);
    layers->SetLayer(label, TCollection_ExtendedString(p.level));
    colours->SetColor(label, Quantity_Color(p.colour), XCAFDoc_ColorGen);
  }
  IGESCAFControl_Writer writer;
  // A fixed header, so that the file is the same on every run.
  Interface_Static::SetCVal("write.iges.header.author", "Korvel examples");
  Interface_Static::SetCVal("write.iges.header.company", "Korvel");
  Interface_Static::SetCVal("write.iges.header.product", "cockpit");
  Interface_Static::SetCVal("write.iges.header.receiver", "Korvel");
  writer.SetNameMode(true);
  writer.SetColorMode(true);
  writer.SetLayerMode(true);
  const bool ok = writer.Transfer(doc) && writer.Write(argv[1]);
  XCAFApp_Application::GetApplication()->Close(doc);
  return ok ? 0 : 1;
}
