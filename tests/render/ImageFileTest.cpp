// Picture files for UI images: PNG and JPEG read into textures (rows bottom-up), and the
// errors of missing and broken files, also when a scene's image asks for one.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/ImageFile.h"
#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

struct PictureAssets {
  TempAssets assets;
  SceneTestContext world;
  PictureAssets() {
    assets.WriteProject({"Scene"});
    std::filesystem::create_directories(assets.dir + "/ui");
    for (const char* f : {"briefing_cash.png", "briefing_rooftop.jpg"})
      std::filesystem::copy_file(std::string(CAPE_SOURCE_DIR) + "/assets/ui/" + f, assets.dir + "/ui/" + f);
    assets.Write("ui/broken.png", "this is not a picture");
    world.UseAssets(assets.dir);
  }
};

TEST(ImageFile, ReadsPngAndJpegIntoTexturesWithTheBottomRowFirst) {
  PictureAssets p;
  EXPECT_TRUE(ImageFile::IsFileName("ui/A.PNG"));
  EXPECT_TRUE(ImageFile::IsFileName("b.jpeg"));
  EXPECT_FALSE(ImageFile::IsFileName("rounded"));
  EXPECT_FALSE(ImageFile::IsFileName(".png"));
  for (const char* f : {"ui/briefing_cash.png", "ui/briefing_rooftop.jpg"}) {
    SCOPED_TRACE(f);
    TextureHandle t = ImageFile::Load(f);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(ImageFile::Load(f), t) << "read once";
    const TextureInfo* info = TextureStore::Find(t);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 160);
    EXPECT_EQ(info->height, 120);
    ASSERT_EQ(info->pixels.size(), 160u * 120u * 4u);
  }
  // The cash picture fades from dark blue at the top to gold at the bottom; row 0 is the bottom.
  const TextureInfo* cash = ImageFile::Info("ui/briefing_cash.png");
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->pixels[0], 200);
  EXPECT_EQ(cash->pixels[1], 154);
  const std::size_t top = (119u * 160u) * 4u;
  EXPECT_EQ(cash->pixels[top], 26);
  EXPECT_EQ(cash->pixels[top + 3], 255);
}

TEST(ImageFile, MissingAndBrokenFilesNameTheFile) {
  PictureAssets p;
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"ui/none.png", "no image file \"ui/none.png\""}, {"ui/broken.png", "not a readable PNG or JPEG picture"}};
  for (const Case& c : cases) {
    try {
      ImageFile::Load(c.name);
      ADD_FAILURE() << c.name;
    } catch (const DataError& e) {
      EXPECT_NE(e.file().find(c.name), std::string::npos) << e.file();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
  }
  const std::string error = LoadErrorOfComponents(
      p.assets, p.world, R"({"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "ui/broken.png"}})");
  EXPECT_NE(error.find("ui/broken.png"), std::string::npos) << error;
  EXPECT_NE(error.find("not a readable PNG or JPEG picture"), std::string::npos) << error;
  EXPECT_NE(error.find("/X"), std::string::npos) << error;
}

}  // namespace
}  // namespace cape::test
