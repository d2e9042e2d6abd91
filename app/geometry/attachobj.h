// The window "W_KV_AttachObject": attaches a geometry object of the store
// to the active manikin, in the form the kernel takes for its kind (a face
// as its triangulation, a triangle list as a mesh), so that the manikin's
// display draws it with the manikin.  GUI thread only.
//
// The attach window "W_KV_AttachObject" (main window: Manikin): store objects
// attached to the active manikin in the kernel's form for their kind (faces as
// their triangulation, triangle lists as meshes), new material slots in the
// object's colour.
#ifndef KORVEL_APP_GEOMETRY_ATTACHOBJ_H
#define KORVEL_APP_GEOMETRY_ATTACHOBJ_H

extern "C" {

// Opens the window on the geometry name entry "GB_GeomObject".  0, 10, or
// the entry's code.
int KV_AttachObjectInit();
// Attaches the named object.  0; 10 no active manikin; 132 no such object;
// 133 no name; 56 the object cannot be read; 906 the kernel refuses it;
// the entry's or the display's code.
int KV_AttachObjectCompute();
// Ends picking and hides the window; the entry's code.
int KV_AttachObjectClose();
// The entry's check of a name: 43 for an empty one, else 0.
int KV_AttachObjectCheckName(const char* name);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_ATTACHOBJ_H
