// Offscreen windows and shared OpenGL contexts on EGL's surfaceless platform.
#include "platform/gl/kgl.h"

// Must be defined before glext.h is included, since that header declares prototypes such as
// glGenFramebuffers only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The colour and depth buffers are renderbuffers, which the share group has in common, so any
// context can draw into the window once it has a framebuffer object of its own. The handle given
// to callers is the address of this struct.
struct KglWindow {
  std::uint64_t serial = 0;
  int width = 0;
  int height = 0;
  GLuint color[2] = {0, 0};  // attached as colour attachments 0 and 1
  GLuint depthStencil = 0;
  // Always 0 or 1. A swap exchanges the roles of the two buffers by changing this index; no pixels
  // are copied.
  int front = 0;                 // index of the front colour buffer; the other is the back
  std::uint32_t generation = 0;  // raised when the storage changes size
};

// Framebuffer objects, unlike renderbuffers, are not shared between contexts. Each context
// therefore keeps its own one for each window it has touched, made on first use by framebufferFor.
struct KglContext {
  // The framebuffer object through which this context draws into one window.
  struct Binding {
    std::uint64_t window = 0;  // the window's serial
    GLuint fbo = 0;
    // The window's generation at the last attach. A difference from the window's present value
    // tells framebufferFor to attach the buffers again.
    std::uint32_t generation = 0;
  };
  EGLContext egl = EGL_NO_CONTEXT;
  // Stays false while the context has only been current without a window, so the first real window
  // still sets the viewport and the scissor box.
  bool viewportSet = false;
  std::vector<Binding> bindings;
  // Framebuffer objects of destroyed windows, deleted when the context is next current.
  std::vector<GLuint> stale;
};

namespace {

// The layer's state: one display, one share group, the registered handles.
struct Layer {
  bool tried = false;
  bool ok = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  std::unique_ptr<KglContext> root;  // head of the share group; never handed out
  // Held by pointer so that a window's address, which is its handle, stays the same when the
  // vector grows or an entry before it is erased.
  std::vector<std::unique_ptr<KglWindow>> windows;
  std::vector<std::unique_ptr<KglContext>> contexts;
  // Non-null only while currentContext is too: kglMakeCurrent sets the pair together, and
  // kglDeleteContext clears both. kglResizeWindow and kglSwapBuffers rely on this when they use
  // currentContext unchecked.
  KglWindow* currentWindow = nullptr;
  KglContext* currentContext = nullptr;
  // Starts at 1, so the 0 in a default Binding matches no window. Serials are not handed out
  // twice, whereas the address of a destroyed window may come back.
  std::uint64_t nextSerial = 1;
  // Remains 0 until the display has opened, which makes sizeOk refuse every size before that.
  int maxSize = 0;
  std::string renderer;
  std::string version;
  std::string lastError;
};

Layer& layer() {
  static Layer* state = new Layer;  // lives for the process, as the display does
  return *state;
}

constexpr int kSizeCap = 8192;

// Looks for the name as a whole word in a space-separated list. A plain strstr would find
// "EGL_KHR_image" inside "EGL_KHR_image_base"; here the character after the hit is '_', so the
// search moves on. A null list, which eglQueryString returns on failure, counts as empty.
bool hasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// The text stays until the next failure replaces it; success does not clear it, so it means
// something only after a call has failed.
void setError(const std::string& text) { layer().lastError = text; }

EGLContext makeEglContext(EGLContext share) {
  Layer& L = layer();
  // The bound API is state of the calling thread and starts as OpenGL ES, so it is set before
  // every creation. Otherwise eglCreateContext would not make a desktop OpenGL context.
  if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
  // The compatibility profile is required, not just preferred: invertFront uses glBegin, the
  // matrix stacks and glPushAttrib, and kglDeleteLists uses display lists, none of which the core
  // profile has.
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               2,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
  return eglCreateContext(L.display, EGL_NO_CONFIG_KHR, share, attributes);
}

// Opens the display on the first call and gives the remembered answer afterwards. On success the
// root context exists, the size limit and the strings are filled in, and no context is left
// current.
bool openDisplay() {
  Layer& L = layer();
  if (L.tried) return L.ok;
  // Set before the work begins, so a failure is final for the process: later calls return false at
  // once and do not try again.
  L.tried = true;
  // Asking without a display yields the client extensions, the only ones that can be known before
  // a platform is chosen. The result may be null, which hasExtension accepts.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    setError("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    return false;
  }
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    setError("eglGetPlatformDisplayEXT is missing");
    return false;
  }
  L.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (L.display == EGL_NO_DISPLAY || !eglInitialize(L.display, &major, &minor)) {
    setError("the surfaceless EGL display cannot be initialised");
    return false;
  }
  const char* extensions = eglQueryString(L.display, EGL_EXTENSIONS);
  // Either extension allows EGL_NO_CONFIG_KHR in makeEglContext, so one of the two is enough.
  if (!hasExtension(extensions, "EGL_KHR_no_config_context") &&
      !hasExtension(extensions, "EGL_MESA_configless_context")) {
    setError("EGL offers no configless contexts");
    return false;
  }
  if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
    setError("EGL offers no surfaceless contexts");
    return false;
  }
  EGLContext egl = makeEglContext(EGL_NO_CONTEXT);
  if (egl == EGL_NO_CONTEXT) {
    setError("no OpenGL compatibility-profile context can be made");
    return false;
  }
  L.root = std::make_unique<KglContext>();
  L.root->egl = egl;
  // The limits and strings below can be queried only with a context current, and this also proves
  // that a context works without a surface.
  if (!eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl)) {
    setError("a context cannot be made current without a surface");
    return false;
  }
  GLint maxRenderbuffer = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  // The smaller of the driver's limit and the cap: a driver limit of 16384 gives 8192, one of 4096
  // stays 4096.
  L.maxSize = std::min(static_cast<int>(maxRenderbuffer), kSizeCap);
  const GLubyte* renderer = glGetString(GL_RENDERER);
  const GLubyte* version = glGetString(GL_VERSION);
  L.renderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
  L.version = version ? reinterpret_cast<const char*>(version) : "";
  eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  L.ok = true;
  return true;
}

template <class T>
T* findHandle(const std::vector<std::unique_ptr<T>>& list, const T* handle) {
  if (handle == nullptr) return nullptr;
  for (const auto& entry : list) {
    if (entry.get() == handle) return entry.get();
  }
  return nullptr;
}

// The given context must be current, because framebuffer names belong to a single context: in
// another one the same numbers could name different objects.
void deleteStale(KglContext* context) {
  if (!context->stale.empty()) {
    glDeleteFramebuffers(static_cast<GLsizei>(context->stale.size()), context->stale.data());
    context->stale.clear();
  }
}

// Some context of the share group is current for the scope: the current one,
// or the layer's own, which is released again at the end.
class GroupScope {
 public:
  GroupScope() {
    Layer& L = layer();
    context_ = L.currentContext;
    if (context_ == nullptr) {
      context_ = L.root.get();
      borrowed_ = true;
      eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_->egl);
      // The root is not reachable through kglMakeCurrent, so this is where its leftover
      // framebuffer objects are deleted.
      deleteStale(context_);
    }
  }
  ~GroupScope() {
    if (borrowed_) {
      eglMakeCurrent(layer().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
  }
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;
  KglContext* context() const { return context_; }

 private:
  KglContext* context_ = nullptr;
  bool borrowed_ = false;
};

// Attaches the window's buffers to `fbo` without changing the bindings.
void attach(GLuint fbo, const KglWindow* window) {
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            window->color[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER,
                            window->color[1]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            window->depthStencil);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

// The framebuffer object of `context` (current) for `window`, made or
// re-attached as needed.
GLuint framebufferFor(KglContext* context, const KglWindow* window) {
  auto it = std::find_if(context->bindings.begin(), context->bindings.end(),
                         [&](const KglContext::Binding& b) { return b.window == window->serial; });
  if (it == context->bindings.end()) {
    KglContext::Binding binding;
    binding.window = window->serial;
    glGenFramebuffers(1, &binding.fbo);
    // The subtraction is unsigned and may wrap: generation 0 gives 4294967295, which still differs
    // from 0, so the attach below runs.
    binding.generation = window->generation - 1;  // forces the first attach
    context->bindings.push_back(binding);
    it = context->bindings.end() - 1;
  }
  if (it->generation != window->generation) {
    attach(it->fbo, window);
    it->generation = window->generation;
  }
  return it->fbo;
}

// With front 0 the back is colour attachment 1, with front 1 it is attachment 0. The attachments
// themselves never change places, so a swap needs no new attach.
GLenum backAttachment(const KglWindow* window) {
  return GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(1 - window->front);
}

// Gives all three buffers storage of the window's present size, so width and height must be set
// first. Old contents are not kept, because glRenderbufferStorage leaves them undefined.
void allocateStorage(const KglWindow* window) {
  GLint previous = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
  for (GLuint colour : window->color) {
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, window->width, window->height);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, window->depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, window->width, window->height);
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
}

bool sizeOk(int width, int height) {
  const int limit = layer().maxSize;
  return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

// Binds the context's framebuffer for the window and directs drawing and
// reading at the back buffer.
int bindWindow(KglContext* context, const KglWindow* window) {
  const GLuint fbo = framebufferFor(context, window);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glDrawBuffer(backAttachment(window));
  glReadBuffer(backAttachment(window));
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    setError("the window's framebuffer is incomplete");
    return KGL_ERR_GL;
  }
  return KGL_OK;
}

}  // namespace

int kglInitialize() { return openDisplay() ? KGL_OK : KGL_ERR_DISPLAY; }

// The pointer refers to the stored string and holds until the next error is recorded; a caller
// that needs the text longer must copy it.
const char* kglLastError() { return layer().lastError.c_str(); }

const char* kglRenderer() {
  openDisplay();
  return layer().renderer.c_str();
}

const char* kglVersion() {
  openDisplay();
  return layer().version.c_str();
}

// The figures must match the formats in allocateStorage, GL_RGBA8 and GL_DEPTH24_STENCIL8. They
// are constants, so the display need not be open.
int kglDescribePixelFormat(KglPixelFormat* format) {
  if (format == nullptr) return KGL_ERR_ARGUMENT;
  *format = KglPixelFormat{8, 8, 8, 8, 24, 8, 0, 1};
  return KGL_OK;
}

int kglMaxWindowSize() { return openDisplay() ? layer().maxSize : 0; }

// Returns null when the display cannot open or the size is outside 1 to the limit; a refused size
// leaves the error text unchanged. The layer owns the window until kglDestroyWindow. No
// framebuffer object is made yet, as each context makes its own when it first uses the window.
KglWindow* kglCreateWindow(int width, int height) {
  if (!openDisplay() || !sizeOk(width, height)) return nullptr;
  Layer& L = layer();
  auto window = std::make_unique<KglWindow>();
  window->serial = L.nextSerial++;
  window->width = width;
  window->height = height;
  {
    GroupScope scope;
    glGenRenderbuffers(2, window->color);
    glGenRenderbuffers(1, &window->depthStencil);
    allocateStorage(window.get());
  }
  L.windows.push_back(std::move(window));
  return L.windows.back().get();
}

// Works for a window that is current or that several contexts have used. The current context stays
// current afterwards, only without a window.
int kglDestroyWindow(KglWindow* window) {
  Layer& L = layer();
  KglWindow* w = findHandle(L.windows, window);
  if (w == nullptr) return KGL_ERR_HANDLE;
  {
    GroupScope scope;
    KglContext* active = scope.context();
    // The root is added by hand because it is not in the contexts list, yet it gains bindings
    // whenever a scope borrows it to read or invert.
    std::vector<KglContext*> all{L.root.get()};
    for (const auto& c : L.contexts) all.push_back(c.get());
    for (KglContext* c : all) {
      auto it = std::find_if(c->bindings.begin(), c->bindings.end(),
                             [&](const KglContext::Binding& b) { return b.window == w->serial; });
      if (it == c->bindings.end()) continue;
      if (c == active) {
        glDeleteFramebuffers(1, &it->fbo);  // a bound one reverts to 0
      } else {
        // This context is not current, so its object cannot be deleted now. Until it is, the
        // object keeps its attached renderbuffers alive even though their names are deleted below.
        c->stale.push_back(it->fbo);
      }
      c->bindings.erase(it);
    }
    glDeleteRenderbuffers(2, w->color);
    glDeleteRenderbuffers(1, &w->depthStencil);
  }
  if (L.currentWindow == w) L.currentWindow = nullptr;
  L.windows.erase(std::find_if(L.windows.begin(), L.windows.end(),
                               [&](const std::unique_ptr<KglWindow>& p) { return p.get() == w; }));
  return KGL_OK;
}

// Display lists belong to the share group, so any of its contexts can delete them. An invalid
// range is reported first, and the check of ok keeps GroupScope from using a root that does not
// exist.
int kglDeleteLists(unsigned int list, int range) {
  if (range < 0) return KGL_ERR_ARGUMENT;
  if (!layer().ok) return KGL_ERR_DISPLAY;
  if (range == 0) return KGL_OK;
  GroupScope scope;
  glDeleteLists(list, range);
  return KGL_OK;
}

int kglWindowExists(const KglWindow* window) {
  return findHandle(layer().windows, window) != nullptr ? 1 : 0;
}

int kglGetClientSize(const KglWindow* window, int* width, int* height) {
  const KglWindow* w = findHandle(layer().windows, window);
  if (w == nullptr) return KGL_ERR_HANDLE;
  if (width == nullptr || height == nullptr) return KGL_ERR_ARGUMENT;
  *width = w->width;
  *height = w->height;
  return KGL_OK;
}

int kglResizeWindow(KglWindow* window, int width, int height) {
  Layer& L = layer();
  KglWindow* w = findHandle(L.windows, window);
  if (w == nullptr) return KGL_ERR_HANDLE;
  if (!sizeOk(width, height)) return KGL_ERR_SIZE;
  // An unchanged size returns early and so keeps the picture; going on would allocate again and
  // lose it.
  if (w->width == width && w->height == height) return KGL_OK;
  GroupScope scope;
  w->width = width;
  w->height = height;
  allocateStorage(w);
  // Raised after the new storage exists. Each other context sees the difference the next time it
  // asks framebufferFor for this window.
  ++w->generation;
  // The current context is pointed at the window again at once, so the caller can go on drawing
  // without calling kglMakeCurrent. Its viewport is left alone.
  if (L.currentWindow == w) return bindWindow(L.currentContext, w);
  return KGL_OK;
}

KglContext* kglCreateContext() {
  if (!openDisplay()) return nullptr;
  Layer& L = layer();
  // Every context shares with the head of the group, and so with the one
  // current now and every other.
  EGLContext egl = makeEglContext(L.root->egl);
  if (egl == EGL_NO_CONTEXT) {
    setError("eglCreateContext failed");
    return nullptr;
  }
  auto context = std::make_unique<KglContext>();
  context->egl = egl;
  L.contexts.push_back(std::move(context));
  return L.contexts.back().get();
}

// If the context is current it is released first and both current pointers are cleared, so the
// layer keeps no pointer to the freed struct.
int kglDeleteContext(KglContext* context) {
  Layer& L = layer();
  KglContext* c = findHandle(L.contexts, context);
  if (c == nullptr) return KGL_ERR_HANDLE;
  if (L.currentContext == c) {
    eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    L.currentContext = nullptr;
    L.currentWindow = nullptr;
  }
  // Its framebuffer objects are deleted while it is current.  Destroying the
  // context alone does not free them: the driver may keep them in the share
  // group, and with them the windows' buffers they hold (a picture's
  // offscreen window would then never be freed).
  if (!c->bindings.empty() || !c->stale.empty()) {
    // The clean-up switches contexts for a moment, so whatever was current is recorded here and
    // restored below. After the release above this may be no context at all.
    const EGLContext previous = eglGetCurrentContext();
    const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
    if (eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c->egl)) {
      deleteStale(c);
      for (const KglContext::Binding& b : c->bindings) glDeleteFramebuffers(1, &b.fbo);
      c->bindings.clear();
      eglMakeCurrent(L.display, draw, read, previous);
    }
  }
  eglDestroyContext(L.display, c->egl);
  L.contexts.erase(
      std::find_if(L.contexts.begin(), L.contexts.end(),
                   [&](const std::unique_ptr<KglContext>& p) { return p.get() == c; }));
  return KGL_OK;
}

// Two nulls release the current context. A context without a window is allowed, but a window
// without a context gives KGL_ERR_HANDLE. Handles are checked before EGL is called, so a bad one
// leaves the current pair as it was.
int kglMakeCurrent(KglWindow* window, KglContext* context) {
  Layer& L = layer();
  if (window == nullptr && context == nullptr) {
    if (L.ok) eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    L.currentContext = nullptr;
    L.currentWindow = nullptr;
    return KGL_OK;
  }
  KglContext* c = findHandle(L.contexts, context);
  KglWindow* w = findHandle(L.windows, window);
  if (c == nullptr || (window != nullptr && w == nullptr)) return KGL_ERR_HANDLE;
  if (!eglMakeCurrent(L.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c->egl)) {
    setError("eglMakeCurrent failed");
    return KGL_ERR_DISPLAY;
  }
  L.currentContext = c;
  L.currentWindow = w;
  deleteStale(c);
  if (w == nullptr) {
    // The context may still have the framebuffer of an earlier window bound; unbinding it stops
    // further drawing from reaching that window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return KGL_OK;
  }
  const int result = bindWindow(c, w);
  // OpenGL takes the first viewport from the surface, and here there is none, so the first
  // window's size stands in for it. Later calls leave the viewport as the caller set it, even for
  // a window of another size.
  if (!c->viewportSet) {
    glViewport(0, 0, w->width, w->height);
    glScissor(0, 0, w->width, w->height);
    c->viewportSet = true;
  }
  return result;
}

KglContext* kglGetCurrentContext() { return layer().currentContext; }

KglWindow* kglGetCurrentWindow() { return layer().currentWindow; }

namespace {
KglSwapHook g_swapHook = nullptr;
void* g_swapHookData = nullptr;
}  // namespace

// There is a single hook, and a new one replaces the old; null switches it off. It is called by
// kglSwapBuffers and by the functions that invert front pixels.
void kglSetSwapHook(KglSwapHook hook, void* data) {
  g_swapHook = hook;
  g_swapHookData = data;
}

// Works for a window that is not current too: contexts that are not current pick up the new back
// buffer when bindWindow next runs for them. The new back buffer still holds the former front
// picture.
int kglSwapBuffers(KglWindow* window) {
  Layer& L = layer();
  KglWindow* w = findHandle(L.windows, window);
  if (w == nullptr) return KGL_ERR_HANDLE;
  const bool current = L.currentWindow == w;
  // Hands the queued drawing to the driver before the buffer is treated as the front.
  if (current) glFlush();
  w->front = 1 - w->front;
  if (current) {
    // Redirect the current context only when it still draws through its
    // framebuffer for this window.
    const GLuint fbo = framebufferFor(L.currentContext, w);
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    if (static_cast<GLuint>(draw) == fbo) glDrawBuffer(backAttachment(w));
    if (static_cast<GLuint>(read) == fbo) glReadBuffer(backAttachment(w));
  }
  // Called after the flip, so a hook that reads KGL_FRONT gets the picture just finished.
  if (g_swapHook) g_swapHook(w, g_swapHookData);
  return KGL_OK;
}

namespace {

struct Pixel {
  int x, y;  // column, row from the top
};

// Inverts the listed pixels (each listed once) of the window's front buffer
// and calls the swap hook.
int invertFront(KglWindow* window, const std::vector<Pixel>& pixels) {
  Layer& L = layer();
  KglWindow* w = findHandle(L.windows, window);
  if (w == nullptr) return KGL_ERR_HANDLE;
  if (!pixels.empty()) {
    GroupScope scope;
    const GLuint fbo = framebufferFor(scope.context(), w);
    GLint previousDraw = 0, previousProgram = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    // The draw buffer belongs to the bound framebuffer object, so it is read only after the bind.
    // It is often the window's back buffer, and the caller's next drawing would go to the front if
    // it were not restored.
    GLint previousDrawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &previousDrawBuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(w->front));
    int result = KGL_OK;
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      setError("the window's framebuffer is incomplete");
      result = KGL_ERR_GL;
    } else {
      // A program would replace the fixed-function transform and colour. It is not part of the
      // attribute stack, which is why it is saved and restored separately.
      glUseProgram(0);
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      // The attribute stack does not save matrices either, so each one used is pushed and popped
      // by hand. The current matrix mode was saved by glPushAttrib just above.
      glMatrixMode(GL_TEXTURE);
      glPushMatrix();
      glLoadIdentity();
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      // One unit is one pixel, with the origin at the bottom left. In a window 100 high, the pixel
      // at column 3, row 0 is drawn at (3.5, 99.5).
      glOrtho(0, w->width, 0, w->height, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      // Nothing of the caller's state may change which pixels are hit or
      // what they become.
      for (GLenum capability : {GL_DEPTH_TEST,
                                GL_STENCIL_TEST,
                                GL_SCISSOR_TEST,
                                GL_BLEND,
                                GL_ALPHA_TEST,
                                GL_LIGHTING,
                                GL_FOG,
                                GL_TEXTURE_1D,
                                GL_TEXTURE_2D,
                                GL_TEXTURE_3D,
                                GL_TEXTURE_CUBE_MAP,
                                GL_POINT_SMOOTH,
                                GL_POINT_SPRITE,
                                GL_MULTISAMPLE,
                                GL_COLOR_SUM,
                                GL_DITHER,
                                GL_RASTERIZER_DISCARD,
                                GL_VERTEX_PROGRAM_POINT_SIZE,
                                GL_CLIP_DISTANCE0,
                                GL_CLIP_DISTANCE1,
                                GL_CLIP_DISTANCE2,
                                GL_CLIP_DISTANCE3,
                                GL_CLIP_DISTANCE4,
                                GL_CLIP_DISTANCE5}) {
        glDisable(capability);
      }
      glViewport(0, 0, w->width, w->height);
      glDepthRange(0, 1);
      glPointSize(1.0f);
      // Alpha is masked out, so only the colour is inverted: (0x10, 0x20, 0x30, 0xFF) becomes
      // (0xEF, 0xDF, 0xCF, 0xFF). A second identical call brings the old pixels back.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
      glEnable(GL_COLOR_LOGIC_OP);
      glLogicOp(GL_INVERT);
      glBegin(GL_POINTS);
      for (const Pixel& p : pixels) {
        // The centre of the pixel; rows of the buffer run from the bottom up.
        glVertex2f(static_cast<float>(p.x) + 0.5f, static_cast<float>(w->height - 1 - p.y) + 0.5f);
      }
      glEnd();
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_TEXTURE);
      glPopMatrix();
      glPopAttrib();  // also the matrix mode
      glUseProgram(static_cast<GLuint>(previousProgram));
      // Waits until the pixels are really changed, so that the hook, which may look at the window
      // through another context, finds them finished.
      glFinish();
    }
    glDrawBuffer(static_cast<GLenum>(previousDrawBuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    if (result != KGL_OK) return result;
  }
  if (g_swapHook) g_swapHook(w, g_swapHookData);
  return KGL_OK;
}

// The window's size, or (0, 0) for an unknown window.
void windowSize(const KglWindow* window, int* width, int* height) {
  *width = 0;
  *height = 0;
  kglGetClientSize(window, width, height);
}

}  // namespace

// Corners may come in any order; right and bottom lie just outside the frame. The corners (2, 1)
// and (5, 4) give columns 2 to 4 on rows 1 and 3, and columns 2 and 4 on row 2: eight pixels, each
// once. An empty rectangle inverts nothing but still calls the hook.
int kglInvertFrontFrame(KglWindow* window, int left, int top, int right, int bottom) {
  if (!kglWindowExists(window)) return KGL_ERR_HANDLE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  int width = 0, height = 0;
  windowSize(window, &width, &height);
  std::vector<Pixel> pixels;
  if (right > left && bottom > top) {
    // Only the part of the outline inside the window is listed, so a huge
    // rectangle costs no more than the window's border.
    const int lastColumn = right - 1, lastRow = bottom - 1;
    const int x0 = std::max(left, 0), x1 = std::min(lastColumn, width - 1);
    const int rows[2] = {top, lastRow};
    // A frame one row high has the same top and bottom row. Listing it twice would invert it back,
    // so it is walked once; the columns below are treated alike.
    for (int k = 0; k < (lastRow == top ? 1 : 2); ++k) {
      if (rows[k] < 0 || rows[k] >= height) continue;
      for (int x = x0; x <= x1; ++x) pixels.push_back({x, rows[k]});
    }
    // The sides between the top and the bottom row.
    const long long y0 = std::max(static_cast<long long>(top) + 1, 0LL);
    // The sides leave out the top and bottom rows, whose corner pixels are already listed. The sum
    // is done in long long because lastRow - 1 could overflow an int at the lowest value.
    const long long y1 = std::min(static_cast<long long>(lastRow) - 1, height - 1LL);
    const int columns[2] = {left, lastColumn};
    for (int k = 0; k < (lastColumn == left ? 1 : 2); ++k) {
      if (columns[k] < 0 || columns[k] >= width) continue;
      for (long long y = y0; y <= y1; ++y) pixels.push_back({columns[k], static_cast<int>(y)});
    }
  }
  return invertFront(window, pixels);
}

// The end point is not drawn, so joined lines do not invert their common point twice. From (0, 0)
// to (4, 2) the pixels are (0,0), (1,0), (2,1) and (3,1). Equal points give no pixels, though the
// hook still runs.
int kglInvertFrontLine(KglWindow* window, int x1, int y1, int x2, int y2) {
  if (!kglWindowExists(window)) return KGL_ERR_HANDLE;
  int width = 0, height = 0;
  windowSize(window, &width, &height);
  // Bresenham's line in closed form: at step k along the major axis the
  // minor axis has moved by the nearest whole number of steps (halves round
  // down).  Only the steps whose major coordinate lies in the window are
  // walked, so far-away points cost nothing.
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  // The longer direction becomes the major axis, which gives exactly one pixel per step and so no
  // pixel twice. At 45 degrees x is taken.
  const bool flat = ax >= ay;
  const long long major = flat ? ax : ay, minor = flat ? ay : ax;
  const long long majorStart = flat ? x1 : y1, minorStart = flat ? y1 : x1;
  const long long majorStep = (flat ? dx : dy) < 0 ? -1 : 1;
  const long long minorStep = (flat ? dy : dx) < 0 ? -1 : 1;
  const long long majorSize = flat ? width : height, minorSize = flat ? height : width;
  // Steps k in 0 .. major - 1 with 0 <= majorStart + majorStep * k < majorSize.
  long long kFirst = 0, kLast = major - 1;
  if (majorStep > 0) {
    kFirst = std::max(kFirst, -majorStart);
    kLast = std::min(kLast, majorSize - 1 - majorStart);
  } else {
    kFirst = std::max(kFirst, majorStart - (majorSize - 1));
    kLast = std::min(kLast, majorStart);
  }
  std::vector<Pixel> pixels;
  for (long long k = kFirst; k <= kLast; ++k) {
    // The product can exceed 64 bits, as k and minor may each come near 2^32 for far-apart points.
    // For major 4 and minor 2, step 1 gives 0 and moves 0, a half rounded down; step 2 gives 4,
    // and (4 + 8 - 1) / 8 moves 1.
    const __int128 twice = static_cast<__int128>(2) * k * minor - major;
    const long long moved =
        twice <= 0 ? 0 : static_cast<long long>((twice + 2 * major - 1) / (2 * major));
    const long long m = minorStart + minorStep * moved;
    // Skips the step and does not stop, since a line that starts outside on the minor axis may
    // still enter the window.
    if (m < 0 || m >= minorSize) continue;
    const long long along = majorStart + majorStep * k;
    pixels.push_back(flat ? Pixel{static_cast<int>(along), static_cast<int>(m)}
                          : Pixel{static_cast<int>(m), static_cast<int>(along)});
  }
  return invertFront(window, pixels);
}

// Fills rgba with four bytes per pixel and no padding between rows, the bottom row first as
// glReadPixels delivers them. The window need not be current, and the caller's bindings are put
// back.
int kglReadBuffer(KglWindow* window, KglBuffer buffer, unsigned char* rgba, std::size_t capacity) {
  Layer& L = layer();
  KglWindow* w = findHandle(L.windows, window);
  if (w == nullptr) return KGL_ERR_HANDLE;
  if (buffer != KGL_FRONT && buffer != KGL_BACK) return KGL_ERR_ARGUMENT;
  // The first factor is widened so the whole product is computed in size_t. A 640 by 480 window
  // needs 1228800 bytes; a larger buffer is accepted and its rest left untouched.
  const std::size_t needed = static_cast<std::size_t>(w->width) * w->height * 4;
  if (rgba == nullptr || capacity < needed) return KGL_ERR_ARGUMENT;
  GroupScope scope;
  const GLuint fbo = framebufferFor(scope.context(), w);
  GLint previousFbo = 0, previousPack = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousFbo);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  GLint previousReadBuffer = 0;
  glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
  const int index = buffer == KGL_FRONT ? w->front : 1 - w->front;
  glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index));
  // With a pack buffer bound, glReadPixels would take rgba as an offset into that buffer and not
  // as the caller's memory.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // The caller's pixel-store and pixel-transfer settings must not change what
  // is read.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
    glPixelTransferf(scale, 1.0f);
  }
  for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) {
    glPixelTransferf(bias, 0.0f);
  }
  glReadPixels(0, 0, w->width, w->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPopAttrib();
  glPopClientAttrib();
  // Must come before the framebuffer binding is restored, because the read buffer is state of the
  // object bound now.
  glReadBuffer(static_cast<GLenum>(previousReadBuffer));
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPack));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
  return KGL_OK;
}
