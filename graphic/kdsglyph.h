/* Joint-moment glyphs and belt scales, drawn as parts of the manikin
 * display.
 *
 * A glyph shows at a joint the joint's moment capacity over all directions
 * (a closed surface whose radius in each direction is the maximum moment
 * there, scaled so that the largest is 100 mm) coloured by the current load
 * (green for none, red for full), and the load's moment as a white line.
 * A belt scale is a green polyline through three body points with marks and
 * labels at its start, its middle by length and its end.
 *
 * The manikin display records are reached through a source the manikin
 * display registers (KDS_IntUtil_Glyph_SetRecordSource); each record owns a
 * KDS_JointMomentFlags (zero at first; KDS_IntUtil_Glyph_FreeFlags when the
 * record goes).  The joints' moments come from the kernel's force analysis
 * through KDS_IntUtil_Glyph_SetMomentSource.  Results are KDS_ codes; one
 * thread. */
#ifndef KORVEL_GRAPHIC_KDSGLYPH_H
#define KORVEL_GRAPHIC_KDSGLYPH_H

#include <GL/gl.h>
#include <stdint.h>

#include "base/cm_interface.h"
#include "base/matrix_NxM.h"
#include "graphic/kdsattr.h"
#include "graphic/kdsdispman.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the direction grid of a glyph (azimuth × elevation). */
#define KDS_GLYPH_GRID 50

/* A record's glyph switches: one per body point of its display manager's
 * list (size; `on` exists once a glyph was switched), and how many are on. */
typedef struct KDS_JointMomentFlags {
  int32_t size;
  int32_t count;
  int32_t* on;
} KDS_JointMomentFlags;

/* What the glyphs need of a manikin display record. */
typedef struct KDS_GlyphRecordInfo {
  long manikin; /* the kernel's manikin */
  KDS_DispManHandle dispman;
  KDS_JointMomentFlags* flags; /* the record's own */
} KDS_GlyphRecordInfo;
/* 0 with the record's information, 25 for a handle that is no record. */
typedef int32_t (*KDS_GlyphRecordFn)(void* record, KDS_GlyphRecordInfo* info);
void KDS_IntUtil_Glyph_SetRecordSource(KDS_GlyphRecordFn source);

/* The kernel's joint moments of the current posture: the force-based moment
 * vector m, the receding moment vector r, the maximum moments over the
 * direction grid (grid->a[azimuth][elevation]), the maximum moment in the
 * load's direction and the largest maximum moment; 0 or a kernel error. */
typedef long (*KDS_JointMomentsFn)(long manikin, long joint, t3DVector* m, t3DVector* r,
                                   tMatrixNxM* grid, double* loadMax, double* largest);
/* Registers the moments (null: none; every glyph then fails with 26). */
void KDS_IntUtil_Glyph_SetMomentSource(KDS_JointMomentsFn source);

/* Switches the glyph of body point `index` (on non-zero shows).  8; 25; the
 * display manager's error; an index outside the list or of a body point
 * that is no joint: 0, nothing changed.  Nothing is marked stale. */
int32_t KDS_Manikin_SetJointMomentsMode(void* handle, int32_t index, int32_t on);
/* The switch of body point `index` (0 or 1); *on stays as it was for an
 * index outside the list or a non-joint.  8; 25; 1 for a null out. */
int32_t KDS_Manikin_GetJointMomentsMode(void* handle, int32_t index, int32_t* on);
/* Frees a record's switches and clears them. */
void KDS_IntUtil_Glyph_FreeFlags(KDS_JointMomentFlags* flags);

/* The colour of a load ratio q as a new material (CM_Destroy): hue
 * (1 - q) · 120 degrees below 1, else 0, lightness 0.5, saturation 1, alpha
 * 0.5; exactly -1 gives opaque white.  Ambient and diffuse 0.1, specular
 * 0.4, emission 0.3 of that colour, each with the alpha.  55 when it cannot
 * be made (*colour stays null). */
int32_t KDS_IntUtil_Glyph_LoadColour(double q, ColorMaterial** colour);

/* Draws the glyph of a joint (kernel identifiers) with the current
 * matrices: 26 when its coordinates or moments cannot be had, 7, 55, 46
 * for a largest moment that is not positive. */
int32_t KDS_IntUtil_Glyph_Draw(long manikin, long joint);

/* Compiles `list` with the glyphs of the record's switched-on joints (a
 * glyph that fails is left out).  8; 25; the display manager's error. */
int32_t KDS_IntUtil_Manikin_CompileJointMoments(void* record, GLuint list);

/* Stores copies of the six body-point names (three per scale) or of the
 * three labels; earlier copies are released; a null stays null.  0 (7 when
 * a copy cannot be made; the earlier names then stay). */
int32_t KDS_Manikin_BeltScalesSetBodyPoints(const char* s1p1, const char* s1p2, const char* s1p3,
                                            const char* s2p1, const char* s2p2, const char* s2p3);
int32_t KDS_Manikin_BeltScalesSetLabels(const char* l1, const char* l2, const char* l3);

/* Compiles `list` with both belt scales of the kernel's manikin, when it is
 * the active manikin (otherwise 0 and the list is left as it was; 23 when
 * there is no active manikin).  Null attributes: green lines of type 0 and
 * width 1, green markers of type 4 and size 1. */
int32_t KDS_IntUtil_Manikin_CompileBeltScales(long manikin, const KDS_PolylineAttr* line,
                                              const KDS_PolymarkerAttr* marker, GLuint list);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSGLYPH_H */
