/* Diagnostic print of the current OpenGL context's state.
 *
 * The GLAUSG_ functions write readable text into an open stream: the
 * viewport, the matrices, the error flag, the render mode, the raster
 * position, the hits of a selection buffer, and a dump of the OpenGL 1.1
 * state in groups.  Each begins with a line end, its title and a line end
 * (GLAUSG_ErrorCode only when it prints at all).  They only read state,
 * except that GLAUSG_ErrorCode clears the error flag by reading it.  Their
 * integer results carry no meaning, except that of GLAUSG_NextHit.
 *
 * The GLSTR_ functions give the OpenGL name of an enumeration value, or "???"
 * for a value outside their list.  Bit patterns and auxiliary-buffer names
 * live in static buffers that the next call of the same kind overwrites.
 * Single thread. */
#ifndef KORVEL_GRAPHIC_GRAPHAUSG_H
#define KORVEL_GRAPHIC_GRAPHAUSG_H

#include <GL/gl.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Groups of GLAUSG_State, printed in the order of their bits. */
#define GLAUSG_CURRENT 0x1
#define GLAUSG_TRANSFORMATION 0x2
#define GLAUSG_COLORING 0x4
#define GLAUSG_LIGHTING 0x8
#define GLAUSG_RASTERIZATION 0x10
#define GLAUSG_TEXTURING 0x20
#define GLAUSG_PIXEL_OPERATIONS 0x40
#define GLAUSG_FRAMEBUFFER 0x80
#define GLAUSG_PIXEL 0x100
#define GLAUSG_EVALUATOR 0x200
#define GLAUSG_HINT 0x400
#define GLAUSG_IMPLEMENTATION 0x800
#define GLAUSG_MISCELLANEOUS 0x1000

int GLAUSG_Viewport(FILE* out, const char* title);
int GLAUSG_AktMatrix(FILE* out, const char* title);
int GLAUSG_ModelView(FILE* out, const char* title);
/* mode 0 prints always, 1 only when there is an error, others never.
 * Without a current context the error is GL_NO_ERROR. */
int GLAUSG_ErrorCode(FILE* out, const char* title, int mode);
int GLAUSG_RenderMode(FILE* out, const char* title);
int GLAUSG_CurrentRasterPosition(FILE* out, const char* title);
/* Prints one hit record (name count n, minimum and maximum depth, n names);
 * *next and the result receive the address behind it. */
GLuint* GLAUSG_NextHit(FILE* out, const char* title, GLuint* hit, GLuint** next);
int GLAUSG_SelectBuffer(FILE* out, const char* title, int hits, GLuint* buffer);
int GLAUSG_State(FILE* out, const char* title, int groups);

const char* GLSTR_MatrixMode(GLenum value);
const char* GLSTR_ErrorCode(GLenum value);
const char* GLSTR_RenderMode(GLenum value);
const char* GLSTR_FogMode(GLenum value);
const char* GLSTR_ShadeModel(GLenum value);
const char* GLSTR_MaterialMode(GLenum value);
const char* GLSTR_Face(GLenum value);
const char* GLSTR_FaceOrientation(GLenum value);
const char* GLSTR_PolygonMode(GLenum value);
/* Auxiliary buffers of the current context are named "GL_AUX%d". */
const char* GLSTR_Buffer(GLenum value);
const char* GLSTR_HintMode(GLenum value);
const char* GLSTR_CompareFunc(GLenum value);
const char* GLSTR_ListMode(GLenum value);
const char* GLSTR_Action(GLenum value);
const char* GLSTR_BlendFunc(GLenum value);
const char* GLSTR_LogicOp(GLenum value);

#ifdef __cplusplus
}

/* GLSTR_Buffer for a context with `auxBuffers` auxiliary buffers. */
const char* GlstrBufferName(GLenum value, GLint auxBuffers);
#endif

#endif /* KORVEL_GRAPHIC_GRAPHAUSG_H */
