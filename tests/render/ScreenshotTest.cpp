// Drawing a frame offscreen and writing it as a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/RawImage.h"
#include "tests/support/SceneTestContext.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

// Renders small scenes into an offscreen context, saves them as PNG files and checks the colours
// of chosen pixels. AddShape fills a scene, one engine step runs, SaveScreenshot writes the file,
// and Load reads it back into a Picture whose At gives a pixel as a colour from 0 to 1. The GL
// context must be current before anything is drawn, so each test asks for it first and is skipped
// where there is none.
GameObject* AddShape(test::SceneTestContext& w, MeshShape shape, Vec3 size, Vec3 pos, Color color) {
  GameObject* o = w.Spawn("Shape");
  o->transform().setPosition(pos);
  auto* f = o->AddComponent<MeshFilter>();
  f->mesh = shape;
  f->size = size;
  auto* r = o->AddComponent<MeshRenderer>();
  Material m;
  m.color = color;
  r->sharedMaterial = MaterialRef::Make(m);
  return o;
}

// Rows run from the top of the image, three bytes to a pixel, without padding.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // Pixel (x, y) with y counted from the top of the image.
  Vec3 At(int x, int y) const {
    // For a picture 320 wide, pixel (10, 175) starts at byte (175 * 320 + 10) * 3 = 168030. The
    // cast makes the product a size_t, and x and y must lie inside the picture.
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
};

bool Load(const std::string& path, Picture& pic) {
  int n = 0;
  // The 3 asks for RGB whatever the file holds, so an alpha channel does not shift the pixels; n
  // receives the file's own channel count.
  unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &n, 3);
  if (!data) return false;
  // Copied so that stb's buffer can be freed at once and the vector owns the pixels.
  pic.rgb.assign(data, data + static_cast<std::size_t>(pic.w) * pic.h * 3);
  stbi_image_free(data);
  return true;
}

TEST(RenderScreenshot, WritesThePictureOfASmallScene) {
  std::string why;
  if (!MakeOffscreenContextCurrent(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;

  test::SceneTestContext world;
  GameObject* cam = world.Spawn("Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0, 2, -6});
  cam->transform().LookAt({0, 1, 0});
  Camera* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->clearColor = {0, 0, 1, 1};
  GameObject* sun = world.Spawn("Sun");
  sun->transform().setEulerAngles({50, 30, 0});
  sun->AddComponent<Light>();
  AddShape(world, MeshShape::Plane, {40, 0, 40}, {0, 0, 0}, {0.2f, 0.8f, 0.2f, 1});
  AddShape(world, MeshShape::Box, {2, 2, 2}, {0, 1, 0}, {1, 0.1f, 0.1f, 1});
  world.Step();

  // The process id keeps tests running at the same time from writing to one file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("cape-render-shot-" + std::to_string(getpid()) + ".png")).string();
  // A picture left from before must not pass for this run's.
  std::filesystem::remove(path);
  std::string error;
  ASSERT_TRUE(SaveScreenshot(path, 320, 180, &error)) << error;
  ASSERT_GT(std::filesystem::file_size(path), 100u);

  Picture pic;
  ASSERT_TRUE(Load(path, pic));
  EXPECT_EQ(pic.w, 320);
  EXPECT_EQ(pic.h, 180);
  // The box sits where the camera projects its centre; sky above, ground below.
  const Vec3 boxOnScreen = camera->WorldToScreenPoint({0, 1, 0});
  // Projected points are in the camera's target size with y going up, so both are scaled to 320 by
  // 180 and y is flipped. The camera looks straight at the box's centre, which lands near pixel
  // (160, 89).
  const Vec3 box = pic.At(static_cast<int>(boxOnScreen.x * 320 / camera->targetWidth()),
                          179 - static_cast<int>(boxOnScreen.y * 180 / camera->targetHeight()));
  // A ratio holds however strongly the light shades the red face.
  EXPECT_GT(box.r, 2 * box.g) << "box pixel " << box.r << " " << box.g << " " << box.b;
  const Vec3 sky = pic.At(160, 2);
  EXPECT_GT(sky.b, 0.8f);
  EXPECT_LT(sky.r + sky.g, 0.2f);
  const Vec3 ground = pic.At(10, 175);
  EXPECT_GT(ground.g, ground.r + 0.2f);
  EXPECT_GT(world.engine.GetSystem<RenderSystem>()->lastStats().drawCalls, 0);
  std::filesystem::remove(path);
}

// A raw image naming a render texture that no camera draws must not break the UI pass it is
// first met in: the picture is written, the UI after it still lands in the same picture, and
// the undrawn texture shows as transparent.
TEST(RenderScreenshot, AnUndrawnRenderTextureOnTheUiLeavesThePictureWhole) {
  std::string why;
  if (!MakeOffscreenContextCurrent(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;

  test::SceneTestContext world;
  GameObject* cam = world.Spawn("Camera");
  cam->tag = "MainCamera";
  Camera* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->clearColor = {0, 0, 1, 1};
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* left = test::MakeRect(world, canvas, "Left", {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, false);
  // No camera in this scene has this as its target texture.
  left->AddComponent<RawImage>()->texture = "never-drawn-" + std::to_string(getpid());
  GameObject* right = test::MakeRect(world, canvas, "Right", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  right->GetComponent<Image>()->color = {1, 0, 0, 1};
  world.Step();

  const std::string path =
      (std::filesystem::temp_directory_path() / ("cape-render-undrawn-" + std::to_string(getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(SaveScreenshot(path, 320, 180, &error)) << error;
  Picture pic;
  ASSERT_TRUE(Load(path, pic));
  // The middles of the left and right halves, away from the seam at x = 160.
  const Vec3 l = pic.At(80, 90), r = pic.At(240, 90);
  EXPECT_GT(l.b, 0.8f) << "left " << l.r << " " << l.g << " " << l.b;
  EXPECT_LT(l.r + l.g, 0.2f);
  EXPECT_GT(r.r, 0.8f) << "right " << r.r << " " << r.g << " " << r.b;
  EXPECT_LT(r.g + r.b, 0.2f);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace cape
