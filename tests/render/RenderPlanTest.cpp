// What the renderer is handed each frame, gathered headless: batches, culling, lines,
// particles, materials and the UI's draw list.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/AssetDatabase.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Builds small scenes in a headless engine and checks the plan the render system makes of them,
// without drawing anything. The fixture spawns a main camera, Box puts renderers in front of or
// around it, and View asks for that one camera's plan. Tests of shadows, quality and camera order
// build the plan of the whole frame instead. A plan shows the scene as it was when built, so a
// test that changes the scene asks for a new one. The UI draw list and the painters that fill it
// are tested here too.
class RenderPlanTest : public ::testing::Test {
protected:
  RenderPlanTest() : rs(*world.engine.GetSystem<RenderSystem>()) {
    GameObject* o = world.Spawn("Camera");
    o->tag = "MainCamera";
    camera = o->AddComponent<Camera>();  // at the origin, looking along +z
  }
  // Each call makes a material of its own, so two boxes share one only after a test links them.
  // The returned renderer is usable until its game object is destroyed.
  MeshRenderer* Box(Vec3 pos, Color color = {1, 1, 1, 1}, MeshShape shape = MeshShape::Box) {
    GameObject* o = world.Spawn("Box");
    o->transform().setPosition(pos);
    o->AddComponent<MeshFilter>()->mesh = shape;
    auto* r = o->AddComponent<MeshRenderer>();
    Material m;
    m.color = color;
    r->sharedMaterial = MaterialRef::Make(m);
    return r;
  }
  // The size fixes the aspect ratio at 960 / 540, which the left-edge row of the culling test
  // relies on.
  ViewPlan View() const { return rs.BuildView(*camera, 960, 540); }

  // Must stay declared before rs: members are initialised in this order, and rs is fetched from
  // world's engine.
  test::SceneTestContext world;
  RenderSystem& rs;
  Camera* camera = nullptr;
};

TEST_F(RenderPlanTest, CopiesOfOneMeshShareOneBatchWhateverTheirMaterials) {
  // A grid of 20 columns and 20 rows; i / 20 is an integer division, so a row shares one depth.
  // For i = 45, x is 5 - 10 = -5, z is 20 + 2 = 22, and the odd index makes it red.
  for (int i = 0; i < 400; ++i) Box({static_cast<float>(i % 20) - 10, 0, 20.0f + i / 20}, {i % 2 ? 1.0f : 0.0f, 0, 0, 1});
  Box({0, 0, 10}, {1, 1, 1, 1}, MeshShape::Sphere);
  const ViewPlan v = View();
  ASSERT_EQ(v.opaque.size(), 2u);
  // Batches by their nearest copy: the sphere at 10 m before the boxes from 20 m on.
  EXPECT_EQ(v.opaque[0].instances.size(), 1u);
  const MeshBatch& boxes = v.opaque[1];
  EXPECT_EQ(boxes.instances.size(), 400u);
  int red = 0;
  // The comparison adds 0 or 1. Odd indices are red, half of the 400.
  for (const MeshInstance& i : boxes.instances) red += i.color == Vec4(1, 0, 0, 1);
  EXPECT_EQ(red, 200) << "each copy keeps its own colour";
  // Near to far, so that hidden surfaces are rejected before they are shaded.
  const Vec3 eye = v.eye;
  // Copies at x and -x in one row are equally far from the eye, so the small slack keeps rounding
  // from failing a tie.
  for (std::size_t k = 1; k < boxes.instances.size(); ++k)
    ASSERT_LE(Distance(Vec3(boxes.instances[k - 1].model[3]), eye), Distance(Vec3(boxes.instances[k].model[3]), eye) + 1e-4f);
  EXPECT_TRUE(v.transparent.empty());
}

TEST_F(RenderPlanTest, CullsWhatTheCameraCannotSee) {
  struct Case {
    const char* what;
    Vec3 pos;
    bool seen;
  };
  // In the left-edge row the view's edge at 10 m lies at 10 * 960 / 540 * 0.57735, about 10.26.
  // The box's centre is half a metre beyond it, at about -10.76, so culling by centres alone would
  // lose the box.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true},
      {"behind", {0, 0, -10}, false},
      {"far off to the right", {100, 0, 10}, false},
      {"just over the left edge, its corner still inside", {-10 * 960.0f / 540 * 0.57735f - 0.5f, 0, 10}, true},
      {"beyond the far plane", {0, 0, 1100}, false},
      {"closer than the near plane but overlapping it", {0, 0, 0.2f}, true},
  };
  for (const Case& c : cases) {
    MeshRenderer* r = Box(c.pos);
    const ViewPlan v = View();
    EXPECT_EQ(v.opaque.size(), c.seen ? 1u : 0u) << c.what;
    // Leaves the next row alone in the scene. A visible box left behind would still give one batch
    // and fail a row that expects none.
    world.engine.DestroyImmediate(&r->gameObject());
  }
}

TEST_F(RenderPlanTest, CullingMaskLayersDisabledRenderersAndBlendedMaterials) {
  MeshRenderer* onLayer9 = Box({0, 0, 10});
  onLayer9->gameObject().layer = 9;
  MeshRenderer* off = Box({1, 0, 10});
  off->set_enabled(false);
  Box({0, 0, 12}, {1, 1, 1, 0.5f});  // near glass
  // The different shape keeps this one out of the near glass's batch, and its mesh tells the two
  // batches apart below.
  MeshRenderer* farGlass = Box({0, 0, 30}, {1, 1, 1, 0.5f}, MeshShape::Sphere);
  // Clears bit 9 alone, so the camera still sees the other layers.
  camera->cullingMask.value = ~(1 << 9);
  ViewPlan v = View();
  EXPECT_TRUE(v.opaque.empty()) << "layer 9 is masked out and the other box is disabled";
  ASSERT_EQ(v.transparent.size(), 2u);
  EXPECT_EQ(v.transparent[0].mesh.get(), farGlass->filter()->sharedMesh().get()) << "blended batches far to near";
  camera->cullingMask = LayerMask::Everything();
  off->set_enabled(true);
  v = View();
  // Both plain boxes are now visible, and as copies of one mesh they make one batch with two
  // instances.
  ASSERT_EQ(v.opaque.size(), 1u);
  EXPECT_EQ(v.opaque[0].instances.size(), 2u);
}

TEST_F(RenderPlanTest, LinesBecomeRibbonsOfTheirWidthFacingTheCamera) {
  auto* line = world.Spawn("Rope")->AddComponent<LineRenderer>();
  // The count comes first because SetPosition ignores an index outside it.
  line->setPositionCount(3);
  line->SetPosition(0, {-2, 0, 10});
  line->SetPosition(1, {0, 0, 10});
  line->SetPosition(2, {2, 0, 10});
  line->SetPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->GetPosition(7), Zero);
  line->startWidth = 0.2f;
  line->endWidth = 0.6f;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 1};
  const ViewPlan v = View();
  // Each segment takes six vertices: 0 to 5 for the first, 6 to 11 for the second.
  ASSERT_EQ(v.lines.size(), 12u) << "two segments, two triangles each";
  // The first quad's two corners at the start point are startWidth apart, straight up/down
  // (across the line, square to the view); the last quad's end corners endWidth apart.
  EXPECT_NEAR(Distance(v.lines[0].position, v.lines[1].position), 0.2f, 1e-4f);
  // With the full distance also 0.2, an equal height difference leaves nothing for x or z: the
  // edge is vertical.
  EXPECT_NEAR(std::abs(v.lines[0].position.y - v.lines[1].position.y), 0.2f, 1e-4f);
  EXPECT_NEAR(Distance(v.lines[8].position, v.lines[11].position), 0.6f, 1e-4f);
  EXPECT_EQ(v.lines[0].color, Vec4(1, 0, 0, 1));
  EXPECT_EQ(v.lines[8].color, Vec4(0, 0, 1, 1));
  // Width runs evenly along the line, so halfway between 0.2 and 0.6 it is 0.4.
  EXPECT_NEAR(line->WidthAt(0.5f), 0.4f, 1e-6f);

  // Local points follow the object.
  line->useWorldSpace = false;
  line->transform().setPosition({0, 5, 0});
  // The stored point (-2, 0, 10) is now relative to the object at height 5, so its world height is
  // 0 + 5.
  EXPECT_NEAR(line->WorldPositions()[0].y, 5, 1e-5f);
  line->setPositionCount(1);
  EXPECT_TRUE(View().lines.empty()) << "one point draws nothing";
}

TEST_F(RenderPlanTest, ParticlesInLocalSpaceMoveWithTheirEmitter) {
  struct Case {
    bool worldSpace;
    float expectedX;  // where the sprites are once the emitter moved 4 m to +x
  };
  for (const Case c : {Case{false, 4}, Case{true, 0}}) {
    // The system is set up before it joins the object, so its first step already runs with these
    // values. The object then owns it, and p only refers to it.
    auto made = std::make_unique<ParticleSystem>();
    made->rateOverTime = 0;
    made->burstCount = 10;
    // Without speed or radius the particles stay where they were emitted, so a change in x can
    // only come from the emitter's move.
    made->startSpeed = 0;
    made->shapeRadius = 0;
    made->worldSpace = c.worldSpace;
    GameObject* o = world.Spawn("Sparks");
    o->transform().setPosition({0, 0, 10});
    ParticleSystem* p = static_cast<ParticleSystem*>(o->AddComponent(std::move(made)));
    world.Step();
    ASSERT_EQ(p->particleCount(), 10);
    o->transform().setPosition({4, 0, 10});
    const ViewPlan v = View();
    // Ten particles, two triangles of three vertices each.
    ASSERT_EQ(v.alphaSprites.size(), 60u);
    Vec3 centre(0);
    // The mean of a quad's six vertices is its centre: the two corners on the shared diagonal
    // count twice, but their midpoint is the centre as well.
    for (int i = 0; i < 6; ++i) centre += v.alphaSprites[static_cast<std::size_t>(i)].position / 6.0f;
    EXPECT_NEAR(centre.x, c.expectedX, 1e-3f) << (c.worldSpace ? "world space" : "local space");
    // Otherwise this emitter's sprites would add to the 60 expected in the next pass.
    world.engine.DestroyImmediate(o);
  }
}

TEST_F(RenderPlanTest, SharedMaterialsCopiesAndTheBurntSwap) {
  MeshRenderer* a = Box({0, 0, 10}, {0, 1, 0, 1});
  MeshRenderer* b = Box({1, 0, 10});
  b->setSharedMaterial(a->sharedMaterial);
  // Writes through a's reference, and b holds the same material.
  a->sharedMaterial->color = {0, 0, 1, 1};
  EXPECT_EQ(b->drawnMaterial()->color, (Color{0, 0, 1, 1})) << "a shared material changes for every user";
  // Asking for material() first gives b a copy of its own, which also replaces its sharedMaterial,
  // so the two references differ below.
  b->material().color = {1, 1, 0, 1};
  EXPECT_EQ(a->drawnMaterial()->color, (Color{0, 0, 1, 1})) << "an own copy leaves the shared one alone";
  EXPECT_NE(a->sharedMaterial, b->sharedMaterial);

  Material burnt;
  burnt.burnt = true;
  const MaterialRef wreck = MaterialRef::Make(burnt);
  a->setSharedMaterial(wreck);
  const ViewPlan v = View();
  // Burnt and plain copies of one mesh draw in batches of their own (different programs).
  ASSERT_EQ(v.opaque.size(), 2u);
  for (const MeshBatch& batch : v.opaque) {
    ASSERT_EQ(batch.instances.size(), 1u);
    // Tells the batches apart by the instance's position, a at x = 0 and b at x = 1, so the check
    // does not depend on batch order.
    const bool isA = Vec3(batch.instances[0].model[3]) == a->transform().position();
    EXPECT_EQ(batch.instances[0].params.z, isA ? 1 : 0) << (isA ? "the swapped renderer draws burnt" : "the other stays as it was");
  }
}

TEST_F(RenderPlanTest, MaterialsReadFromDataInlineOrFromAFile) {
  test::TempAssets assets;
  assets.WriteProject({"Main"});
  assets.Write("materials/Burnt.json", R"({"color": [0.1, 0.1, 0.1], "burnt": true})");
  assets.Write("materials/Bad.json", R"({"colour": [1, 0, 0]})");
  world.UseAssets(assets.dir);
  ReadContext ctx;
  // Errors in inline data are reported against this file; errors in a material file name that file
  // instead, as the table of bad values shows.
  ctx.file = "scene.json";
  ctx.pointer = "/objects/0/components/1/fields/sharedMaterial";
  ctx.assets = &AssetDatabase::Current();

  MaterialRef inlineMat;
  // A colour may have three or four numbers: the emission given as [0, 1, 0] gets alpha 1.
  FieldCodec<MaterialRef>::Read(Json::parse(R"({"color": [1, 0, 0, 0.5], "pattern": 1, "emission": [0, 1, 0]})"), inlineMat, ctx);
  ASSERT_TRUE(inlineMat);
  EXPECT_EQ(inlineMat->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(inlineMat->pattern, MaterialPattern::Windows);
  EXPECT_EQ(inlineMat->emission, (Color{0, 1, 0, 1}));
  EXPECT_EQ(FieldCodec<MaterialRef>::Write(inlineMat)["pattern"], 1);

  MaterialRef first, second;
  FieldCodec<MaterialRef>::Read(Json("materials/Burnt.json"), first, ctx);
  FieldCodec<MaterialRef>::Read(Json("materials/Burnt.json"), second, ctx);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->burnt);
  EXPECT_EQ(first, second) << "a file is read once and shared";
  // A material that came from a file is written back as its path, not as its contents.
  EXPECT_EQ(FieldCodec<MaterialRef>::Write(first), Json("materials/Burnt.json"));

  // One value that must be refused, with text that the error's file and message must contain.
  struct Bad {
    Json value;
    std::string file, mentions;
  };
  const Bad bad[] = {
      {Json::parse(R"({"shine": 1})"), "scene.json", "\"shine\""},
      {Json::parse(R"({"pattern": 7})"), "scene.json", "pattern"},
      {Json(3), "scene.json", "material"},
      {Json("materials/Bad.json"), "Bad.json", "\"colour\""},
      {Json("materials/Missing.json"), "Missing.json", ""},
  };
  for (const Bad& c : bad) {
    MaterialRef m;
    try {
      FieldCodec<MaterialRef>::Read(c.value, m, ctx);
      // Reached only when Read did not throw. It records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.value.dump() << " was accepted";
    } catch (const DataError& e) {
      EXPECT_NE(e.file().find(c.file), std::string::npos) << e.what();
      EXPECT_NE(e.message().find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST_F(RenderPlanTest, FramePlanOrdersTexturesFirstAndFitsShadowsToTheMainCamera) {
  GameObject* mapCam = world.Spawn("MapCamera");
  Camera* map = mapCam->AddComponent<Camera>();
  map->targetTexture = "minimap";
  map->targetTextureWidth = 128;
  map->targetTextureHeight = 64;
  // The highest depth of the three cameras, yet this view comes first: cameras that draw to a
  // texture go before screen cameras, whatever their depth.
  map->depth = 5;
  GameObject* overlayCam = world.Spawn("Overlay");
  overlayCam->AddComponent<Camera>()->depth = -1;
  GameObject* sun = world.Spawn("Sun");
  // A pitch of 60 degrees turns +z to (0, -0.866, 0.5), which is the direction (0, -1, 0.577)
  // checked below once normalised.
  sun->transform().setEulerAngles({60, 0, 0});
  sun->AddComponent<Light>();
  Box({0, 0, 10});
  Box({0, 0, 500});  // far outside the shadowed range

  const FramePlan plan = rs.BuildFramePlan(960, 540);
  ASSERT_EQ(plan.views.size(), 3u);
  EXPECT_EQ(plan.views[0].camera, map);
  EXPECT_EQ(plan.views[0].target, TextureStore::RenderTexture("minimap"));
  EXPECT_EQ(plan.views[0].viewportWidth, 128);
  EXPECT_EQ(TextureStore::Find(plan.views[0].target)->height, 64);
  EXPECT_EQ(plan.views[1].camera->gameObject().name, "Overlay") << "screen cameras by depth";
  EXPECT_EQ(plan.views[2].camera, camera);

  ASSERT_TRUE(plan.shadow.enabled);
  ASSERT_EQ(plan.shadow.casters.size(), 1u);
  // Both boxes have the same mesh, so a far caster let through would show up as a second instance,
  // not as a second batch.
  EXPECT_EQ(plan.shadow.casters[0].instances.size(), 1u) << "only casters near the main camera";
  EXPECT_NEAR(Dot(plan.sunDirection, Normalized(Vec3(0, -1, 0.577f))), 1, 1e-3f);
  rs.shadowsEnabled = false;
  EXPECT_FALSE(rs.BuildFramePlan(960, 540).shadow.enabled);
}

TEST(RenderUiDrawList, MergesShapesUntilTheTextureOrClipChanges) {
  UiDrawList list(960, 540);
  const TextureHandle font = TextureStore::Create(2, 2, TextureFormat::Alpha8, nullptr);
  list.AddRect({0, 0}, {10, 10}, {1, 1, 1, 1});
  list.AddRect({20, 0}, {30, 10}, {1, 0, 0, 1});
  list.AddRect({0, 20}, {5, 25}, {1, 1, 1, 1}, font);
  list.PushClip({0, 0}, {100, 50});
  list.AddRect({0, 20}, {5, 25}, {1, 1, 1, 1}, font);
  list.PushClip({50, 10}, {300, 300});
  // This rectangle ends at x = 5, left of the inner clip's edge at 50, but it still gets its
  // batch: the list records the clip and does not drop what lies outside.
  list.AddRect({0, 20}, {5, 25}, {1, 1, 1, 1}, font);
  list.PopClip();
  list.AddRect({0, 20}, {5, 25}, {1, 1, 1, 1}, font);
  list.PopClip();
  // Indices count from this call's own three vertices, so 9 names none of them and the second
  // triangle goes.
  list.AddTriangles({{{0, 0}, {0, 0}, {1, 1, 1, 1}}, {{1, 0}, {0, 0}, {1, 1, 1, 1}}, {{0, 1}, {0, 0}, {1, 1, 1, 1}}}, {0, 1, 2, 0, 9, 1});

  const auto& b = list.batches();
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0].indexCount, 12u) << "two plain rectangles in one batch";
  EXPECT_EQ(b[1].texture, font);
  EXPECT_TRUE(b[2].clipped);
  EXPECT_EQ(b[3].clip.min, Vec2(50, 10)) << "nested clips intersect";
  EXPECT_EQ(b[3].clip.max, Vec2(100, 50));
  // Same texture and clip as batch 2, but batch 3 lies between them. Joining the two would change
  // the drawing order.
  EXPECT_EQ(b[4].clip, b[2].clip) << "after the inner pop the outer clip is back (a new batch)";
  EXPECT_FALSE(b[5].clipped);
  EXPECT_EQ(b[5].indexCount, 3u) << "a triangle naming a missing vertex is dropped";
  // Six rectangles of six indices each and the one triangle that was kept, 39 in all.
  EXPECT_EQ(list.indices().size(), 6u * 6 + 3);
  TextureStore::Release(font);
  EXPECT_EQ(TextureStore::Find(font), nullptr);
}

TEST_F(RenderPlanTest, OverlayPaintersRunInOrderAndCanBeRemoved) {
  std::string trace;
  // Registered first but painted second: the lower order number goes first, and painters with
  // equal numbers keep the order they were added in. The returned id is what removal needs.
  const int late = rs.AddOverlayPainter(10, [&](UiDrawList&) { trace += "late "; });
  rs.AddOverlayPainter(0, [&](UiDrawList& l) { trace += "early(" + std::to_string(l.width()) + ") "; });
  rs.AddOverlayPainter(10, [&](UiDrawList&) { trace += "later "; });
  UiDrawList list(320, 200);
  rs.PaintOverlay(list);
  EXPECT_EQ(trace, "early(320) late later ");
  rs.RemoveOverlayPainter(late);
  trace.clear();
  rs.PaintOverlay(list);
  EXPECT_EQ(trace, "early(320) later ");
}

}  // namespace
}  // namespace cape

namespace cape {
namespace {

TEST_F(RenderPlanTest, BigFloorsAreDrawnAfterTheSmallThingsOnThem) {
  // The ground's centre is nearer than the box, but it reaches much farther: drawn after it.
  MeshRenderer* ground = Box({0, -1, 5});
  // Reaches 200 m each way from its centre at z = 5, far past the box at 12 m.
  ground->transform().setLocalScale({400, 1, 400});
  Box({0, 0, 12});
  const ViewPlan v = View();
  ASSERT_EQ(v.opaque.size(), 1u);
  ASSERT_EQ(v.opaque[0].instances.size(), 2u);
  // Sorting by centre distance alone would put the ground, at z = 5, first.
  EXPECT_FLOAT_EQ(v.opaque[0].instances[0].model[3].z, 12.0f);
}

TEST_F(RenderPlanTest, FloorsLeaveTheShadowMapToWhatStandsOnThem) {
  world.Spawn("Sun")->AddComponent<Light>()->transform().setEulerAngles({50, 30, 0});
  struct Case {
    const char* what;
    Vec3 at, scale;
    bool casts;
  } cases[] = {
      {"a street slab, top at 0.05 m", {0, 0, 10}, {14, 0.1f, 40}, false},
      {"a kerb, top at 0.15 m", {4, 0.075f, 10}, {0.3f, 0.15f, 30}, false},
      {"a box standing on it", {0, 1, 10}, {2, 2, 2}, true},
      {"a slab lifted to 3 m (a canopy)", {0, 3, 12}, {4, 0.1f, 4}, true},
  };
  // The slab and the canopy are equally thin at 0.1 m, so thickness alone does not decide; the
  // canopy casts because its top is at 3.05 m.
  for (const Case& c : cases) {
    MeshRenderer* r = Box(c.at);
    r->transform().setLocalScale(c.scale);
    const FramePlan p = rs.BuildFramePlan(960, 540);
    ASSERT_TRUE(p.shadow.enabled);
    std::size_t casters = 0;
    for (const MeshBatch& b : p.shadow.casters) casters += b.instances.size();
    EXPECT_EQ(casters, c.casts ? 1u : 0u) << c.what;
    world.engine.DestroyImmediate(&r->gameObject());
  }
}

TEST_F(RenderPlanTest, TheGraphicsQualityIsHonoured) {
  world.Spawn("Sun")->AddComponent<Light>()->transform().setEulerAngles({50, 30, 0});
  Box({0, 0, 10});
  // Scaled by 10 at 250 m it looks as big as a plain box at 25 m, so the low quality drops it for
  // its distance, not its size.
  Box({0, 0, 250})->transform().setLocalScale(Vec3(10));  // between the low and the medium draw distance
  Box({3, 0, 100});  // a small thing far off: too small to draw at the low quality
  struct Case {
    int level;
    bool shadows;
    float scale;
    bool fxaa;
    std::size_t boxes;
  };
  for (const Case& c : {Case{RenderQuality::Low, false, 0.5f, false, 1}, Case{RenderQuality::Medium, true, 0.6f, false, 3},
                        Case{RenderQuality::High, true, 1.0f, true, 3}}) {
    // The scene stays the same for all three levels; the plan reads the quality when it is built,
    // so it is set first.
    rs.quality = RenderQuality::Preset(c.level);
    const FramePlan p = rs.BuildFramePlan(960, 540);
    EXPECT_EQ(p.shadow.enabled, c.shadows) << c.level;
    if (c.shadows) EXPECT_EQ(p.shadow.resolution, rs.quality.shadowResolution) << c.level;
    EXPECT_FLOAT_EQ(p.renderScale, c.scale) << c.level;
    EXPECT_EQ(p.fxaa, c.fxaa) << c.level;
    EXPECT_LE(p.fogEnd, rs.quality.drawDistance) << "the city fades out before it is cut off";
    ASSERT_EQ(p.views.size(), 1u);
    std::size_t drawn = 0;
    for (const MeshBatch& b : p.views[0].opaque) drawn += b.instances.size();
    EXPECT_EQ(drawn, c.boxes) << c.level;
  }
}

}  // namespace
}  // namespace cape
