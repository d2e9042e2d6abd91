// The Tk view on an X server of the tests' own (Xvfb): windows appear,
// widgets show the model and follow its changes, the user's actions reach
// the model, modal loops wait on Tk, and canvases show the display's
// drawing.  The screen is read back with xwininfo, xwd and ImageMagick.
#include "platform/dialog/tk/dm_tk.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <GL/glx.h>

#include "korvel_source_dir.h"
#include "platform/gl/kgl.h"
#include "testsupport/external_tools.h"

extern char** environ;

namespace KORVEL_UNITY_ID {

using korvel_test::RunToolWithOutput;

// One Xvfb for the test program, started on first use and ended at exit.
pid_t g_xvfb = -1;
void StopX() {
  if (g_xvfb > 0) {
    kill(g_xvfb, SIGTERM);
    waitpid(g_xvfb, nullptr, 0);
    g_xvfb = -1;
  }
}
std::string StartX() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                        "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the test program, even when that one crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execvp(argv[0], const_cast<char**>(argv));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  if (pid > 0) {
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  }
  close(fds[0]);
  if (pid < 0) return "";
  g_xvfb = pid;
  std::atexit(StopX);
  if (number.empty()) {
    StopX();
    return "";
  }
  return ":" + number;
}

std::string g_display;
bool g_started = false;

// The window factory of the display library: an offscreen window per
// canvas.
void* CreateNative(DM_ID, DM_Int width, DM_Int height) {
  return kglCreateWindow(width > 0 ? width : 1, height > 0 ? height : 1);
}
void DestroyNative(void* native) { kglDestroyWindow(static_cast<KglWindow*>(native)); }

int g_pushed = 0;
DM_ID g_pushedObject = 0;
DM_UInt g_pushedEvents = 0;
void Pushed(DM_CallBackArgs* args) {
  ++g_pushed;
  g_pushedObject = args->object;
  g_pushedEvents |= args->evmask;
}
// What the table's callback saw: the event, its index, the table's active
// cell and the previous text of an edit.
struct CellCall {
  DM_UInt event;
  int index, row, col;
  std::string previous;
};
std::vector<CellCall> g_cellCalls;
void CellCb(DM_CallBackArgs* args) {
  DM_Value cell{};
  cell.type = DT_index;
  DM_GetValue(args->object, DMA_activeitem, 0, &cell, 0);
  g_cellCalls.push_back(
      {args->evmask, args->index, cell.value.index.first, cell.value.index.second,
       args->argc && args->argv[0].type == DT_string ? args->argv[0].value.string : ""});
}
std::vector<DM_CanvasMessage> g_messages;
DM_Int CanvasFn(DM_CanvasArgs* args) {
  if (args->message) g_messages.push_back(*args->message);
  return 0;
}

const char kDialog[] = R"(<dialog name="TKTEST">
  <userattr name="picturefile" type="string" default=""/>
  <color name="Sky" red="0" green="128" blue="255"/>
  <image name="TI_NoPic" text="No preview"/>
  <function name="T_Canvas"/>
  <menuitem name="M_Item" model="true"/>
  <window name="W_Main" title="Tk view test" width="40" height="40">
    <menu name="ME_File" text="File"><menuitem name="MI_Quit" text="Quit"/></menu>
    <statictext name="ST_Label" text="Hello"/>
    <edittext name="ET_Value" content="12.5" callback="T_Pushed"/>
    <pushbutton name="PB_Ok" text="OK" callback="T_Pushed"/>
    <pushbutton name="PB_Stop" text="Stop"><on event="select">dm::stop</on></pushbutton>
    <checkbox name="CB_Flag" text="Flag"/>
    <listbox name="LB_List"><item>one</item><item active="true">two</item></listbox>
    <optionmenu name="OM_Choice"><item>a</item><item>b</item></optionmenu>
    <tablefield name="TF_Table" rowcount="2" colcount="2"><cell row="1" col="1">a</cell><cell row="2" col="2">d</cell></tablefield>
    <image name="IM_Pic"/>
    <canvas name="C_Area" width="120" height="80" sizeraster="false" canvasfunc="T_Canvas" bgc="Sky"/>
  </window>
  <window name="W_Cells" title="Cells test" width="60" height="10" visible="false">
    <tablefield name="TF_Cells" rowcount="3" colcount="3" rowheader="1" callback="T_Cell">
      <cell row="1" col="1">Point</cell><cell row="1" col="2">Name</cell><cell row="1" col="3">State</cell>
      <cell row="2" col="1">H_Point</cell><cell row="2" col="2">hip</cell>
      <cell row="3" col="1">RG1R_0_6</cell>
    </tablefield>
  </window>
  <window name="W_Pics" title="Pictures test" width="30" height="12" visible="false">
    <image name="IM_Preview" picture="TI_NoPic"/>
    <pushbutton name="PB_Skin" text="Skin"/>
    <image name="I_Go" text="Go"><on event="select">dm::set W_Pics userdata 7</on></image>
    <image name="I_ShadedManikin"/>
  </window>
  <window name="W_Modal" title="Modal test" x="30" y="10" width="20" height="5" visible="false">
    <pushbutton name="PB_Close" text="Close"><on event="select">dm::close W_Modal</on></pushbutton>
  </window>
</dialog>
)";

class TkViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_started) {
      g_started = true;
      // Pictures compare exactly with Mesa's software rasteriser.
      if (!std::getenv("LIBGL_ALWAYS_SOFTWARE")) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      g_display = StartX();
      if (g_display.empty() && std::getenv("DISPLAY")) g_display = std::getenv("DISPLAY");
      if (!g_display.empty()) {
        char why[512] = {};
        if (DMTk_Start(g_display.c_str(), why, sizeof why) != 0) {
          std::fprintf(stderr, "%s\n", why);
          g_display.clear();
        }
      }
    }
    if (g_display.empty() || !DMTk_Running()) GTEST_SKIP() << "no X server can be started";
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    DM_SetWindowFactory(CreateNative, DestroyNative);
    dialog_ = DM_LoadDialogText(kDialog, sizeof kDialog - 1, "tktest.dlg");
    ASSERT_NE(dialog_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    static const DM_CallBackMap callbacks[] = {{"T_Pushed", Pushed}, {"T_Cell", CellCb}};
    DM_BindCallBacks(callbacks, 2, 0, 0);
    static const DM_FuncMap functions[] = {{"T_Canvas", nullptr, CanvasFn}};
    DM_BindFunctions(functions, 1, 0, 0, 0);
    g_pushed = 0;
    g_pushedObject = 0;
    g_pushedEvents = 0;
    g_messages.clear();
    g_cellCalls.clear();
    ASSERT_TRUE(DM_OpenWindow(Id("W_Main")));
    DMTk_Update();
  }
  void TearDown() override {
    if (DMTk_Running()) DMTk_Update();
    DM_ShutDown();
  }

  DM_ID Id(const char* path) { return DM_DialogPathToID(dialog_, 0, path); }
  std::string W(const char* path) { return DMTk_WidgetPath(Id(path)); }
  // Evaluates a Tcl script in the view's interpreter; its result.
  std::string Tk(const std::string& script) {
    Tcl_Interp* in = DMTk_Interp();
    EXPECT_EQ(Tcl_EvalEx(in, script.c_str(), -1, TCL_EVAL_GLOBAL), TCL_OK)
        << script << ": " << Tcl_GetStringResult(in);
    return Tcl_GetStringResult(in);
  }
  void SetString(const char* path, DM_Attribute attr, const char* text) {
    DM_Value v{};
    v.type = DT_string;
    v.value.string = const_cast<char*>(text);
    ASSERT_TRUE(DM_SetValue(Id(path), attr, 0, &v, 0));
  }
  void SetBool(const char* path, DM_Attribute attr, bool on) {
    DM_Value v{};
    v.type = DT_boolean;
    v.value.boolean = on;
    ASSERT_TRUE(DM_SetValue(Id(path), attr, 0, &v, 0));
  }
  std::string GetString(const char* path, DM_Attribute attr) {
    DM_Value v{};
    v.type = DT_string;
    EXPECT_TRUE(DM_GetValue(Id(path), attr, 0, &v, 0));
    return v.value.string ? v.value.string : "";
  }
  bool GetBool(const char* path, DM_Attribute attr, DM_UInt index = 0) {
    DM_Value v{};
    v.type = DT_boolean;
    EXPECT_TRUE(DM_GetValue(Id(path), attr, index, &v, 0));
    return v.value.boolean != 0;
  }
  // xwininfo of the window titled `title`.
  std::string WinInfo(const char* title) {
    std::string out;
    RunToolWithOutput({"xwininfo", "-display", g_display, "-name", title}, &out);
    return out;
  }
  // The RGB bytes of the pixel (x, y) of the X window `id`, captured with
  // xwd and read by ImageMagick.
  std::vector<int> Pixel(const std::string& window, int x, int y) {
    // One file per test process: ctest runs the cases side by side.
    const std::string file =
        ::testing::TempDir() + "dm_tk_capture_" + std::to_string(getpid()) + ".xwd";
    EXPECT_EQ(
        RunToolWithOutput({"xwd", "-display", g_display, "-id", window, "-silent", "-out", file}),
        0);
    std::string rgb;
    EXPECT_EQ(RunToolWithOutput(
                  {"convert", "xwd:" + file, "-crop",
                   "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "rgb:-"},
                  &rgb),
              0);
    std::remove(file.c_str());
    std::vector<int> p;
    for (char c : rgb) p.push_back(static_cast<unsigned char>(c));
    return p;
  }
  // How many pixels of the widget `path` have the colour (r, g, b).
  int CountColour(const std::string& path, int r, int g, int b) {
    const std::string file =
        ::testing::TempDir() + "dm_tk_count_" + std::to_string(getpid()) + ".xwd";
    EXPECT_EQ(RunToolWithOutput({"xwd", "-display", g_display, "-id", Tk("winfo id " + path),
                                 "-silent", "-out", file}),
              0);
    std::string rgb;
    EXPECT_EQ(RunToolWithOutput({"convert", "xwd:" + file, "-depth", "8", "rgb:-"}, &rgb), 0);
    std::remove(file.c_str());
    int n = 0;
    for (std::size_t k = 0; k + 2 < rgb.size(); k += 3)
      n += static_cast<unsigned char>(rgb[k]) == r && static_cast<unsigned char>(rgb[k + 1]) == g &&
           static_cast<unsigned char>(rgb[k + 2]) == b;
    return n;
  }

  DM_ID dialog_ = 0;
};

TEST_F(TkViewTest, WindowAppearsWithTheModelsObjects) {
  const std::string info = WinInfo("Tk view test");
  EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 320"), std::string::npos) << info;  // 40 columns of 8 pixels
  EXPECT_EQ(Tk("winfo class " + W("W_Main")), "Toplevel");
  EXPECT_EQ(Tk(W("W_Main.ST_Label") + " cget -text"), "Hello");
  EXPECT_EQ(Tk(W("W_Main.PB_Ok") + " cget -text"), "OK");
  EXPECT_EQ(Tk(W("W_Main.ET_Value") + " get"), "12.5");
  EXPECT_EQ(Tk(W("W_Main.LB_List") + " get 0 end"), "one two");
  EXPECT_EQ(Tk(W("W_Main.LB_List") + " curselection"), "1");
  EXPECT_EQ(Tk(W("W_Main.OM_Choice") + " cget -values"), "a b");
  EXPECT_EQ(Tk(W("W_Main.TF_Table") + ".c2_2 get"), "d");
  EXPECT_EQ(Tk("winfo class " + W("W_Main.C_Area")), "Frame");
  // The display draws the canvas's background (its colour reaches the
  // display through the model): the frame paints none of its own.
  EXPECT_EQ(Tk(W("W_Main.C_Area") + " cget -background"), "");
  const std::string bar = Tk(W("W_Main") + " cget -menu");
  EXPECT_EQ(Tk(bar + " entrycget 0 -label"), "File");
  EXPECT_EQ(Tk(bar + ".m" + std::to_string(Id("W_Main.ME_File")) + " entrycget 0 -label"), "Quit");
  // A window the model keeps hidden has no widget yet.
  EXPECT_EQ(W("W_Modal"), "");
}

TEST_F(TkViewTest, ModelChangesShowInTheWidgets) {
  SetString("W_Main.ST_Label", DMA_text, "Changed");
  SetString("W_Main", DMA_title, "Retitled");
  SetString("W_Main.ET_Value", DMA_content, "7.25");
  SetBool("W_Main.CB_Flag", DMA_active, true);
  SetBool("W_Main.PB_Ok", DMA_sensitive, false);
  DM_Value first{}, text{};
  first.type = DT_integer;
  first.value.integer = 1;
  text.type = DT_string;
  text.value.string = const_cast<char*>("zero");
  const DM_Value args[] = {first, text};
  ASSERT_TRUE(DM_CallMethod(Id("W_Main.LB_List"), ":insert", 2, args, nullptr));
  const DM_ID item = DM_CreateObject(Id("M_Item"), Id("W_Main.ME_File"), 0);
  ASSERT_NE(item, 0u);
  SetString("W_Main.ME_File.M_Item", DMA_text, "Undo 1");
  DMTk_Update();
  EXPECT_EQ(Tk(W("W_Main.ST_Label") + " cget -text"), "Changed");
  EXPECT_EQ(Tk("wm title " + W("W_Main")), "Retitled");
  EXPECT_EQ(Tk(W("W_Main.ET_Value") + " get"), "7.25");
  EXPECT_EQ(Tk("set ::dmtk::v(" + std::to_string(Id("W_Main.CB_Flag")) + ")"), "1");
  EXPECT_EQ(Tk(W("W_Main.PB_Ok") + " cget -state"), "disabled");
  EXPECT_EQ(Tk(W("W_Main.LB_List") + " get 0 end"), "zero one two");
  EXPECT_EQ(Tk(W("W_Main.LB_List") + " curselection"), "2");
  const std::string menu =
      Tk(W("W_Main") + " cget -menu") + ".m" + std::to_string(Id("W_Main.ME_File"));
  EXPECT_EQ(Tk(menu + " entrycget 1 -label"), "Undo 1");
  EXPECT_NE(WinInfo("Retitled").find("IsViewable"), std::string::npos);

  // Closing the window in the model takes it off the screen.
  ASSERT_TRUE(DM_CloseWindow(Id("W_Main")));
  DMTk_Update();
  EXPECT_NE(WinInfo("Retitled").find("IsUnMapped"), std::string::npos);
  // Destroying an object removes its widget.
  const std::string label = W("W_Main.ST_Label");
  ASSERT_TRUE(DM_Destroy(Id("W_Main.ST_Label"), 0));
  EXPECT_EQ(Tk("winfo exists " + label), "0");
}

TEST_F(TkViewTest, UserActionsReachTheModel) {
  // A click on the push button runs its callback through the model's queue.
  const std::string ok = W("W_Main.PB_Ok");
  Tk("event generate " + ok + " <Enter>; event generate " + ok +
     " <ButtonPress-1> -x 4 -y 4; event generate " + ok + " <ButtonRelease-1> -x 4 -y 4");
  EXPECT_EQ(g_pushed, 0);  // queued, not yet dispatched
  DM_EventLoop(1);
  EXPECT_EQ(g_pushed, 1);
  EXPECT_EQ(g_pushedObject, Id("W_Main.PB_Ok"));

  // Typing into the entry writes the model's content; Return ends the edit.
  const std::string entry = W("W_Main.ET_Value");
  Tk("focus -force " + entry + "; event generate " + entry + " <FocusIn>; " + entry +
     " delete 0 end; " + entry + " insert 0 42; event generate " + entry + " <KeyRelease>");
  EXPECT_EQ(GetString("W_Main.ET_Value", DMA_content), "42");
  g_pushedEvents = 0;
  Tk("event generate " + entry + " <Return>");
  DM_EventLoop(1);
  EXPECT_TRUE(g_pushedEvents & DM_EV_modified);

  // The check button asks; the model's state is what it shows.
  Tk(W("W_Main.CB_Flag") + " invoke");
  DM_EventLoop(1);
  EXPECT_TRUE(GetBool("W_Main.CB_Flag", DMA_active));
  EXPECT_EQ(Tk("set ::dmtk::v(" + std::to_string(Id("W_Main.CB_Flag")) + ")"), "1");

  // A click on the first list item selects it in the model.
  const std::string list = W("W_Main.LB_List");
  const std::string y = Tk("lindex [" + list + " bbox 0] 1");
  Tk("event generate " + list + " <ButtonRelease-1> -x 5 -y " + y);
  DM_EventLoop(1);
  EXPECT_TRUE(GetBool("W_Main.LB_List", DMA_active, 1));
  EXPECT_FALSE(GetBool("W_Main.LB_List", DMA_active, 2));
  EXPECT_EQ(Tk(list + " curselection"), "0");

  // Mouse presses in the canvas become canvas messages with the position.
  const std::string canvas = W("W_Main.C_Area");
  Tk("event generate " + canvas + " <ButtonPress-1> -x 10 -y 20");
  Tk("event generate " + canvas + " <ButtonRelease-1> -x 11 -y 21");
  DM_EventLoop(1);
  ASSERT_GE(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[g_messages.size() - 2].message, DM_MSG_LBUTTONDOWN);
  EXPECT_EQ(g_messages[g_messages.size() - 2].wparam & DM_MK_LBUTTON, DM_MK_LBUTTON);
  EXPECT_EQ(g_messages[g_messages.size() - 2].lparam, (20 << 16) | 10);
  EXPECT_EQ(g_messages.back().message, DM_MSG_LBUTTONUP);

  // The window manager's close becomes the model's close.
  Tk("eval [wm protocol " + W("W_Main") + " WM_DELETE_WINDOW]");
  DM_EventLoop(1);
  EXPECT_FALSE(GetBool("W_Main", DMA_visible));
}

TEST_F(TkViewTest, MainLoopRunsOnTkUntilTheDialogEnds) {
  ASSERT_TRUE(DM_StartDialog(dialog_, 0));
  Tk("after 100 {" + W("W_Main.PB_Ok") + " invoke}; after 150 {" + W("W_Main.PB_Stop") +
     " invoke}");
  ASSERT_TRUE(DM_EventLoop(0));
  EXPECT_EQ(g_pushed, 1);
}

TEST_F(TkViewTest, ModalLoopWaitsOnTk) {
  // Headless the loop would close the window at once; here it waits until
  // the button (pressed 100 ms later through Tk's event loop) closes it.
  DM_SetAnswerer(
      [](DM_ID window, void*) {
        const std::string button = DMTk_WidgetPath(DM_PathToID(window, "PB_Close"));
        Tcl_EvalEx(DMTk_Interp(), ("after 100 {" + button + " invoke}").c_str(), -1,
                   TCL_EVAL_GLOBAL);
      },
      nullptr);
  EXPECT_TRUE(DM_RunModal(Id("W_Modal")));
  DM_SetAnswerer(nullptr, nullptr);
  DM_ErrorCode codes[8];
  EXPECT_EQ(DM_QueryError(codes, 8, 0), 0u);
  EXPECT_FALSE(GetBool("W_Modal", DMA_visible));
}

TEST_F(TkViewTest, WindowStandsWhereTheModelPlacesIt) {
  // 30 columns of 8 pixels, 10 rows of 16; moved in the model, it follows.
  ASSERT_TRUE(DM_OpenWindow(Id("W_Modal")));
  DMTk_Update();
  Tk("update idletasks");
  EXPECT_EQ(Tk("wm geometry " + W("W_Modal")), "160x80+240+160");
  DM_Value x{};
  x.type = DT_integer;
  x.value.integer = 5;
  ASSERT_TRUE(DM_SetValue(Id("W_Modal"), DMA_x, 0, &x, 0));
  DMTk_Update();
  Tk("update idletasks");
  EXPECT_EQ(Tk("wm geometry " + W("W_Modal")), "160x80+40+160");
}

TEST_F(TkViewTest, CanvasShowsTheDisplaysDrawing) {
  void* data = nullptr;
  ASSERT_TRUE(DM_GetToolkitData(Id("W_Main.C_Area"), DMA_WinHandle, &data));
  auto* native = static_cast<KglWindow*>(static_cast<DM_ToolkitWindow*>(data)->native);
  ASSERT_NE(native, nullptr);
  KglContext* context = kglCreateContext();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(kglMakeCurrent(native, context), KGL_OK);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(kglSwapBuffers(native), KGL_OK);
  kglMakeCurrent(nullptr, nullptr);
  kglDeleteContext(context);
  DMTk_Update();
  const std::string frame = Tk("winfo id " + W("W_Main.C_Area"));
  const std::vector<int> p = Pixel(frame, 10, 10);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0], 255);
  EXPECT_NEAR(p[1], 128, 1);
  EXPECT_EQ(p[2], 0);
  // The far corner too: the whole picture is shown, right side up.
  const std::vector<int> q = Pixel(frame, 119, 79);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0], 255);
}

// A window that covered the canvas and went leaves the picture whole: the
// frame paints no background of its own over it once the uncovering has
// shown the picture again (the display draws anew only later, when the
// model's loop runs).
TEST_F(TkViewTest, CanvasKeepsItsPictureWhenUncovered) {
  void* data = nullptr;
  ASSERT_TRUE(DM_GetToolkitData(Id("W_Main.C_Area"), DMA_WinHandle, &data));
  auto* native = static_cast<KglWindow*>(static_cast<DM_ToolkitWindow*>(data)->native);
  ASSERT_NE(native, nullptr);
  KglContext* context = kglCreateContext();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(kglMakeCurrent(native, context), KGL_OK);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(kglSwapBuffers(native), KGL_OK);
  kglMakeCurrent(nullptr, nullptr);
  kglDeleteContext(context);
  DMTk_Update();
  const std::string area = W("W_Main.C_Area");
  const int whole = std::stoi(Tk("winfo width " + area)) * std::stoi(Tk("winfo height " + area));
  ASSERT_EQ(CountColour(area, 0, 255, 0), whole);
  // A window of its own over a corner of the canvas, then gone.
  Tk("toplevel .cover -background white; wm overrideredirect .cover 1; wm geometry .cover 40x30+" +
     Tk("winfo rootx " + area) + "+" + Tk("winfo rooty " + area) + "; update");
  Tk("destroy .cover");
  for (int k = 0; k < 5; ++k) DMTk_Update();
  EXPECT_EQ(CountColour(area, 0, 255, 0), whole);
}

// A rubber band inverted in the front buffer, with no swap, shows in the
// frame; drawn again, it is gone.
TEST_F(TkViewTest, CanvasShowsFrontBufferDrawing) {
  void* data = nullptr;
  ASSERT_TRUE(DM_GetToolkitData(Id("W_Main.C_Area"), DMA_WinHandle, &data));
  auto* native = static_cast<KglWindow*>(static_cast<DM_ToolkitWindow*>(data)->native);
  ASSERT_NE(native, nullptr);
  KglContext* context = kglCreateContext();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(kglMakeCurrent(native, context), KGL_OK);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(kglSwapBuffers(native), KGL_OK);
  kglMakeCurrent(nullptr, nullptr);
  kglDeleteContext(context);
  ASSERT_EQ(kglInvertFrontFrame(native, 20, 10, 60, 50), KGL_OK);
  DMTk_Update();
  const std::string frame = Tk("winfo id " + W("W_Main.C_Area"));
  const std::vector<int> edge = Pixel(frame, 20, 30), inside = Pixel(frame, 40, 30);
  ASSERT_EQ(edge.size(), 3u);
  ASSERT_EQ(inside.size(), 3u);
  EXPECT_EQ(edge[0], 0);
  EXPECT_NEAR(edge[1], 127, 1);
  EXPECT_EQ(edge[2], 255);
  EXPECT_EQ(inside[0], 255);
  EXPECT_EQ(inside[2], 0);
  ASSERT_EQ(kglInvertFrontFrame(native, 20, 10, 60, 50), KGL_OK);
  DMTk_Update();
  const std::vector<int> again = Pixel(frame, 20, 30);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0], 255);
  EXPECT_EQ(again[2], 0);
}

TEST_F(TkViewTest, CanvasFrameTakesGlxDrawing) {
  void* display = nullptr;
  unsigned long window = 0, visual = 0;
  ASSERT_EQ(DMTk_CanvasWindow(Id("W_Main.C_Area"), &display, &window, &visual), 0);
  auto* x = static_cast<Display*>(display);
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(x, &errorBase, &eventBase)) GTEST_SKIP() << "the X server has no GLX";
  XVisualInfo wanted{};
  wanted.visualid = visual;
  int count = 0;
  XVisualInfo* info = XGetVisualInfo(x, VisualIDMask, &wanted, &count);
  ASSERT_NE(info, nullptr);
  int doubleBuffer = 0, depth = 0;
  glXGetConfig(x, info, GLX_DOUBLEBUFFER, &doubleBuffer);
  glXGetConfig(x, info, GLX_DEPTH_SIZE, &depth);
  EXPECT_EQ(doubleBuffer, 1);
  EXPECT_GE(depth, 24);
  GLXContext context = glXCreateContext(x, info, nullptr, True);
  XFree(info);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(glXMakeCurrent(x, window, context));
  glViewport(0, 0, 120, 80);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glXSwapBuffers(x, window);
  glFinish();
  glXMakeCurrent(x, None, nullptr);
  glXDestroyContext(x, context);
  XSync(x, False);
  const std::vector<int> p = Pixel(std::to_string(window), 60, 40);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p, (std::vector<int>{0, 255, 0}));
}

// ---------------------------------------------------------------------------
// Table fields: cells select and edit in place.

class TkCellsTest : public TkViewTest {
 protected:
  void SetUp() override {
    TkViewTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    table_ = Id("W_Cells.TF_Cells");
    ASSERT_TRUE(DM_OpenWindow(Id("W_Cells")));
    DMTk_Update();
  }
  std::string CellW(int row, int col) {
    return std::string(DMTk_WidgetPath(table_)) + ".c" + std::to_string(row) + "_" +
           std::to_string(col);
  }
  std::string Content(int row, int col) {
    DM_Value index{}, v{};
    index.type = DT_index;
    index.value.index.first = static_cast<std::uint16_t>(row);
    index.value.index.second = static_cast<std::uint16_t>(col);
    v.type = DT_string;
    EXPECT_TRUE(DM_GetValueIndex(table_, DMA_content, &index, &v, 0));
    return v.value.string ? v.value.string : "";
  }
  bool Selected(int row, int col) {
    DM_Value index{}, v{};
    index.type = DT_index;
    index.value.index.first = static_cast<std::uint16_t>(row);
    index.value.index.second = static_cast<std::uint16_t>(col);
    v.type = DT_boolean;
    EXPECT_TRUE(DM_GetValueIndex(table_, DMA_active, &index, &v, 0));
    return v.value.boolean != 0;
  }
  void SetCellFlag(DM_Attribute attr, int row, int col, bool on) {
    DM_Value index{}, v{};
    index.type = DT_index;
    index.value.index.first = static_cast<std::uint16_t>(row);
    index.value.index.second = static_cast<std::uint16_t>(col);
    v.type = DT_boolean;
    v.value.boolean = on;
    ASSERT_TRUE(DM_SetValueIndex(table_, attr, &index, &v, 0));
  }
  void Click(int row, int col, const std::string& modifier = "") {
    const std::string cell = CellW(row, col);
    Tk("event generate " + cell + " <" + modifier + "ButtonPress-1> -x 3 -y 3; event generate " +
       cell + " <ButtonRelease-1> -x 3 -y 3");
  }
  // Keys as the user presses them, into the cell that has the focus, at the
  // end of its text.
  void Keys(int row, int col, const std::string& text) {
    const std::string cell = CellW(row, col);
    Tk("focus -force " + cell + "; update; " + cell + " icursor end");
    for (char c : text) {
      const std::string key(1, c);
      Tk("event generate " + cell + " <KeyPress> -keysym " + key + "; event generate " + cell +
         " <KeyRelease> -keysym " + key);
    }
  }
  void Press(int row, int col, const std::string& keysym) {
    Tk("event generate " + CellW(row, col) + " <KeyPress> -keysym " + keysym);
  }
  DM_ID table_ = 0;
};

TEST_F(TkCellsTest, ClickQueuesSelectWithTheCellAndShowsTheSelectedRow) {
  EXPECT_EQ(Tk(CellW(2, 2) + " get"), "hip");
  Click(3, 2);
  EXPECT_TRUE(g_cellCalls.empty());  // queued, not yet dispatched
  DM_EventLoop(1);
  ASSERT_EQ(g_cellCalls.size(), 1u);
  EXPECT_EQ(g_cellCalls[0].event, DM_EV_select);
  EXPECT_EQ(g_cellCalls[0].index, 3);
  EXPECT_EQ(g_cellCalls[0].row, 3);
  EXPECT_EQ(g_cellCalls[0].col, 2);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_TRUE(Selected(3, c));
    EXPECT_FALSE(Selected(2, c));
  }
  // Control adds the row to the selection.
  Click(2, 3, "Control-");
  DM_EventLoop(1);
  ASSERT_EQ(g_cellCalls.size(), 2u);
  EXPECT_EQ(g_cellCalls[1].row, 2);
  EXPECT_EQ(g_cellCalls[1].col, 3);
  EXPECT_TRUE(Selected(2, 1));
  EXPECT_TRUE(Selected(3, 1));

  // On the screen: the selected rows in the selection colour, until the
  // program clears the selection.
  DMTk_Update();
  const std::vector<int> selected = Pixel(Tk("winfo id " + CellW(3, 3)), 20, 8);
  EXPECT_EQ(selected, (std::vector<int>{0xa8, 0xc8, 0xf0}));
  for (int r = 2; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) SetCellFlag(DMA_active, r, c, false);
  DMTk_Update();
  const std::vector<int> plain = Pixel(Tk("winfo id " + CellW(3, 3)), 20, 8);
  EXPECT_EQ(plain, (std::vector<int>{0xff, 0xff, 0xff}));
}

TEST_F(TkCellsTest, TypingEditsTheCellAndReturnOrLeavingQueuesModified) {
  // Typing writes the cell's content keystroke by keystroke.
  Click(3, 2);
  Keys(3, 2, "rg");
  EXPECT_EQ(Tk(CellW(3, 2) + " get"), "rg");
  EXPECT_EQ(Content(3, 2), "rg");
  Press(3, 2, "Return");
  DM_EventLoop(1);
  ASSERT_EQ(g_cellCalls.size(), 2u);
  EXPECT_EQ(g_cellCalls[0].event, DM_EV_select);
  EXPECT_EQ(g_cellCalls[1].event, DM_EV_modified);
  EXPECT_EQ(g_cellCalls[1].row, 3);
  EXPECT_EQ(g_cellCalls[1].col, 2);
  EXPECT_EQ(g_cellCalls[1].previous, "");
  // Return again without a change: nothing.
  Press(3, 2, "Return");
  DM_EventLoop(1);
  EXPECT_EQ(g_cellCalls.size(), 2u);

  // An edit left by a click on another cell: its modified comes first,
  // with its own cell and previous text, then the click's select.
  Keys(2, 2, "x");
  EXPECT_EQ(Content(2, 2), "hipx");
  Click(3, 1);
  Tk("focus -force " + CellW(3, 1) + "; update");
  DM_EventLoop(1);
  ASSERT_EQ(g_cellCalls.size(), 4u);
  EXPECT_EQ(g_cellCalls[2].event, DM_EV_modified);
  EXPECT_EQ(g_cellCalls[2].row, 2);
  EXPECT_EQ(g_cellCalls[2].col, 2);
  EXPECT_EQ(g_cellCalls[2].previous, "hip");
  EXPECT_EQ(g_cellCalls[3].event, DM_EV_select);
  EXPECT_EQ(g_cellCalls[3].row, 3);
  EXPECT_EQ(g_cellCalls[3].col, 1);

  // Leaving by the focus alone (Tab, the window manager) ends the edit too.
  Keys(3, 1, "z");
  Tk("focus -force " + CellW(2, 3) + "; update");
  DM_EventLoop(1);
  ASSERT_EQ(g_cellCalls.size(), 5u);
  EXPECT_EQ(g_cellCalls[4].event, DM_EV_modified);
  EXPECT_EQ(g_cellCalls[4].row, 3);
  EXPECT_EQ(g_cellCalls[4].previous, "RG1R_0_6");
  EXPECT_EQ(Content(3, 1), "RG1R_0_6z");

  // What the program writes into the cell in answer shows at once.
  DM_Value index{}, v{};
  index.type = DT_index;
  index.value.index.first = 3;
  index.value.index.second = 1;
  v.type = DT_string;
  v.value.string = const_cast<char*>("RG1R_0_6");
  ASSERT_TRUE(DM_SetValueIndex(table_, DMA_content, &index, &v, 0));
  DMTk_Update();
  EXPECT_EQ(Tk(CellW(3, 1) + " get"), "RG1R_0_6");
}

// Tab and Shift+Tab end an edit as leaving the cell does, and the program's
// answer to it may write the cell the focus went to before the table is
// shown again: the key's release there, or leaving that cell untouched,
// never writes the old text back nor counts as an edit.  Escape takes a
// changed text back without `modified`.
TEST_F(TkCellsTest, TabEndsTheEditAndTheProgramsAnswerIsKept) {
  auto write = [&](int row, int col, const char* text) {
    DM_Value index{}, v{};
    index.type = DT_index;
    index.value.index.first = static_cast<std::uint16_t>(row);
    index.value.index.second = static_cast<std::uint16_t>(col);
    v.type = DT_string;
    v.value.string = const_cast<char*>(text);
    ASSERT_TRUE(DM_SetValueIndex(table_, DMA_content, &index, &v, 0));
  };
  auto modified = [&] {
    std::vector<std::pair<int, int>> cells;
    for (const CellCall& c : g_cellCalls)
      if (c.event == DM_EV_modified) cells.emplace_back(c.row, c.col);
    return cells;
  };
  using Cells = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    int row, col;  // the cell typed into
    int state;     // of the Tab key (1: Shift)
    int nextRow, nextCol;
    bool release;  // the Tab's release reaches the next cell before it is shown again
  };
  const Case cases[] = {
      {"Tab, released at once", 3, 1, 0, 3, 2, true},
      {"Tab, the next cell left untouched", 3, 1, 0, 3, 2, false},
      {"Shift+Tab, released at once", 2, 3, 1, 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_cellCalls.clear();
    const std::string before = Content(c.row, c.col);
    Keys(c.row, c.col, "q");
    Tk("event generate " + CellW(c.row, c.col) + " <KeyPress> -keysym Tab -state " +
       std::to_string(c.state) + "; update");
    ASSERT_EQ(Tk("focus"), CellW(c.nextRow, c.nextCol));
    const std::string answer = std::string("answer to ") + c.what;
    write(c.nextRow, c.nextCol, answer.c_str());
    if (c.release)
      Tk("event generate " + CellW(c.nextRow, c.nextCol) + " <KeyRelease> -keysym Tab -state " +
         std::to_string(c.state));
    DMTk_Update();
    EXPECT_EQ(Content(c.nextRow, c.nextCol), answer) << "the old text was written back";
    EXPECT_EQ(Tk(CellW(c.nextRow, c.nextCol) + " get"), answer);
    // Leaving the cell the focus went to, untouched.
    Tk("focus -force " + CellW(2, 1) + "; update");
    DM_EventLoop(1);
    EXPECT_EQ(modified(), (Cells{{c.row, c.col}}));
    ASSERT_FALSE(g_cellCalls.empty());
    EXPECT_EQ(g_cellCalls[0].previous, before);
    EXPECT_EQ(Content(c.row, c.col), before + "q");
  }

  // Escape: the text the edit began with, in the model and on the screen,
  // and no `modified`, neither at once nor on leaving the cell.  In a cell
  // whose text is unchanged it is left to the window (its binding's test
  // reads a truth value, not the cell's text).
  g_cellCalls.clear();
  const std::string start = Content(2, 2);
  const std::string cancel = "::dmtk::cellcancel " + std::to_string(table_) + " 2 2";
  Keys(2, 2, "");
  EXPECT_EQ(Tk("if {[" + cancel + "]} {set r taken} else {set r left}"), "left");
  Keys(2, 2, "zz");
  EXPECT_EQ(Content(2, 2), start + "zz");
  Tk("event generate " + CellW(2, 2) + " <KeyPress> -keysym Escape");
  DMTk_Update();
  EXPECT_EQ(Content(2, 2), start);
  EXPECT_EQ(Tk(CellW(2, 2) + " get"), start);
  Tk("focus -force " + CellW(2, 1) + "; update");
  DM_EventLoop(1);
  EXPECT_TRUE(modified().empty());
  // Typing on after Escape is an edit again.
  Keys(2, 2, "w");
  Press(2, 2, "Return");
  DM_EventLoop(1);
  EXPECT_EQ(modified(), (Cells{{2, 2}}));
  EXPECT_EQ(Content(2, 2), start + "w");
}

// A column widens to its longest text, a header or a cell, so that each
// shows whole; a very long text stops the widening and scrolls in its cell,
// and a column of short texts keeps its usual width.
TEST_F(TkCellsTest, ColumnsShowTheirTextsWhole) {
  const std::string usual = Tk("winfo reqwidth " + CellW(1, 3));
  auto write = [&](int row, int col, const char* text) {
    DM_Value index{}, v{};
    index.type = DT_index;
    index.value.index.first = static_cast<std::uint16_t>(row);
    index.value.index.second = static_cast<std::uint16_t>(col);
    v.type = DT_string;
    v.value.string = const_cast<char*>(text);
    ASSERT_TRUE(DM_SetValueIndex(table_, DMA_content, &index, &v, 0));
  };
  // Whether the cell's entry shows all of its text.
  auto whole = [&](int row, int col) { return Tk(CellW(row, col) + " xview") == "0.0 1.0"; };
  write(1, 1, "Manikin element");
  write(2, 2, "/home/user/.korvel/data/man/medium.bodydims");
  write(3, 2, "Ölpumpe über Kühler");
  write(3, 3, std::string(120, 'x').c_str());
  DMTk_Update();
  Tk("update idletasks");
  EXPECT_TRUE(whole(1, 1)) << "the header is cut";
  EXPECT_TRUE(whole(2, 1)) << "a cell under the header is cut";
  EXPECT_TRUE(whole(2, 2)) << "the path is cut";
  EXPECT_TRUE(whole(3, 2)) << "the text with umlauts is cut";
  EXPECT_FALSE(whole(3, 3)) << "the column widened without end";
  EXPECT_LT(std::stoi(Tk("winfo reqwidth " + CellW(3, 3))), 45 * std::stoi(Tk("font measure TkTextFont 0")));
  // Short texts again: the columns come back to their usual width.
  write(1, 1, "Point");
  write(2, 2, "hip");
  write(3, 2, "");
  write(3, 3, "");
  DMTk_Update();
  Tk("update idletasks");
  EXPECT_EQ(Tk("winfo reqwidth " + CellW(1, 1)), usual);
  EXPECT_EQ(Tk("winfo reqwidth " + CellW(3, 3)), usual);
}

TEST_F(TkCellsTest, CellsThatAreNotEditableRefuseTyping) {
  struct Case {
    const char* what;
    int row, col;
    std::function<void()> setUp;
  };
  const Case cases[] = {
      {"header row", 1, 2, [] {}},
      {"insensitive cell", 2, 2, [&] { SetCellFlag(DMA_sensitive, 2, 2, false); }},
      {"table not editable", 3, 3, [&] { SetBool("W_Cells.TF_Cells", DMA_editable, false); }},
      {"table insensitive", 3, 2, [&] { SetBool("W_Cells.TF_Cells", DMA_sensitive, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    DMTk_Update();
    const std::string before = Content(c.row, c.col);
    Keys(c.row, c.col, "q");
    Press(c.row, c.col, "Return");
    DMTk_Update();
    DM_EventLoop(1);
    EXPECT_EQ(Content(c.row, c.col), before);
    EXPECT_EQ(Tk(CellW(c.row, c.col) + " get"), before);
    EXPECT_EQ(Tk(CellW(c.row, c.col) + " cget -state"), "readonly");
    for (const CellCall& call : g_cellCalls) EXPECT_NE(call.event, DM_EV_modified);
  }
  // An editable cell beside them still takes typing.
  SetBool("W_Cells.TF_Cells", DMA_editable, true);
  SetBool("W_Cells.TF_Cells", DMA_sensitive, true);
  DMTk_Update();
  Keys(2, 3, "q");
  EXPECT_EQ(Content(2, 3), "q");
}

TEST_F(TkCellsTest, GridFollowsRowsAndStaysWithinItsCap) {
  DM_Value args[2] = {{DT_integer, {}}, {DT_integer, {}}};
  args[0].value.integer = 2;
  args[1].value.integer = 1;
  ASSERT_TRUE(DM_CallMethod(table_, ":insert", 2, args, nullptr));
  DMTk_Update();
  EXPECT_EQ(Tk("winfo exists " + CellW(4, 3)), "1");
  EXPECT_EQ(Tk(CellW(2, 1) + " get"), "");
  EXPECT_EQ(Tk(CellW(3, 1) + " get"), "H_Point");
  EXPECT_EQ(Tk(CellW(4, 1) + " get"), "RG1R_0_6");
  args[0].value.integer = 2;
  args[1].value.integer = 2;
  ASSERT_TRUE(DM_CallMethod(table_, ":delete", 2, args, nullptr));
  DMTk_Update();
  EXPECT_EQ(Tk("winfo exists " + CellW(3, 1)), "0");
  EXPECT_EQ(Tk(CellW(2, 1) + " get"), "RG1R_0_6");

  // 250 rows: the first 200 are shown; commands for rows beyond the
  // screen or the table queue nothing.
  DM_Value rows{};
  rows.type = DT_integer;
  rows.value.integer = 250;
  ASSERT_TRUE(DM_SetValue(table_, DMA_rowcount, 0, &rows, 0));
  DMTk_Update();
  EXPECT_EQ(Tk("winfo exists " + CellW(200, 3)), "1");
  EXPECT_EQ(Tk("winfo exists " + CellW(201, 1)), "0");
  const std::string id = std::to_string(table_);
  const std::size_t pending = DM_PendingEvents();
  Tk("::dmtk::cellclick " + id + " 230 1 0; ::dmtk::cellclick " + id + " 1 51 0");
  Tk("::dmtk::cellcontent " + id + " 230 2; ::dmtk::cellmodified " + id + " 0 0");
  EXPECT_EQ(DM_PendingEvents(), pending);
  Tk("::dmtk::cellclick " + id + " 200 1 0");
  EXPECT_EQ(DM_PendingEvents(), pending + 1);

  // The table shrinks under an edit in progress: its cell goes, the edit
  // ends without an event, and the queued click on the row is dropped.
  Keys(200, 2, "w");
  EXPECT_EQ(Content(200, 2), "w");
  rows.value.integer = 3;
  ASSERT_TRUE(DM_SetValue(table_, DMA_rowcount, 0, &rows, 0));
  DMTk_Update();
  EXPECT_EQ(Tk("winfo exists " + CellW(200, 2)), "0");
  Tk("::dmtk::cellmodified " + id + " 200 2");
  DM_EventLoop(1);
  for (const CellCall& call : g_cellCalls) EXPECT_NE(call.row, 200);
  EXPECT_EQ(Tk("winfo exists " + CellW(3, 3)), "1");
}

// Pictures: images and push buttons show the GIF file their "picturefile"
// names, else that of their `.picture` object, else its text; a file that is
// missing, too large or broken shows nothing of it and breaks nothing.
class TkPictureTest : public TkViewTest {
 protected:
  void SetUp() override {
    TkViewTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = ::testing::TempDir() + "dm_tk_pics_" + std::to_string(getpid()) + "/";
    ASSERT_EQ(RunToolWithOutput({"mkdir", "-p", dir_}), 0);
    ASSERT_EQ(RunToolWithOutput({"convert", "-size", "24x16", "xc:#ff0000", "gif:" + Gif("red")}),
              0);
    ASSERT_EQ(RunToolWithOutput({"convert", "-size", "20x20", "xc:#0000ff", "gif:" + Gif("blue")}),
              0);
    file_ = DM_Attribute{};
    DM_Value index{}, out{};
    std::string label = ".picturefile";
    index.type = DT_string;
    index.value.string = label.data();
    ASSERT_TRUE(DM_GetValueIndex(dialog_, DMA_label, &index, &out, 0));
    file_ = out.value.attribute;
  }
  void TearDown() override {
    if (!dir_.empty()) RunToolWithOutput({"rm", "-rf", dir_});
    TkViewTest::TearDown();
  }
  std::string Gif(const std::string& name) { return dir_ + name + ".gif"; }
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(Gif(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string Read(const std::string& name) {
    std::string bytes;
    FILE* f = std::fopen(Gif(name).c_str(), "rb");
    if (!f) return bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
  }
  void ShowFile(const char* path, const std::string& file) {
    SetString(path, file_, file.c_str());
    DMTk_Update();
  }

  std::string dir_;
  DM_Attribute file_{};
};

TEST_F(TkPictureTest, ImageAndButtonShowTheirGifFiles) {
  // The button names its file before its window is built.
  SetString("W_Pics.PB_Skin", file_, Gif("blue").c_str());
  ASSERT_TRUE(DM_OpenWindow(Id("W_Pics")));
  DMTk_Update();
  const std::string image = W("W_Pics.IM_Preview"), button = W("W_Pics.PB_Skin");
  // No file yet: the picture object's text.
  EXPECT_EQ(Tk(image + " cget -text"), "No preview");
  EXPECT_EQ(Tk(image + " cget -image"), "");
  EXPECT_EQ(CountColour(image, 255, 0, 0), 0);

  ShowFile("W_Pics.IM_Preview", Gif("red"));
  EXPECT_EQ(Tk("image width [" + image + " cget -image]"), "24");
  EXPECT_EQ(CountColour(image, 255, 0, 0), 24 * 16);
  EXPECT_EQ(CountColour(button, 0, 0, 255), 20 * 20);
  EXPECT_EQ(Tk(button + " cget -text"), "Skin");

  // The picture object's own file, once the object's file is gone.
  DM_Value pic{};
  pic.type = DT_object;
  pic.value.object = Id("TI_NoPic");
  SetString("TI_NoPic", file_, Gif("blue").c_str());
  ShowFile("W_Pics.IM_Preview", "");
  ASSERT_TRUE(DM_SetValue(Id("W_Pics.IM_Preview"), DMA_picture, 0, &pic, 0));
  DMTk_Update();
  EXPECT_EQ(CountColour(image, 0, 0, 255), 20 * 20);
  EXPECT_EQ(CountColour(image, 255, 0, 0), 0);
}

TEST_F(TkPictureTest, BrokenFilesShowNothingOfThem) {
  const std::string good = Read("red");
  ASSERT_GT(good.size(), 20u);
  // The 13-byte header of a screen of w x h without a colour table.
  auto header = [](int w, int h) {
    std::string s = "GIF89a";
    s += static_cast<char>(w & 0xff);
    s += static_cast<char>(w >> 8);
    s += static_cast<char>(h & 0xff);
    s += static_cast<char>(h >> 8);
    s += std::string("\0\0\0", 3);
    return s;
  };
  // One frame of w x h at (0, 0) with a 1-byte data block of `data`.
  auto frame = [](int w, int h, char data) {
    std::string s = ",";
    s += std::string("\0\0\0\0", 4);
    s += static_cast<char>(w & 0xff);
    s += static_cast<char>(w >> 8);
    s += static_cast<char>(h & 0xff);
    s += static_cast<char>(h >> 8);
    s += '\0';
    s += '\2';
    s += '\1';
    s += data;
    s += '\0';
    return s;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "this is no picture\n"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"no_trailer", good.substr(0, good.size() - 1)},
      {"huge_screen", header(60000, 60000) + frame(1, 1, 0) + ";"},
      {"frame_off_screen", header(4, 4) + frame(400, 400, 0) + ";"},
      {"no_frame", header(4, 4) + ";"},
      {"bad_code_size", header(4, 4) + frame(4, 4, 0).replace(10, 1, "\x0c") + ";"},
      // Sound in structure, garbage for the decoder: Tk refuses or shows
      // it, and the program goes on.
      {"garbage_pixels", header(4, 4) + frame(4, 4, '\xff') + ";"},
  };
  ASSERT_TRUE(DM_OpenWindow(Id("W_Pics")));
  DMTk_Update();
  const std::string image = W("W_Pics.IM_Preview");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowFile("W_Pics.IM_Preview", Gif("red"));
    ASSERT_EQ(CountColour(image, 255, 0, 0), 24 * 16);
    Write(c.name, c.bytes);
    ShowFile("W_Pics.IM_Preview", Gif(c.name));
    EXPECT_EQ(CountColour(image, 255, 0, 0), 0);
    if (std::string(c.name) != "garbage_pixels") {
      EXPECT_EQ(Tk(image + " cget -image"), "");
      EXPECT_EQ(Tk(image + " cget -text"), "No preview");
    }
  }
  // A missing file and a FIFO (never read: it would stall the screen), and
  // the view still works.
  ShowFile("W_Pics.IM_Preview", dir_ + "missing.gif");
  EXPECT_EQ(Tk(image + " cget -text"), "No preview");
  ASSERT_EQ(RunToolWithOutput({"mkfifo", Gif("fifo")}), 0);
  ShowFile("W_Pics.IM_Preview", Gif("fifo"));
  EXPECT_EQ(Tk(image + " cget -image"), "");
  ShowFile("W_Pics.IM_Preview", Gif("red"));
  EXPECT_EQ(CountColour(image, 255, 0, 0), 24 * 16);
}

// The program's own skin library window: a preview button made from its
// model shows the skin's preview GIF.
TEST_F(TkPictureTest, TheSkinLibrarysPreviewButtonShowsItsPicture) {
  const DM_ID korvel =
      DM_LoadDialog((std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg").c_str(), 0);
  ASSERT_NE(korvel, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
  ASSERT_EQ(RunToolWithOutput({"convert", "-size", "96x128", "xc:#ff0000", "gif:" + Gif("skin")}),
            0);
  DM_Value index{}, out{};
  std::string label = ".picturefile";
  index.type = DT_string;
  index.value.string = label.data();
  ASSERT_TRUE(DM_GetValueIndex(korvel, DMA_label, &index, &out, 0));
  const DM_ID window = DM_DialogPathToID(korvel, 0, "W_KV_SkinLibrary");
  const DM_ID button = DM_CreateObject(DM_DialogPathToID(korvel, 0, "M_BI_PresSkin"),
                                       DM_PathToID(window, "GB_SkinBIs"), 0);
  ASSERT_NE(button, 0u);
  DM_Value file{};
  file.type = DT_string;
  std::string path = Gif("skin");
  file.value.string = path.data();
  ASSERT_TRUE(DM_SetValue(button, out.value.attribute, 0, &file, 0));
  ASSERT_TRUE(DM_OpenWindow(window));
  DMTk_Update();
  EXPECT_EQ(CountColour(DMTk_WidgetPath(button), 255, 0, 0), 96 * 128);
}

// An image with a select rule is a button: its text where it has no
// picture, its picture's pixels where it has one, and a click runs its
// rule; an image without either shows its name.
TEST_F(TkPictureTest, ImageButtonsAreButtonsWithTheirPictures) {
  ASSERT_TRUE(DM_OpenWindow(Id("W_Pics")));
  DMTk_Update();
  const std::string go = W("W_Pics.I_Go");
  EXPECT_EQ(Tk("winfo class " + go), "Button");
  EXPECT_EQ(Tk(go + " cget -text"), "Go");
  EXPECT_EQ(Tk("winfo class " + W("W_Pics.IM_Preview")), "Label");
  EXPECT_EQ(Tk(W("W_Pics.I_ShadedManikin") + " cget -text"), "Shaded manikin");
  // Switched off with its colours swapped to dark, it shows the disabled
  // look rather than a dark rectangle; switched on, its colour.
  DM_Value sky{};
  sky.type = DT_color;
  sky.value.object = Id("Sky");
  ASSERT_TRUE(DM_SetValue(Id("W_Pics.I_Go"), DMA_bgc, 0, &sky, 0));
  SetBool("W_Pics.I_Go", DMA_sensitive, false);
  DMTk_Update();
  EXPECT_EQ(Tk(go + " cget -state"), "disabled");
  EXPECT_NE(Tk(go + " cget -background"), "#0080ff");
  SetBool("W_Pics.I_Go", DMA_sensitive, true);
  DMTk_Update();
  EXPECT_EQ(Tk(go + " cget -background"), "#0080ff");
  ShowFile("W_Pics.I_Go", Gif("red"));
  EXPECT_EQ(CountColour(go, 255, 0, 0), 24 * 16);
  Tk(go + " invoke");
  DM_EventLoop(1);
  DM_Value v{};
  v.type = DT_integer;
  ASSERT_TRUE(DM_GetValue(Id("W_Pics"), DMA_userdata, 0, &v, 0));
  EXPECT_EQ(v.value.integer, 7);
}

// Windows of their own for sizes, sliders, lists, message boxes and menu
// bars; the test server's screen is 1024 x 768.
const char kLayoutDialog[] = R"(<dialog name="TKLAYOUT">
  <userattr name="curvalue" type="integer" default="0"/>
  <userattr name="minvalue" type="integer" default="0"/>
  <userattr name="maxvalue" type="integer" default="0"/>
  <userattr name="section" type="string" default=""/>
  <statictext name="M_ST_Line" model="true" posraster="false"/>
  <window name="W_Small" title="Small model" width="10" height="2" visible="false">
    <statictext name="ST_Long" text="A text far wider than the ten columns the model gives"/>
    <listbox name="LB_Files" callback="T_Pushed"><item>a.txt</item><item>b.txt</item></listbox>
    <pushbutton name="PB_Ok" text="OK"/>
    <pushbutton name="PB_Cancel" text="Cancel"/>
  </window>
  <window name="W_Huge" title="Huge content" width="20" height="5" visible="false">
    <image name="IM_Big" width="1400" height="1000" sizeraster="false"/>
    <pushbutton name="PB_Close" text="Close"/>
  </window>
  <window name="W_Slider" title="Slider" width="30" height="4" visible="false">
    <statictext name="SB_Level" minvalue="10" maxvalue="50" curvalue="20" callback="T_Pushed">
      <on event="changed">dm::set W_Slider.ST_Seen text [dm::get $this curvalue]</on>
    </statictext>
    <statictext name="ST_Seen" text="none"/>
  </window>
  <window name="W_Box" title="Message" width="20" height="3" visible="false">
    <image name="BI_Icon" width="4" height="2"/>
    <pushbutton name="PB_Yes" text="Yes"/>
    <pushbutton name="PB_No" text="No"/>
  </window>
  <window name="W_Roomy" title="Roomy model" width="100" height="40" visible="false">
    <statictext name="ST_Line" text="One line"/>
    <listbox name="LB_Sized" width="40" height="10"/>
    <pushbutton name="PB_Close" text="Close"/>
  </window>
  <window name="W_Sections" title="Sections" width="20" height="3" visible="false">
    <statictext name="ST_Top" text="Above the tabs"/>
    <tablefield name="TF_First" section="First" rowcount="2" colcount="2"><cell row="2" col="1">x</cell></tablefield>
    <groupbox name="GB_FirstButtons" section="First"><pushbutton name="PB_New" text="New"/></groupbox>
    <groupbox name="GB_Tall" section="Second" text="Tall"><listbox name="LB_Tall" width="30" height="10"/></groupbox>
    <pushbutton name="PB_Extra" section="Extra" text="Extra" visible="false"/>
    <groupbox name="GB_Buttons"><pushbutton name="PB_Close" text="Close"/></groupbox>
  </window>
  <window name="W_Menus" title="Menus" width="20" height="3" visible="false">
    <menu name="M_1" text="Files and folders"/><menu name="M_2" text="Undo steps"/>
    <menu name="M_3" text="Redo steps"/><menu name="M_4" text="Selection"/>
    <menu name="M_5" text="Postures of the manikin"/><menu name="M_6" text="Geometry"/>
    <menu name="M_7" text="Analysis"/><menu name="M_8" text="Reports"/>
  </window>
</dialog>
)";

class TkLayoutTest : public TkViewTest {
 protected:
  void SetUp() override {
    TkViewTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    layout_ = DM_LoadDialogText(kLayoutDialog, sizeof kLayoutDialog - 1, "tklayout.dlg");
    ASSERT_NE(layout_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
  }
  DM_ID L(const char* path) { return DM_DialogPathToID(layout_, 0, path); }
  void SetVisible(DM_ID id, bool on) { SetFlag(id, DMA_visible, on); }
  void SetFlag(DM_ID id, DM_Attribute attr, bool on) {
    DM_Value v{};
    v.type = DT_boolean;
    v.value.boolean = on;
    ASSERT_TRUE(DM_SetValue(id, attr, 0, &v, 0));
    DMTk_Update();
  }
  // The user attribute the layout dialog declares by `label`.
  DM_Attribute KvAttr(const char* label) {
    std::string text = label;
    DM_Value index{}, out{};
    index.type = DT_string;
    index.value.string = text.data();
    EXPECT_TRUE(DM_GetValueIndex(layout_, DMA_label, &index, &out, 0));
    return out.value.attribute;
  }
  std::string LW(const char* path) { return DMTk_WidgetPath(L(path)); }
  void Open(const char* window) {
    ASSERT_TRUE(DM_OpenWindow(L(window)));
    DMTk_Update();
  }
  int Num(const std::string& script) { return std::atoi(Tk(script).c_str()); }
  // The widget's rectangle on the screen: x, y, width, height.
  std::vector<int> Box(const std::string& w) {
    return {Num("winfo rootx " + w), Num("winfo rooty " + w), Num("winfo width " + w),
            Num("winfo height " + w)};
  }
  // The widget lies whole inside the window.
  void ExpectInside(const std::string& w, const std::string& window) {
    const std::vector<int> a = Box(w), b = Box(window);
    EXPECT_GE(a[0], b[0]) << w;
    EXPECT_GE(a[1], b[1]) << w;
    EXPECT_LE(a[0] + a[2], b[0] + b[2]) << w;
    EXPECT_LE(a[1] + a[3], b[1] + b[3]) << w;
    EXPECT_GT(a[2], 1) << w;
  }
  DM_ID layout_ = 0;
};

TEST_F(TkLayoutTest, WindowGrowsToItsContentAndScrollsBeyondTheScreen) {
  // The model gives 80 x 32 pixels; the text and both buttons show whole.
  Open("W_Small");
  const std::string small = LW("W_Small");
  EXPECT_GT(Num("winfo width " + small), 80);
  for (const char* w : {"W_Small.ST_Long", "W_Small.PB_Ok", "W_Small.PB_Cancel"})
    ExpectInside(LW(w), small);
  EXPECT_EQ(Tk("winfo ismapped " + small + ".vsb"), "0");
  // Larger than the screen: capped at it, with both scroll bars.
  Open("W_Huge");
  const std::string huge = LW("W_Huge");
  const std::vector<int> box = Box(huge);
  EXPECT_LE(box[0] + box[2], 1024);
  EXPECT_LE(box[1] + box[3], 768);
  EXPECT_EQ(Tk("winfo ismapped " + huge + ".vsb"), "1");
  EXPECT_EQ(Tk("winfo ismapped " + huge + ".hsb"), "1");
  // Made larger by hand, the window keeps its layout: the content fills it,
  // above the row of its command buttons.
  Tk("wm geometry " + small + " 700x300; update");
  EXPECT_EQ(Num("winfo width " + small + ".sc.b"), 700);
  EXPECT_EQ(Num("winfo height " + small + ".sc.b") + Num("winfo height " + small + ".foot"), 300);
}

// A model far larger than the content opens a window about the content's
// size; a list takes its model size (in pixels, as characters and lines).
TEST_F(TkLayoutTest, AWindowOpensAboutTheSizeOfItsContent) {
  Open("W_Roomy");
  const std::string roomy = LW("W_Roomy"), list = LW("W_Roomy.LB_Sized");
  const int listW = Num("winfo reqwidth " + list), listH = Num("winfo reqheight " + list);
  // 40 x 10 raster units of 8 x 16 pixels.
  EXPECT_NEAR(listW, 320, 24);
  EXPECT_NEAR(listH, 160, 24);
  const int needW = Num("winfo reqwidth " + roomy + ".sc.b");
  const int needH = Num("winfo reqheight " + roomy + ".sc.b") + Num("winfo reqheight " + roomy + ".foot");
  const std::vector<int> box = Box(roomy);
  EXPECT_GE(box[2], needW);
  EXPECT_GE(box[3], needH);
  EXPECT_LE(box[2], needW + std::max(needW / 2, 120)) << "the model's 800 pixels across";
  EXPECT_LE(box[3], needH + std::max(needH / 2, 120)) << "the model's 640 pixels down";
  for (const char* w : {"W_Roomy.ST_Line", "W_Roomy.LB_Sized", "W_Roomy.PB_Close"})
    ExpectInside(LW(w), roomy);
}

TEST_F(TkLayoutTest, NewWindowsOpenInOnePlaceNearTheMainWindowInsideTheScreen) {
  Open("W_Box");
  Open("W_Slider");
  const std::vector<int> main = Box(W("W_Main")), a = Box(LW("W_Box")), b = Box(LW("W_Slider"));
  // Beside the main window, where the screen has room for them, below its
  // menu bar (the top of its client area), which they would otherwise
  // cover; the second where the first opened, not a step further.
  ASSERT_LE(main[0] + main[2] + a[2], 1024) << "no room beside the main window";
  ASSERT_LE(main[0] + main[2] + b[2], 1024) << "no room beside the main window";
  EXPECT_EQ(a[0], main[0] + main[2]);
  EXPECT_EQ(b[0], a[0]);
  EXPECT_EQ(b[1], a[1]);
  EXPECT_GE(a[1], main[1]);
  // One that does not fit there stays inside the screen.
  Open("W_Huge");
  const std::vector<int> h = Box(LW("W_Huge"));
  EXPECT_GE(h[0], 0);
  EXPECT_GE(h[1], 0);
  EXPECT_LE(h[0] + h[2], 1024);
  EXPECT_LE(h[1] + h[3], 768);
}

// A window moved low on the screen that then grows (the model gives it
// more rows) stays where it is: it is no taller than the room below its
// place, so its foot stays on the screen, and its content scrolls.  The
// height it had there before it grew reaches past the screen's edge.
TEST_F(TkLayoutTest, AWindowThatGrowsAfterItsPlaceKeepsItAndScrolls) {
  Open("W_Box");
  Open("W_Slider");
  Open("W_Small");
  const std::string small = LW("W_Small");
  Tk("wm geometry " + small + " +0+600; update");
  const std::vector<int> before = Box(small);
  ASSERT_EQ(before[1], 600);
  ASSERT_GT(before[1] + before[3], 768) << "its height before it grew fits below its place";
  DM_Value v{};
  v.type = DT_integer;
  v.value.integer = 40;
  ASSERT_TRUE(DM_SetValue(L("W_Small"), DMA_height, 0, &v, 0));
  DMTk_Update();
  Tk("update");
  DMTk_Update();  // its frame checked at its new size: it does not move
  Tk("update");
  const std::vector<int> box = Box(small);
  EXPECT_EQ(box[0], before[0]);
  EXPECT_EQ(box[1], 600);
  EXPECT_LE(box[1] + box[3], 768);
  EXPECT_GE(box[3], 100);
  EXPECT_EQ(Tk("winfo ismapped " + small + ".vsb"), "1");
  EXPECT_GT(Num("winfo height " + small + ".sc.b"), Num("winfo height " + small + ".sc"));
}

TEST_F(TkLayoutTest, SliderIsAScaleWhoseMoveReachesTheModel) {
  Open("W_Slider");
  const std::string s = LW("W_Slider.SB_Level");
  ASSERT_EQ(Tk("winfo class " + s), "Scale");
  EXPECT_EQ(Tk(s + " cget -from"), "10.0");
  EXPECT_EQ(Tk(s + " cget -to"), "50.0");
  EXPECT_EQ(Tk(s + " get"), "20");
  // Dragged from 20 to 40 with the mouse.
  const std::string from = Tk(s + " coords 20"), to = Tk(s + " coords 40");
  Tk("lassign {" + from + "} x y; event generate " + s + " <ButtonPress-1> -x $x -y $y");
  Tk("lassign {" + to + "} x y; event generate " + s + " <B1-Motion> -x $x -y $y -state 256");
  Tk("lassign {" + to + "} x y; event generate " + s + " <ButtonRelease-1> -x $x -y $y; update");
  DM_EventLoop(1);
  DM_Value v{};
  v.type = DT_integer;
  ASSERT_TRUE(DM_GetValue(L("W_Slider.SB_Level"), KvAttr(".curvalue"), 0, &v, 0));
  EXPECT_EQ(v.value.integer, 40);
  EXPECT_TRUE(g_pushedEvents & DM_EV_changed);
  EXPECT_EQ(g_pushedObject, L("W_Slider.SB_Level"));
  EXPECT_EQ(Tk(LW("W_Slider.ST_Seen") + " cget -text"), "40");
  // The model's value and range show on the scale.
  v.value.integer = 15;
  ASSERT_TRUE(DM_SetValue(L("W_Slider.SB_Level"), KvAttr(".curvalue"), 0, &v, 0));
  v.value.integer = 90;
  ASSERT_TRUE(DM_SetValue(L("W_Slider.SB_Level"), KvAttr(".maxvalue"), 0, &v, 0));
  DMTk_Update();
  EXPECT_EQ(Tk(s + " get"), "15");
  EXPECT_EQ(Tk(s + " cget -to"), "90.0");
}

TEST_F(TkLayoutTest, ListClicksSetTheSelectionAndFireTheCallback) {
  Open("W_Small");
  const std::string list = LW("W_Small.LB_Files");
  const std::string y = Tk("lindex [" + list + " bbox 1] 1");
  Tk("event generate " + list + " <ButtonPress-1> -x 5 -y " + y + "; event generate " + list +
     " <ButtonRelease-1> -x 5 -y " + y);
  DM_EventLoop(1);
  DM_Value v{};
  v.type = DT_boolean;
  ASSERT_TRUE(DM_GetValue(L("W_Small.LB_Files"), DMA_active, 2, &v, 0));
  EXPECT_TRUE(v.value.boolean);
  EXPECT_EQ(g_pushed, 1);
  EXPECT_EQ(g_pushedEvents, DM_EV_select);
  g_pushedEvents = 0;
  for (int k = 0; k < 2; ++k)
    Tk("event generate " + list + " <ButtonPress-1> -x 5 -y " + y + "; event generate " + list +
       " <ButtonRelease-1> -x 5 -y " + y);
  DM_EventLoop(1);
  EXPECT_TRUE(g_pushedEvents & DM_EV_dbselect);
}

// Lines the program adds to a message box shown before, placed by pixels,
// stand above its buttons, shown in the box's body; the box is as wide as
// its longest line.
TEST_F(TkLayoutTest, MessageBoxShowsItsTextAboveItsButtons) {
  const char* lines[] = {"The active manikin has unsaved data: Environment",
                         "Should the data be saved before the program ends?"};
  // The box was shown before: its lines come into a built window.
  Open("W_Box");
  ASSERT_TRUE(DM_CloseWindow(L("W_Box")));
  DMTk_Update();
  std::vector<DM_ID> made;
  for (int k = 0; k < 2; ++k) {
    const DM_ID line = DM_CreateObject(L("M_ST_Line"), L("W_Box"), 0);
    ASSERT_NE(line, 0u);
    DM_Value v{};
    v.type = DT_integer;
    v.value.integer = 16 * (k + 1);
    ASSERT_TRUE(DM_SetValue(line, DMA_y, 0, &v, 0));
    v.type = DT_string;
    v.value.string = const_cast<char*>(lines[k]);
    ASSERT_TRUE(DM_SetValue(line, DMA_text, 0, &v, 0));
    made.push_back(line);
  }
  Open("W_Box");
  const std::string box = LW("W_Box");
  const std::vector<int> question = Box(DMTk_WidgetPath(made[1])), yes = Box(LW("W_Box.PB_Yes"));
  EXPECT_LT(Box(DMTk_WidgetPath(made[0]))[1], question[1]);
  EXPECT_LE(question[1] + question[3], yes[1]);
  for (DM_ID line : made) {
    const std::string path = DMTk_WidgetPath(line);
    ExpectInside(path, box);
    EXPECT_EQ(Tk("winfo ismapped " + path), "1") << path;
    EXPECT_GT(Num("winfo width " + path), 100) << path;
  }
  ExpectInside(LW("W_Box.PB_No"), box);
}

// The program fills the one message box anew for each message: lines made
// after the box was first shown show in it as well, their text drawn above
// the buttons (an error, then a notice, as the program shows them).
TEST_F(TkLayoutTest, MessageBoxShownAgainShowsItsNewLines) {
  Open("W_Box");
  ASSERT_TRUE(DM_CloseWindow(L("W_Box")));
  DMTk_Update();
  const std::string box = LW("W_Box");
  for (const char* text : {"The geometry has no connections.", "No element is selected."}) {
    SCOPED_TRACE(text);
    const DM_ID line = DM_CreateObject(L("M_ST_Line"), L("W_Box"), 0);
    ASSERT_NE(line, 0u);
    DM_Value v{};
    v.type = DT_integer;
    v.value.integer = 16;
    ASSERT_TRUE(DM_SetValue(line, DMA_y, 0, &v, 0));
    v.type = DT_string;
    v.value.string = const_cast<char*>(text);
    ASSERT_TRUE(DM_SetValue(line, DMA_text, 0, &v, 0));
    Open("W_Box");
    Tk("update");
    const std::string label = DMTk_WidgetPath(line);
    ASSERT_EQ(Tk("winfo ismapped " + label), "1");
    EXPECT_EQ(Tk(label + " cget -text"), text);
    ExpectInside(label, box);
    EXPECT_LE(Box(label)[1] + Box(label)[3], Box(LW("W_Box.PB_Yes"))[1]);
    // Drawn: pixels of the text's colour where the line stands.
    const std::string fg = Tk("winfo rgb " + label + " [" + label + " cget -foreground]");
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(fg.c_str(), "%d %d %d", &r, &g, &b), 3);
    EXPECT_GT(CountColour(label, r >> 8, g >> 8, b >> 8), 20);
    ASSERT_TRUE(DM_CloseWindow(L("W_Box")));
    ASSERT_TRUE(DM_Destroy(line, 0));
    DMTk_Update();
  }
}

// The menu bar stays on one line: the window widens to it.
// A window's objects in sections stand in the tabs of a notebook, one
// section shown at a time, each object where the model's path finds it;
// the window takes the size of the section it shows, not their sum, a
// table the program gives the focus brings its tab forward, and a section
// whose objects are all hidden has its tab hidden with them.
TEST_F(TkLayoutTest, SectionsShowOneAtATimeInTabs) {
  Open("W_Sections");
  const std::string window = LW("W_Sections"), table = LW("W_Sections.TF_First");
  const std::string button = LW("W_Sections.GB_FirstButtons.PB_New");
  const std::string tall = LW("W_Sections.GB_Tall.LB_Tall");
  ASSERT_FALSE(table.empty());
  ASSERT_FALSE(button.empty());
  ASSERT_FALSE(tall.empty());
  const std::string nb = Tk("winfo parent [winfo parent " + table + "]");
  ASSERT_EQ(Tk("winfo class " + nb), "TNotebook");
  const std::vector<std::string> tabs = {Tk("lindex [" + nb + " tabs] 0"),
                                         Tk("lindex [" + nb + " tabs] 1"),
                                         Tk("lindex [" + nb + " tabs] 2")};
  EXPECT_EQ(Tk("llength [" + nb + " tabs]"), "3");
  EXPECT_EQ(Tk(nb + " tab " + tabs[0] + " -text"), "First");
  EXPECT_EQ(Tk(nb + " tab " + tabs[1] + " -text"), "Second");
  EXPECT_EQ(Tk(nb + " tab " + tabs[2] + " -text"), "Extra");
  EXPECT_EQ(Tk(nb + " tab " + tabs[2] + " -state"), "hidden") << "its only object is hidden";
  // The first section shows; the second's objects wait in their tab.
  EXPECT_EQ(Tk("winfo ismapped " + table), "1");
  EXPECT_EQ(Tk("winfo ismapped " + button), "1");
  EXPECT_EQ(Tk("winfo ismapped " + tall), "0");
  EXPECT_EQ(Tk(table + ".c2_1 get"), "x");
  // The text outside the sections stands above the tabs, the Close button
  // in the window's foot below them.
  EXPECT_EQ(Tk("winfo ismapped " + LW("W_Sections.ST_Top")), "1");
  EXPECT_LT(Num("winfo rooty " + LW("W_Sections.ST_Top")), Num("winfo rooty " + nb));
  ExpectInside(LW("W_Sections.GB_Buttons.PB_Close"), window);
  EXPECT_GT(Num("winfo rooty " + LW("W_Sections.GB_Buttons.PB_Close")),
            Num("winfo rooty " + nb) + Num("winfo height " + nb) - 1);
  // A click on the second tab shows it in place of the first.
  Tk(nb + " select " + tabs[1] + "; update");
  EXPECT_EQ(Tk("winfo ismapped " + tall), "1");
  EXPECT_EQ(Tk("winfo ismapped " + table), "0");
  ExpectInside(tall, window);
  // The window holds the tall section, not the sections one below the
  // other; the first shown again, the window is its size again.
  const int first = Num("winfo reqheight " + tabs[0]), second = Num("winfo reqheight " + tabs[1]);
  const int height = Num("winfo height " + window);
  EXPECT_GE(height, std::max(first, second));
  EXPECT_LT(height, first + second + Num("winfo reqheight " + LW("W_Sections.ST_Top")) +
                        Num("winfo reqheight " + window + ".foot"));
  Tk(nb + " select " + tabs[0] + "; update");
  DMTk_Update();
  EXPECT_LT(Num("winfo height " + window), second) << "the window keeps the tall section's size";
  // The table given the focus while the second section shows: its tab
  // comes forward.
  Tk(nb + " select " + tabs[1] + "; update");
  SetFlag(L("W_Sections.TF_First"), DMA_focus, true);
  EXPECT_EQ(Tk(nb + " select"), tabs[0]);
  EXPECT_EQ(Tk("winfo ismapped " + table), "1");
  Tk(nb + " select " + tabs[1] + "; update");
  // A hidden section's tab comes with its object, and goes with it again;
  // the tab shown then is another.
  SetVisible(L("W_Sections.PB_Extra"), true);
  EXPECT_EQ(Tk(nb + " tab " + tabs[2] + " -state"), "normal");
  Tk(nb + " select " + tabs[2] + "; update");
  EXPECT_EQ(Tk("winfo ismapped " + LW("W_Sections.PB_Extra")), "1");
  SetVisible(L("W_Sections.PB_Extra"), false);
  EXPECT_EQ(Tk(nb + " tab " + tabs[2] + " -state"), "hidden");
  EXPECT_NE(Tk(nb + " select"), tabs[2]);
}

TEST_F(TkLayoutTest, MenuBarDoesNotWrap) {
  Open("W_Menus");
  const std::string w = LW("W_Menus");
  const std::string clone = w + ".#" + w.substr(1) + "#mb";
  ASSERT_EQ(Tk("winfo exists " + clone), "1");
  EXPECT_EQ(Tk(clone + " yposition 0"), Tk(clone + " yposition end"));
  EXPECT_GT(Num(clone + " xposition end"), Num(clone + " xposition 0"));
  // An empty drop-down says so.
  EXPECT_EQ(Tk(w + ".mb.m" + std::to_string(L("W_Menus.M_2")) + " entrycget 0 -label"), "(empty)");

  // Made narrower than its menus (as the user drags its edge), the bar
  // stays one line inside the window: the menus that have no room stand,
  // in their order, in its last menu, which opens each of them.  Wide
  // again, the bar shows them all.
  const std::string wide = Tk(clone + " index end");
  const int height = Num("winfo height " + w);
  const std::vector<std::string> all = {
      "Files and folders",       "Undo steps", "Redo steps", "Selection",
      "Postures of the manikin", "Geometry",   "Analysis",   "Reports"};
  // The window at that width: its bar on one line, its last title "\u00bb"
  // inside the window; the menus it shows and holds in that last one.
  auto narrowed = [&](int width) {
    std::vector<std::string> labels;
    // (A window that holds another, as the main window holds the
    // workspace, may be made narrower than its bar.)
    Tk("wm minsize " + w + " 1 1");
    Tk("wm geometry " + w + " " + std::to_string(width) + "x" + std::to_string(height) +
       "; update");
    DMTk_Update();
    EXPECT_EQ(Num("winfo width " + w), width);
    EXPECT_EQ(Tk(clone + " yposition 0"), Tk(clone + " yposition end"));
    const std::string font = Tk(clone + " cget -font");
    const std::string tail = Tk(clone + " entrycget end -label");
    EXPECT_LE(Num(clone + " xposition end") + Num("font measure " + font + " {" + tail + "}"),
              width)
        << "\"" << tail << "\" runs past the window's edge";
    if (tail != "\u00bb") return labels;
    const int last = Num(clone + " index end");
    for (int k = 0; k < last; ++k)
      labels.push_back(Tk(clone + " entrycget " + std::to_string(k) + " -label"));
    const std::string more = Tk(clone + " entrycget end -menu");
    for (int k = 0; k <= Num(more + " index end"); ++k) {
      const std::string entry = more + " entrycget " + std::to_string(k);
      labels.push_back(Tk(entry + " -label"));
      // The same drop-down as on the wide bar: its entries.
      EXPECT_EQ(Tk(Tk(entry + " -menu") + " index end"), "0");
    }
    return labels;
  };
  for (const int width : {400, 200, 60}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(narrowed(width), all);
  }
  // A menu the program hides is gone from the bar as it is narrowed again;
  // shown again, it is back in its place.
  SetVisible(L("W_Menus.M_4"), false);
  DMTk_Update();
  std::vector<std::string> without = all;
  without.erase(without.begin() + 3);
  EXPECT_EQ(narrowed(200), without);
  SetVisible(L("W_Menus.M_4"), true);
  DMTk_Update();
  EXPECT_EQ(narrowed(200), all);
  Tk("wm geometry " + w + " 1200x" + std::to_string(height) + "; update");
  DMTk_Update();
  EXPECT_EQ(Tk(clone + " index end"), wide);
  EXPECT_EQ(Tk(clone + " entrycget end -label"), "Reports");
}

}  // namespace KORVEL_UNITY_ID
