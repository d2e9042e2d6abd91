// The window-system layer under the display's workstations: offscreen windows
// with a client size, one pixel format, OpenGL contexts that share their
// display lists, make-current, buffer swap and read-back of the front or the
// back buffer.
//
// It renders without a screen: EGL on Mesa's surfaceless platform with
// configless compatibility-profile contexts that are made current without a
// surface.  A window is a set of renderbuffers of the one share group (two
// RGBA8 colour buffers as front and back and one DEPTH24_STENCIL8 buffer);
// every context that is made current on a window draws into them through a
// framebuffer object of its own.  A swap exchanges front and back.
//
// All contexts of the process form one share group, so a display list
// compiled in one context is callable in every other, and a context shares
// its lists with the context that was current when it was made.
//
// Handles are checked: a window or a context that the layer did not make, or
// has already destroyed, is answered with KGL_ERR_HANDLE.  Everything runs on
// one thread (the GUI's); nothing here takes a lock.
//
// The EGL display is opened on the first call that needs it and stays open
// for the life of the process.
#ifndef KORVEL_PLATFORM_GL_KGL_H
#define KORVEL_PLATFORM_GL_KGL_H

#include <cstddef>

struct KglWindow;
struct KglContext;

// Result codes of the layer.
enum KglResult : int {
  KGL_OK = 0,
  KGL_ERR_DISPLAY = 1,   // no EGL display or no OpenGL context can be made
  KGL_ERR_HANDLE = 2,    // an unknown, destroyed or null window or context
  KGL_ERR_SIZE = 3,      // a size outside 1 .. kglMaxWindowSize()
  KGL_ERR_ARGUMENT = 4,  // a null output or a buffer too small
  KGL_ERR_GL = 5,        // OpenGL refused (framebuffer incomplete, out of memory)
};

// The one pixel format of every window.
struct KglPixelFormat {
  int redBits;
  int greenBits;
  int blueBits;
  int alphaBits;
  int depthBits;
  int stencilBits;
  int accumBits;     // 0: there is no accumulation buffer
  int doubleBuffer;  // 1: front and back buffer
};

// The colour buffers of a window.
enum KglBuffer : int { KGL_FRONT = 0, KGL_BACK = 1 };

// Opens the display when it is not open yet.  KGL_OK or KGL_ERR_DISPLAY.
int kglInitialize();

// Text of the last failure of the display or of a context (empty when none).
const char* kglLastError();

// The GL_RENDERER and GL_VERSION strings of the layer's contexts (empty when
// the display cannot be opened).
const char* kglRenderer();
const char* kglVersion();

// Describes the pixel format: RGBA 8 bits each, depth 24, stencil 8,
// double-buffered, no accumulation buffer.  KGL_ERR_ARGUMENT for null.
int kglDescribePixelFormat(KglPixelFormat* format);

// Largest width and height of a window (the renderbuffer limit).
int kglMaxWindowSize();

// Makes a window of the given client size (1 .. kglMaxWindowSize() each).
// Null when the size is out of range or the display cannot be opened.  The
// content of both colour buffers is undefined until drawn.
KglWindow* kglCreateWindow(int width, int height);

// Destroys the window.  A context current on it stays current without a
// window (drawing then goes nowhere).
int kglDestroyWindow(KglWindow* window);

// 1 when the layer made the window and has not destroyed it, else 0.
int kglWindowExists(const KglWindow* window);

// The client size in pixels.
int kglGetClientSize(const KglWindow* window, int* width, int* height);

// Changes the client size; the content of both buffers is undefined
// afterwards.  The viewport of the contexts is left to their owners, as a
// window system leaves it.
int kglResizeWindow(KglWindow* window, int width, int height);

// Makes a context (OpenGL compatibility profile) in the layer's share group.
// Null when it cannot be made (kglLastError says why).
KglContext* kglCreateContext();

// Deletes a context; when it is current, nothing is current afterwards.
int kglDeleteContext(KglContext* context);

// Makes the context current on the window: drawing goes to the window's back
// buffer.  (null, null) makes nothing current.  A context alone (window null)
// is current without a drawing surface.  On the first make-current of a
// context the viewport and the scissor box are set to the window's size.
int kglMakeCurrent(KglWindow* window, KglContext* context);

// Deletes the display lists `list` .. `list + range - 1` of the share group,
// whether or not a context is current (ids that name no list are skipped).
// The lists live as long as the share group otherwise, so a caller that
// stops using its lists after its windows and contexts are gone still frees
// them.  KGL_OK, KGL_ERR_ARGUMENT for a negative range, or KGL_ERR_DISPLAY.
int kglDeleteLists(unsigned int list, int range);

// The current context and window, or null.
KglContext* kglGetCurrentContext();
KglWindow* kglGetCurrentWindow();

// Exchanges front and back buffer of the window (the context current on it is
// flushed first), then calls the swap hook.
int kglSwapBuffers(KglWindow* window);

// Called after every buffer swap, and after every drawing into the front
// buffer (below), with the window whose front buffer now holds the new
// picture: a screen view copies it into its on-screen window there.  Null:
// none.
using KglSwapHook = void (*)(KglWindow* window, void* data);
void kglSetSwapHook(KglSwapHook hook, void* data);

// Drawing into the front buffer, for marks laid over the picture shown, such
// as a rubber band: the pixels drawn are inverted (red, green and blue each
// become 255 minus their value; alpha is kept), so the same drawing done a
// second time restores the picture exactly.  Each pixel is inverted once per
// call.  Coordinates are window pixels with the origin in the top-left corner
// and y growing downwards, as mouse positions are; pixels outside the window
// are left out.  The back buffer, the current context and its state stay as
// they were.  Afterwards the swap hook is called with the window, so a screen
// view shows the change.  KGL_OK, KGL_ERR_HANDLE, or KGL_ERR_GL.
//
// kglInvertFrontFrame: the one-pixel outline of the rectangle of columns
// left .. right - 1 and rows top .. bottom - 1 (a pair given the other way
// round is swapped first); nothing when the rectangle has no width or no
// height.
int kglInvertFrontFrame(KglWindow* window, int left, int top, int right, int bottom);
// kglInvertFrontLine: the pixels of the line from (x1, y1) to (x2, y2), one
// per column of a flat line or per row of a steep one, the end point left
// out (so a polyline drawn segment by segment inverts each joint once);
// nothing when both points are the same.
int kglInvertFrontLine(KglWindow* window, int x1, int y1, int x2, int y2);

// Reads the whole front or back buffer as RGBA bytes, rows from the bottom
// up, width × height × 4 bytes; `capacity` is the size of `rgba` in bytes.
// Uses the current context, or a context of the layer's own when none is
// current.
int kglReadBuffer(KglWindow* window, KglBuffer buffer, unsigned char* rgba, std::size_t capacity);

#endif  // KORVEL_PLATFORM_GL_KGL_H
