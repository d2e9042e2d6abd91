// Writes the cockpit of examples/cad_environment.tcl as IGES with Open
// CASCADE's IGES writer (built and run by make_cockpit beside this file):
//
//   RIM    a steering wheel, a rim (a torus of 180 mm major and 15 mm minor
//          radius) with a spoke of 12 mm radius across it, red, on level 1;
//   LEVER  a gear lever, a shaft of 10 mm radius and 220 mm length with a
//          knob (a cylinder of 20 mm radius and 40 mm height) over its top,
//          green, on level 2.
//
// Millimetres, x forward, y left, z up, with the manikin's H-point at the
// origin.  The numbers are printed for the example's README and test.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Quantity_Color.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cockpit OUT.igs\n");
    return 2;
  }
  // The rim's centre ahead of the chest, its axis tilted 25 degrees from the
  // horizontal towards the driver.
  const double pi = std::acos(-1.0);
  const double tilt = 25.0 * pi / 180.0;
  const gp_Ax2 rimAxis(gp_Pnt(520, 0, 480), gp_Dir(-std::cos(tilt), 0, std::sin(tilt)));
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(rimAxis, 180.0, 15.0).Shape();
  // The spoke along the rim's plane from left to right, through the centre.
  const gp_Ax2 spokeAxis(gp_Pnt(520, 180, 480), gp_Dir(0, -1, 0));
  const TopoDS_Shape spoke = BRepPrimAPI_MakeCylinder(spokeAxis, 12.0, 360.0).Shape();
  BRepAlgoAPI_Fuse wheel(torus, spoke);
  if (!wheel.IsDone()) return 1;
  const TopoDS_Shape rim = wheel.Shape();
  // The lever beside the right thigh, upright from the floor plane z = 0.
  const gp_Ax2 shaftAxis(gp_Pnt(380, -300, 0), gp_Dir(0, 0, 1));
  const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(shaftAxis, 10.0, 220.0).Shape();
  const gp_Ax2 knobAxis(gp_Pnt(380, -300, 210), gp_Dir(0, 0, 1));
  const TopoDS_Shape knob = BRepPrimAPI_MakeCylinder(knobAxis, 20.0, 40.0).Shape();
  BRepAlgoAPI_Fuse fuse(shaft, knob);
  if (!fuse.IsDone()) return 1;
  const TopoDS_Shape lever = fuse.Shape();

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
  } parts[] = {{rim, "RIM", "1", Quantity_NOC_RED}, {lever, "LEVER", "2", Quantity_NOC_GREEN}};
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
