// The native ad panel: filled from the manager's loaded ad, hidden without one.
#include <gtest/gtest.h>

#include <map>

#include "ads/MyAdsManager.h"
#include "ads/NativeAdHandler.h"
#include "platform/kit/ads/AdNetworks.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Builds a small scene with an ads manager and an inactive host holding the panel and its handler,
// so that each test decides when the handler is enabled. A test first adjusts the loaded ad or the
// handler's fields, then activates the host, and reads the result from the panel's own active
// flag, the texts and textures, and the ad's registration list. The manager is spawned and run
// before the handler exists, so the ad's outcome is settled by then.
struct PanelWorld {
  explicit PanelWorld(bool fill) {
    // The static pointer outlives a test's world, so it is cleared before this world spawns its
    // own manager.
    MyAdsManager::instance = nullptr;
    AdNetworks::Current().admob.fill = fill;
    ads = world.SpawnWith<MyAdsManager>("Ads");
    // Twenty frames of 0.1 s, enough for the ad to be loaded before a test reads it.
    world.RunSeconds(2);
    GameObject* host = world.Spawn("Host");
    // Inactive before the handler is added, so that enabling waits until the fields below are
    // wired.
    host->SetActive(false);
    panel = world.Spawn("Panel", host);
    handler = world.Add<NativeAdHandler>(host);
    handler->adNativePanel = panel;
    handler->adIcon = world.Add<RawImage>(world.Spawn("Icon", panel));
    handler->adBodyImage = world.Add<RawImage>(world.Spawn("Image", panel));
    handler->adHeadline = world.Add<Text>(world.Spawn("Headline", panel));
    handler->adCallToAction = world.Add<Text>(world.Spawn("Cta", panel));
  }
  test::SceneTestContext world{0.1f};
  MyAdsManager* ads;
  GameObject* panel;
  NativeAdHandler* handler;
};

TEST(NativeAdHandlerTest, EnablingFillsTheVisiblePanelAndRegistersItsParts) {
  PanelWorld w(true);
  ASSERT_TRUE(w.ads->isNativeLoaded);
  w.handler->gameObject().SetActive(true);
  EXPECT_TRUE(w.panel->activeSelf());
  const Admob::NativeAd& ad = *w.ads->admobNativeAd;
  EXPECT_EQ(w.handler->adHeadline->text, ad.headline);
  EXPECT_FALSE(ad.headline.empty());
  EXPECT_EQ(w.handler->adIcon->texture, ad.icon);
  EXPECT_EQ(w.handler->adBodyImage->texture, ad.images.front());
  EXPECT_EQ(w.handler->adCallToAction->text, ad.callToAction);
  // The body image is filled too but is not among the registered parts.
  ASSERT_EQ(ad.registered.size(), 3u);  // icon, headline, call to action: the elements present
  EXPECT_EQ(ad.registered[0].first, "icon");
  EXPECT_EQ(ad.registered[2].first, "callToAction");
}

// With every element on the panel each shows its own part of the ad (the ad's texts all
// differ), and each is registered under its part's name.
TEST(NativeAdHandlerTest, EveryElementShowsAndRegistersItsOwnPart) {
  PanelWorld w(true);
  auto* body = w.world.Add<Text>(w.world.Spawn("Body", w.panel));
  auto* advertiser = w.world.Add<Text>(w.world.Spawn("Advertiser", w.panel));
  auto* choices = w.world.Add<RawImage>(w.world.Spawn("Choices", w.panel));
  w.handler->adBodyText = body;
  w.handler->adAdvertiser = advertiser;
  w.handler->adChoices = choices;
  // A reference, not a copy: the edits reach the manager's ad and must come before the host is
  // activated.
  Admob::NativeAd& ad = *w.ads->admobNativeAd;
  ad.headline = "The headline";
  ad.body = "The body";
  ad.callToAction = "Install";
  ad.advertiser = "Someone";
  ad.adChoicesLogo = "choices.png";
  w.handler->gameObject().SetActive(true);
  EXPECT_EQ(w.handler->adHeadline->text, "The headline");
  EXPECT_EQ(body->text, "The body");
  EXPECT_EQ(w.handler->adCallToAction->text, "Install");
  EXPECT_EQ(advertiser->text, "Someone");
  EXPECT_EQ(choices->texture, "choices.png");
  EXPECT_EQ(w.handler->headline, "The headline");
  EXPECT_EQ(w.handler->bodyText, "The body");
  std::map<std::string, std::string> shownBy;
  // A null object becomes an empty name, so it fails the comparison instead of crashing; the map
  // also makes registration order irrelevant.
  for (auto& [part, o] : ad.registered) shownBy[part] = o ? o->name : "";
  EXPECT_EQ(shownBy, (std::map<std::string, std::string>{{"icon", "Icon"},
                                                         {"adChoices", "Choices"},
                                                         {"headline", "Headline"},
                                                         {"body", "Body"},
                                                         {"advertiser", "Advertiser"},
                                                         {"callToAction", "Cta"}}));
}

TEST(NativeAdHandlerTest, WithoutALoadedAdThePanelHides) {
  PanelWorld w(false);
  // Shown first, so the hidden state below has to come from enabling the handler.
  w.panel->SetActive(true);
  w.handler->gameObject().SetActive(true);
  EXPECT_FALSE(w.panel->activeSelf());
}

TEST(NativeAdHandlerTest, AnAdWithoutImagesKeepsTheBodyImage) {
  PanelWorld w(true);
  w.ads->admobNativeAd->images.clear();
  // With no image in the ad, this earlier value is what the element shows.
  w.handler->bodyImage = "earlier";
  w.handler->gameObject().SetActive(true);
  EXPECT_EQ(w.handler->adBodyImage->texture, "earlier");
}

TEST(NativeAdHandlerTest, OnAButtonThePanelWaitsHidden) {
  PanelWorld w(true);
  // Set before activation, because enabling is when the handler chooses whether to show the panel.
  w.handler->onButton = true;
  w.handler->gameObject().SetActive(true);
  EXPECT_FALSE(w.panel->activeSelf());
  w.handler->ShowNativeAd();
  EXPECT_TRUE(w.panel->activeSelf());
}

}  // namespace
}  // namespace cape
