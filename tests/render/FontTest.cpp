// Text metrics and glyph quads from the DejaVu faces, headless.
#include <gtest/gtest.h>

#include "platform/render/Font.h"
#include "platform/render/UiDrawList.h"

namespace cape {
namespace {

const Font* Sans() { return Font::Get(); }

TEST(RenderFont, MetricsScaleWithSizeAndFollowTheFace) {
  const Font* f = Sans();
  if (!f) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  // DejaVu Sans: ascent 1901 and descent 483 units of a 2048-unit em.
  EXPECT_NEAR(f->Ascent(100), 100 * 1901.0f / 2048, 0.5f);
  EXPECT_NEAR(f->Descent(100), 100 * 483.0f / 2048, 0.5f);
  EXPECT_NEAR(f->LineHeight(28), 2 * f->LineHeight(14), 1e-3f);
  EXPECT_NEAR(f->Measure("Coins", 28), 2 * f->Measure("Coins", 14), 1e-3f);
  EXPECT_GT(f->Measure("WWW", 20), 2 * f->Measure("iii", 20)) << "a proportional face";
  EXPECT_NEAR(f->Measure("ab", 20), f->Measure("a", 20) + f->Measure("b", 20), 1e-3f) << "no kerning between a and b";
  EXPECT_LT(f->Measure("AV", 40), f->Measure("A", 40) + f->Measure("V", 40)) << "A and V are kerned together";
  EXPECT_EQ(f->Measure("", 20), 0);
  EXPECT_NEAR(f->Measure("\xe2\x82\xac", 20), f->Measure("?", 20), 1e-4f) << "beyond Latin-1: shown as ?";
  EXPECT_GT(f->Measure("\xc3\xa9", 20), 0) << "Latin-1 letters have their glyphs";

  const Font* bold = Font::Get("", true);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, f);
  EXPECT_GT(bold->Measure("Wasted!", 20), f->Measure("Wasted!", 20));
  EXPECT_EQ(Font::Get("NoSuchFamily"), f) << "unknown families fall back to Sans";
  const Font* mono = Font::Get("Mono");
  if (mono) {
    EXPECT_NEAR(mono->Measure("iii", 20), mono->Measure("WWW", 20), 1e-3f);
  }
}

TEST(RenderFont, DrawPlacesOneQuadPerVisibleGlyphOnTheBaseline) {
  const Font* f = Sans();
  if (!f) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  UiDrawList list(960, 540);
  const Vec2 pen{100, 200};
  const float end = f->Draw(list, pen, 32, {1, 1, 0, 1}, "Hi g");
  EXPECT_NEAR(end - pen.x, f->Measure("Hi g", 32), 1e-3f);
  ASSERT_EQ(list.vertices().size(), 3u * 4) << "the space draws nothing";
  ASSERT_EQ(list.batches().size(), 1u);
  EXPECT_EQ(list.batches()[0].texture, f->texture());
  // "H" stands on the baseline and reaches about the cap height; "g" hangs below it.
  const auto& v = list.vertices();
  EXPECT_NEAR(v[0].position.y, pen.y, 1.5f);
  EXPECT_NEAR(v[2].position.y - v[0].position.y, 32 * 1493.0f / 2048, 2.0f);
  EXPECT_LT(v[8].position.y, pen.y - 32 * 0.15f);
  EXPECT_EQ(v[0].color, (Color{1, 1, 0, 1}));
  // Atlas coordinates lie in the texture, top above bottom.
  for (const UiVertex& q : v) {
    EXPECT_GE(q.uv.x, 0);
    EXPECT_LE(q.uv.x, 1);
  }
  EXPECT_GT(v[2].uv.y, v[0].uv.y);
  const TextureInfo* atlas = TextureStore::Find(f->texture());
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->format, TextureFormat::Alpha8);
  EXPECT_TRUE(atlas->mipmaps);

  // Italic leans: its "l" spans more width than the upright one (an oblique face's glyph, or
  // the upright glyph's quad sheared).
  auto width = [&](const Font* face) {
    UiDrawList l(960, 540);
    face->Draw(l, pen, 32, {1, 1, 1, 1}, "l");
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& q : l.vertices()) {
      lo = std::min(lo, q.position.x);
      hi = std::max(hi, q.position.x);
    }
    return hi - lo;
  };
  EXPECT_GT(width(Font::Get("", false, true)), width(f) + 2);
}

}  // namespace
}  // namespace cape
