// Image workspaces on the standard Man: made from a calibration and a GIF
// photograph, synchronised, removed, with postures of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "app/toolkit/imgimport.h"
#include "app/vehicle/camviews.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

// Drives the image import as its dialogs do: text goes into a field, then the function that reads
// that field is called. The fixture writes one calibration and one two-coloured GIF, and Create
// turns them into a new image workspace. The tests then check the workspace's size, pixels and
// projection, its name and synchronisation, the postures it swaps, the calibrations it refuses and
// the camera views' table. The order matters: file name, calibration, add, create, and only then
// the search for the new workspace. The counters and lists behind these calls are shared, so the
// tests compare with earlier values and TearDown removes the images.
class ImageImportTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here.
    if (HasFatalFailure()) return;
    // A directory of the process's own: the tests run in parallel processes.
    dir_ = ::testing::TempDir() + "imgimport_scene_" + std::to_string(::getpid());
    mkdir(dir_.c_str(), 0700);
    calib_ = dir_ + "/camera.cal";
    // The stream is a temporary: it is closed at the end of the statement, so the calibration is
    // complete before anything reads it.
    std::ofstream(calib_) << "CAMERACAL_2_0\nCAMERA_POS = 0, -3000, 1200\n"
                             "CAMERA_CENTER = 0, 0, 900\nCAMERA_UP = 0, 0, 1\n"
                             "CAMERA_ANGLE = 40, 60\nWIDTH = 800\n";
    // Left half blue, right half green.
    gif_ = dir_ + "/photo.gif";
    const std::string convert = korvel_test::FindTool("convert");
    // The skip leaves SetUp and the test body does not run, but TearDown still does.
    if (convert.empty()) GTEST_SKIP() << "no ImageMagick convert";
    // Two 400x504 halves side by side give 800x504. That agrees with the calibration: 800 *
    // tan(40/2) / tan(60/2) = 504.3 in degrees.
    ASSERT_EQ(korvel_test::RunTool({convert, "-size", "400x504", "xc:#2040c0", "-size", "400x504",
                                    "xc:#20c040", "+append", gif_}),
              0);
  }
  // The images go while the scene still stands. This also runs after a skip or a failed SetUp,
  // when there may be no image to remove.
  void TearDown() override {
    KV_ImportImgRemAllEnt();
    WorkspaceSceneTest::TearDown();
  }
  void Enter(const char* path, const std::string& text) {
    BdmSetString(Id(path), DMA_content, 0, text.c_str());
  }
  std::vector<tWspContext*> ImageWorkspaces() {
    std::vector<tWspContext*> all;
    tWspContext* head = KV_GetAllExistingWspCntxts();
    // The contexts form a ring, so the walk ends when next is the head again; an empty list gives
    // an empty vector.
    for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next)
      if (c->input.type == KV_WSP_IMPORT_IMAGE) all.push_back(c);
    return all;
  }
  // A new image through the add window; its workspace.
  tWspContext* Create() {
    // The contexts known beforehand: the new one is recognised as the pointer that is not among
    // them.
    const std::vector<tWspContext*> before = ImageWorkspaces();
    Enter("W_KV_ImportImageAdd.GB_Border.ET_ImageFilename", gif_);
    // EXPECT and not ASSERT, here and below: ASSERT returns without a value, which a function
    // returning a pointer does not allow.
    EXPECT_EQ(KV_ImportImgAddImgGetFilename(0), 0);
    Enter("W_KV_ImportImageAdd.GB_Border.ET_CalibFile", calib_);
    EXPECT_EQ(KV_ImportImgLoadCalibFile(0), 0);
    KV_ImportImgAddImage();
    EXPECT_EQ(KV_ImportImgWorkspaceCreate(0), 0);
    Pump();
    for (tWspContext* c : ImageWorkspaces())
      if (std::find(before.begin(), before.end(), c) == before.end()) return c;
    // Nothing new was found; callers have to check for null before they use the result.
    return nullptr;
  }
  std::string dir_, calib_, gif_;
};

TEST_F(ImageImportTest, WorkspaceIsSizedByTheCalibrationAndShowsThePhotograph) {
  tWspContext* w = Create();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->input.type, KV_WSP_IMPORT_IMAGE);
  EXPECT_EQ(BdmGetInteger(w->input.canvas, DMA_width, 0), 800);
  EXPECT_EQ(BdmGetInteger(w->input.canvas, DMA_height, 0), 504);
  // The window is larger than its canvas by 99 pixels in width and 97 in height.
  EXPECT_EQ(BdmGetInteger(w->window, DMA_width, 0), 899);
  EXPECT_EQ(BdmGetInteger(w->window, DMA_height, 0), 601);
  const std::string title = BdmGetStringEx(w->window, DMA_title, 0, 0);
  // Only the prefix is compared, since the number after it depends on the images made before.
  EXPECT_EQ(title.rfind("Photo", 0), 0u);
  ASSERT_NE(w->view, nullptr);
  ASSERT_NE(w->workstation, nullptr);
  UpdateWorkspace(w, KV_UPD_EVERYTHING);
  const int width = w->clientWidth, height = w->clientHeight;
  // The probes below lie 10 pixels inside the edges; a smaller area would put them outside the
  // buffer or on top of each other.
  ASSERT_GT(width, 40) << width << "x" << height;
  ASSERT_GT(height, 40);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  ASSERT_EQ(KDS_Workst_GetPixelData(w->workstation, width, height, 1.0, 0, rgb.data()), 0);
  // Rows bottom-up: the top corners, where the scene shows nothing.
  const unsigned char* left = &rgb[((height - 10) * width + 10) * 3];
  // Three bytes per pixel: at 800x504 this is (494 * 800 + 790) * 3 = 1187970.
  const unsigned char* right = &rgb[((height - 10) * width + width - 10) * 3];
  EXPECT_NEAR(left[0], 0x20, 8);
  EXPECT_NEAR(left[2], 0xc0, 8);
  EXPECT_NEAR(right[1], 0xc0, 8);
  // Blue is 0xc0 on the left and 0x40 on the right, so a mirrored photograph would fail.
  EXPECT_NEAR(right[2], 0x40, 8);
  // The Man stands at the target: his pixels are not the photograph's.
  const float target[3] = {0, 0, 900};
  std::uint32_t px = 0, py = 0, pz = 0;
  ASSERT_EQ(KDS_Workst_Map_World_to_X(w->workstation, target, &px, &py, &pz), 0);
  // The camera looks at the target, so it maps to the middle; one pixel is allowed for rounding.
  EXPECT_NEAR(static_cast<int>(px), width / 2, 1);
  EXPECT_NEAR(static_cast<int>(py), height / 2, 1);
  // The projection point: target + normal x the camera's third coordinate.
  double prp[3];
  ASSERT_EQ(KV_ImportImgGetPRP(prp), 0);
  // Camera minus target is (0, -3000, 300), of length 3014.96. The normal's z is 0.0995, times
  // 1200 is 119.40, so about 1019.40 is expected.
  EXPECT_NEAR(prp[2], 900 + 300 / std::hypot(3000.0, 300.0) * 1200, 1e-3);
}

TEST_F(ImageImportTest, NamesAreNotReusedAndRemovingTheSynchronisedImageEndsIt) {
  tWspContext* a = Create();
  tWspContext* b = Create();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(KV_ImportImgGetNumberOfWsp(), 2);
  const std::string nameA = BdmGetStringEx(a->window, DMA_title, 0, 0);
  // Skips the five letters of "Photo": "Photo7" gives 7. Later names are checked relative to this
  // number.
  const int first = std::atoi(nameA.c_str() + 5);
  EXPECT_EQ(std::string(BdmGetStringEx(b->window, DMA_title, 0, 0)),
            "Photo" + std::to_string(first + 1));
  ASSERT_EQ(KV_ImportImgSyncWorkspaces(b->input.canvas, 0), 0);
  tWspContext* sync = nullptr;
  KV_ImportImgGetSyncWorkspace(&sync, nullptr, nullptr);
  EXPECT_EQ(sync, b);
  EXPECT_TRUE(BdmGetBoolean(DM_DialogPathToID(korvel_, b->window, "GB_Tools"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(DM_DialogPathToID(korvel_, a->window, "I_SyncWsp"), DMA_visible, 0));

  DM_ID table = Id("W_KV_ImportImage.GB_Border.TF_Images");
  // Row 3 is the second image, b, the synchronised one; a is in row 2.
  ASSERT_EQ(BdmSetTFActiveitem(table, 3, 1), 0);
  ASSERT_EQ(KV_ImportImgRemoveImage(), 0);
  EXPECT_EQ(KV_ImportImgGetNumberOfWsp(), 1);
  KV_ImportImgGetSyncWorkspace(&sync, nullptr, nullptr);
  EXPECT_EQ(sync, nullptr);
  EXPECT_FALSE(BdmGetBoolean(b->window, DMA_visible, 0));
  EXPECT_EQ(KV_ImportImgViewReset(b->input.canvas), 1);

  tWspContext* c = Create();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(BdmGetStringEx(c->window, DMA_title, 0, 0)),
            "Photo" + std::to_string(first + 2));
  // The freed row is used again but the number is not: after Photo1 and Photo2, with Photo2
  // removed, row 3 holds Photo3.
  EXPECT_EQ(std::string(BdmGetStringIdx(table, DMA_content, 3, 1)),
            "Photo" + std::to_string(first + 2));
}

// Angles are compared byte for byte, without a tolerance: a swap has to give back exactly what was
// stored, or repeated swaps would drift.
TEST_F(ImageImportTest, SeparatePosturesSwapBitwise) {
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  t3DAngle own{};
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &own), KVSERR_OK);
  tWspContext* w = Create();  // keeps the present posture as its own
  ASSERT_NE(w, nullptr);
  BdmSetBoolean(Id("W_KV_ImportImage.GB_Border.CB_SeparatePosturesInImages"), DMA_active, 0, 1);
  ASSERT_EQ(KV_ImportImgSepPosturesChanged(), 0);

  t3DDof limits{};
  ASSERT_EQ(KVS_GetJointAngleLimits(man_, elbow, &limits), KVSERR_OK);
  // Finds the first degree of freedom the joint really has; moving a missing one would prove
  // nothing.
  int dof = 0;
  while (dof < 3 && !limits.dofExists[dof]) ++dof;
  ASSERT_LT(dof, 3);
  t3DAngle moved;
  std::memcpy(moved, own, sizeof own);
  // Near the middle of the range, to stay within the limits, with an odd offset so that it is
  // unlikely to equal the present angle.
  moved[dof] = (limits.dofLimits[dof][0] + limits.dofLimits[dof][1]) / 2 + 0.37;
  ASSERT_EQ(KVS_MoveJoint(man_, elbow, &moved, AM_ABSOLUTE), KVSERR_OK);
  // Read back, because the later comparisons need the angles as the joint holds them, not as they
  // were asked for.
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &moved), KVSERR_OK);
  ASSERT_NE(std::memcmp(&moved, &own, sizeof own), 0);

  t3DAngle now{};
  // 1 puts the workspace's own posture on the Man and 0 brings the moved one back.
  ASSERT_EQ(KV_ImportImgChangePosture(w, 1), 0);
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &now), KVSERR_OK);
  EXPECT_EQ(std::memcmp(&now, &own, sizeof own), 0);
  ASSERT_EQ(KV_ImportImgChangePosture(w, 0), 0);
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &now), KVSERR_OK);
  EXPECT_EQ(std::memcmp(&now, &moved, sizeof moved), 0);
  // The synchronised workspace shows the present posture: no swap.
  ASSERT_EQ(KV_ImportImgSyncWorkspaces(w->input.canvas, 0), 0);
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &now), KVSERR_OK);
  EXPECT_EQ(std::memcmp(&now, &own, sizeof own), 0);  // its own posture switched in
  ASSERT_EQ(KV_ImportImgChangePosture(w, 1), 0);
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &now), KVSERR_OK);
  // A swap here would have brought the moved angles back.
  EXPECT_EQ(std::memcmp(&now, &own, sizeof own), 0);
}

TEST_F(ImageImportTest, RefusedCalibrationKeepsCreateInsensitive) {
  struct Case {
    const char* what;
    const char* text;
  };
  // One reason for refusal each: no "=" signs, no WIDTH, an angle whose half is 90 degrees and has
  // no finite tangent, and no CAMERA_POS to set the camera apart from its target.
  const Case cases[] = {
      {"broken", "CAMERACAL_2_0 WIDTH 800"},
      {"zero width", "CAMERACAL_2_0 CAMERA_POS = 0, -3000, 1200 CAMERA_ANGLE = 40, 60"},
      {"flat angle", "CAMERACAL_2_0 CAMERA_POS = 0, -3000, 1200 CAMERA_ANGLE = 180, 60 WIDTH = 8"},
      {"on the target", "CAMERACAL_2_0 CAMERA_ANGLE = 40, 60 WIDTH = 8"},
  };
  Enter("W_KV_ImportImageAdd.GB_Border.ET_ImageFilename", gif_);
  ASSERT_EQ(KV_ImportImgAddImgGetFilename(0), 0);
  DM_ID create = Id("W_KV_ImportImageAdd.PB_Create");
  const std::string bad = dir_ + "/bad.cal";
  for (const Case& c : cases) {
    // A good calibration first in each round makes the button sensitive again; otherwise the check
    // after the bad one would pass on the previous round's state.
    Enter("W_KV_ImportImageAdd.GB_Border.ET_CalibFile", calib_);
    ASSERT_EQ(KV_ImportImgLoadCalibFile(0), 0);
    ASSERT_TRUE(BdmGetBoolean(create, DMA_sensitive, 0)) << c.what;
    std::ofstream(bad, std::ios::trunc) << c.text;
    const int before = modals_;
    Enter("W_KV_ImportImageAdd.GB_Border.ET_CalibFile", bad);
    KV_ImportImgLoadCalibFile(0);
    EXPECT_EQ(modals_, before + 1) << c.what;  // message 243
    EXPECT_FALSE(BdmGetBoolean(create, DMA_sensitive, 0)) << c.what;
    double prp[3];
    EXPECT_EQ(KV_ImportImgGetPRP(prp), 1) << c.what;
    // Creation is refused by the function itself, not just by the insensitive button.
    EXPECT_EQ(KV_ImportImgWorkspaceCreate(0), 83) << c.what;
  }
}

// The camera views list each image; their check marks switch the image
// windows, and removing an image removes its row.  The calibration window
// shows the image's calibration.
TEST_F(ImageImportTest, CameraViewsSwitchTheImageWindowsAndShowTheCalibration) {
  tWspContext* first = Create();
  tWspContext* second = Create();
  ASSERT_TRUE(first && second);
  DM_ID table = Id("W_KV_CameraViews.TF_Images");
  ASSERT_EQ(KV_CameraViewsCount(), 2);
  // Images start at row 2, below the header. Each row's user data holds its window's id, which
  // ties the row to the image.
  EXPECT_EQ(BdmGetIntegerIdx(table, DMA_userdata, 2, 1), static_cast<DM_Int>(first->window));
  EXPECT_EQ(BdmGetIntegerIdx(table, DMA_userdata, 3, 1), static_cast<DM_Int>(second->window));
  EXPECT_TRUE(BdmGetBooleanIdx(table, DMA_active, 2, 1));
  EXPECT_TRUE(BdmGetBooleanIdx(table, DMA_sensitive, 3, 1));

  BdmSetBooleanIdx(table, DMA_active, 2, 1, 0);
  ASSERT_EQ(KV_CameraViewsApply(), 0);
  EXPECT_FALSE(BdmGetBoolean(first->window, DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(second->window, DMA_visible, 0));
  // The check mark found by the window's user data.
  DM_ID marker = Id("W_KV_CameraViews.PB_Apply");
  // The button only serves as a carrier here: the function takes the window's id from the user
  // data of the object it is given.
  BdmSetInteger(marker, DMA_userdata, 0, static_cast<DM_Int>(first->window));
  EXPECT_EQ(KV_CameraViewsSetActivation(marker, 1), 0);
  EXPECT_TRUE(BdmGetBooleanIdx(table, DMA_active, 2, 1));
  KV_CameraViewsApply();
  EXPECT_TRUE(BdmGetBoolean(first->window, DMA_visible, 0));
  // An id that belongs to no row is answered with 1.
  BdmSetInteger(marker, DMA_userdata, 0, 12345);
  EXPECT_EQ(KV_CameraViewsSetActivation(marker, 1), 1);

  KV_CameraCalInit();
  auto field = [&](const char* path) {
    return std::string(BdmGetStringEx(
        Id((std::string("W_KV_CameraCalibration.GB_Border.") + path).c_str()), DMA_content, 0, 0));
  };
  EXPECT_EQ(field("GB_Position.ET_y"), "-3000.0");
  EXPECT_EQ(field("GB_Center.ET_z"), "900.0");
  EXPECT_EQ(field("GB_Upvector.ET_z"), "1.000");
  // The file's "40, 60" appears the other way round: the second angle in the x field, the first in
  // y.
  EXPECT_EQ(field("GB_Angles.ET_x"), "60.000");
  EXPECT_EQ(field("GB_Angles.ET_y"), "40.000");
  EXPECT_EQ(field("GB_Dimension.ET_x"), "800");
  EXPECT_EQ(field("GB_Filename.ET_Filename"), calib_);

  // Row 1 is the header and stays; the image's removal takes its row.
  KV_CameraViewsRemoveEntry(1);
  EXPECT_EQ(KV_CameraViewsCount(), 2);
  ASSERT_EQ(KV_ImportImgRemAllEnt(), 0);
  EXPECT_EQ(KV_CameraViewsCount(), 0);
}

}  // namespace KORVEL_UNITY_ID
