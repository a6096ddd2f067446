// The character screen and the main menu's pages: ownership, the chosen character, purchases
// and the stat bars.
#include <gtest/gtest.h>

#include "platform/storage/SavedValues.h"
#include "shell/CharacterDetails.h"
#include "shell/CharacterNameLabel.h"
#include "shell/CharacterSelectionBehaviour.h"
#include "shell/MainMenuUIHandler.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// A main menu with a character screen of three characters priced 0, 300 and 900.
struct MenuWorld {
  // The saved values go in before any component exists, so the first frame starts from them. An
  // empty map stands for a fresh install.
  explicit MenuWorld(std::map<std::string, int> saved = {}) {
    for (auto& [k, v] : saved) SavedValues::Current().Set(k, v);
    world.SpawnWith<PlayerPrefsManager>("Prefs");
    GameObject* menuObject = world.Spawn("Menu");
    home = world.Spawn("Home", menuObject);
    page = world.Spawn("CharacterPage", menuObject);
    // Screen is a sibling of CharacterPage, not its child, so hiding the page does not deactivate
    // the selection behaviour. The stat bar test counts on this: it runs the bars without ever
    // opening the page.
    GameObject* screen = world.Spawn("Screen", menuObject);
    GameObject* stand = world.Spawn("Stand");
    const int prices[] = {0, 300, 900};
    const float speeds[] = {80, 100, 40};
    for (int i = 0; i < 3; ++i) {
      auto* d = world.Add<CharacterDetails>(world.Spawn("Character" + std::to_string(i), stand));
      // Entry i of both tables belongs to character i. Only the price and speed differ, which lets
      // a test tell the characters apart by them.
      d->price = prices[i];
      d->speed = speeds[i];
      d->strength = 50;
      d->height = 120;
    }
    selection = world.Add<CharacterSelectionBehaviour>(screen);
    selection->charactersParentObject = stand;
    selection->previousButtonObject = world.Spawn("Prev", screen);
    selection->nextButtonObject = world.Spawn("Next", screen);
    selection->speedBar = world.Add<Image>(world.Spawn("Speed", screen));
    selection->characterBuyButton = world.Add<Button>(world.Spawn("Buy", screen));
    selection->characterPriceText = world.Add<Text>(world.Spawn("Price", screen));
    selection->lockImage = world.Add<Image>(world.Spawn("Lock", screen));
    selection->UnlockIn = world.Add<Image>(world.Spawn("UnlockIn", screen));
    selection->coinText = world.Add<Text>(world.Spawn("ScreenCoins", screen));
    selection->Thankyou = world.Spawn("Thanks", screen);
    selection->notEnoughText = world.Add<Text>(world.Spawn("NotEnough", screen));
    selection->selectedMark = world.Spawn("Selected", screen);
    menu = world.Add<MainMenuUIHandler>(menuObject);
    menu->mainMenuParent = home;
    menu->characterSelectionParent = page;
    menu->coinText = world.Add<Text>(world.Spawn("Coins", home));
    // Runs the first frame only after all references are wired, so a test can check the start
    // state straight after construction.
    world.Step();
  }
  int Saved(const std::string& k) { return SavedValues::Current().Get(k); }
  // Reads the object's own active flag, not its parents', so a child of a hidden page can still
  // count as shown. The path must name an existing object, active or not, because the result is
  // dereferenced at once.
  bool Shown(const char* path) { return world.engine.FindObject(path)->activeSelf(); }
  // Matches a whole log line exactly; part of a line is not enough.
  bool Logged(const std::string& line) {
    const auto& l = world.engine.log().lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // One Step advances 0.05 s, so Step(30) covers 1.5 s.
  test::SceneTestContext world{0.05f};
  GameObject *home, *page;
  CharacterSelectionBehaviour* selection;
  MainMenuUIHandler* menu;
};

TEST(CharacterSelectionTest, AFreshInstallOwnsAndChoosesTheFirstCharacter) {
  MenuWorld w;
  EXPECT_EQ(w.Saved("Character0"), 1);
  // The two keys count differently: "Character0" is numbered from zero, while "SelectedCharacter"
  // holds the index plus one. Character 0 is therefore saved as 1, and 2 means Character1.
  EXPECT_EQ(w.Saved("SelectedCharacter"), 1);
  EXPECT_TRUE(w.Shown("/Stand/Character0"));
  EXPECT_FALSE(w.Shown("/Stand/Character1"));
  EXPECT_FALSE(w.Shown("/Menu/Screen/Prev"));
  EXPECT_TRUE(w.Shown("/Menu/Screen/Next"));
  EXPECT_FALSE(w.Shown("/Menu/Screen/Buy"));
  EXPECT_TRUE(w.home->activeSelf());
  EXPECT_FALSE(w.page->activeSelf());
  // The component's own flag must agree with the saved "Character0" value.
  EXPECT_TRUE(w.world.engine.FindObject("/Stand/Character0")->GetComponent<CharacterDetails>()->owned);
}

TEST(CharacterSelectionTest, BuyingNeedsTheWholePrice) {
  // The rows sit around the price of 300: exactly enough leaves 0, one coin short is refused, and
  // 1000 leaves 700. The message names the gap, price minus coins, so 299 gives 1 and 0 gives 300.
  struct Case {
    int coins;
    bool bought;
    int coinsAfter;
    const char* message;  // on the screen after the press, "" for none
  } cases[] = {{300, true, 0, ""},
               {299, false, 299, "Not enough coins: you need 1 more"},
               {0, false, 0, "Not enough coins: you need 300 more"},
               {1000, true, 700, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    // Each row relies on a new world starting with a clean store: the first row buys Character1,
    // and the second expects it unowned again.
    MenuWorld w({{"Coins", c.coins}});
    w.menu->GotoCharacterSelection();
    w.selection->ShowNextCharacter();
    EXPECT_TRUE(w.Shown("/Menu/Screen/Buy"));
    EXPECT_EQ(w.selection->characterPriceText->text, "300");
    EXPECT_EQ(w.Saved("SelectedCharacter"), 1);  // a locked character is not chosen
    EXPECT_FALSE(w.Shown("/Menu/Screen/Selected")) << "the locked one on display is not the chosen one";
    EXPECT_FALSE(w.Shown("/Menu/Screen/NotEnough"));
    // No Step follows the press, so the balance, ownership, choice, message and labels must all be
    // up to date when the call returns.
    w.selection->BuyCharacter();
    EXPECT_EQ(w.Saved("Coins"), c.coinsAfter);
    EXPECT_EQ(w.Saved("Character1"), c.bought ? 1 : 0);
    EXPECT_EQ(w.Saved("SelectedCharacter"), c.bought ? 2 : 1);
    EXPECT_EQ(w.Shown("/Menu/Screen/Buy"), !c.bought);
    EXPECT_EQ(w.Shown("/Menu/Screen/Selected"), c.bought) << "the bought one is chosen and marked";
    EXPECT_EQ(w.Logged("Not Enough Money!"), !c.bought);
    EXPECT_EQ(w.Shown("/Menu/Screen/NotEnough"), !c.bought);
    if (!c.bought) EXPECT_EQ(w.selection->notEnoughText->text, c.message);
    // This is the label on the home page, so a purchase on the character screen has to refresh the
    // main menu's balance too.
    EXPECT_EQ(w.menu->coinText->text, c.bought ? std::to_string(c.coinsAfter) : std::to_string(c.coins));
    // The message belongs to the hero it was about: paging away ends it.
    w.selection->ShowPreviousCharacter();
    EXPECT_FALSE(w.Shown("/Menu/Screen/NotEnough"));
    EXPECT_TRUE(w.Shown("/Menu/Screen/Selected")) << "character 0, owned, is displayed and so chosen";
  }
}

// The mark follows the chosen hero: on it wherever it is displayed from, never on a locked one,
// and a coin reward ends a "not enough" message (the balance it spoke of is gone).
TEST(CharacterSelectionTest, TheChosenHeroIsMarkedAndARewardEndsTheShortMessage) {
  // Character0 is left out of the map, yet the end of the test finds it owned, as on a fresh
  // install.
  MenuWorld w({{"Character1", 1}, {"SelectedCharacter", 2}, {"Coins", 100}});
  w.menu->GotoCharacterSelection();
  EXPECT_TRUE(w.Shown("/Stand/Character1"));
  EXPECT_TRUE(w.Shown("/Menu/Screen/Selected"));
  w.selection->ShowNextCharacter();  // the locked third one
  EXPECT_FALSE(w.Shown("/Menu/Screen/Selected"));
  w.selection->BuyCharacter();
  // The third character costs 900 and the balance is 100, which leaves 800 missing.
  EXPECT_EQ(w.selection->notEnoughText->text, "Not enough coins: you need 800 more");
  EXPECT_TRUE(w.Shown("/Menu/Screen/NotEnough"));
  // The reward of 500 brings the balance to 600, still below 900. The message goes because its
  // number is out of date, not because the hero became affordable.
  w.selection->coinads();
  EXPECT_FALSE(w.Shown("/Menu/Screen/NotEnough"));
  // The first step back displays character 1 and the second character 0. Displaying an owned
  // character is enough to choose it, with no further press.
  w.selection->ShowPreviousCharacter();
  w.selection->ShowPreviousCharacter();  // character 0, owned: it becomes the chosen one
  EXPECT_EQ(w.Saved("SelectedCharacter"), 1);
  EXPECT_TRUE(w.Shown("/Menu/Screen/Selected"));
}

TEST(CharacterSelectionTest, HomeShowsTheChosenCharacterAfterPagingToALockedOne) {
  MenuWorld w({{"Character1", 1}, {"SelectedCharacter", 2}});
  EXPECT_TRUE(w.Shown("/Stand/Character1"));
  w.menu->GotoCharacterSelection();
  w.selection->ShowNextCharacter();  // the locked third one
  EXPECT_TRUE(w.Shown("/Stand/Character2"));
  // Character 2 is the last one, so there is nothing to page forward to.
  EXPECT_FALSE(w.Shown("/Menu/Screen/Next"));
  w.menu->GotoHome();
  EXPECT_TRUE(w.Shown("/Stand/Character1"));
  EXPECT_FALSE(w.Shown("/Stand/Character2"));
  EXPECT_FALSE(w.Shown("/Menu/Screen/Lock"));
  // Looking at a locked character must leave the saved choice alone, since going home restores the
  // display from it.
  EXPECT_EQ(w.Saved("SelectedCharacter"), 2);
}

// The name label follows the paging and the return home; an index without a name shows none.
TEST(CharacterSelectionTest, TheNameLabelNamesTheDisplayedHero) {
  MenuWorld w({{"Character1", 1}, {"SelectedCharacter", 2}});
  auto* name = w.world.Add<CharacterNameLabel>(w.world.Spawn("Name", w.page));
  name->selection = w.selection;
  name->label = w.world.Add<Text>(&name->gameObject());
  // Two names for three characters: index 2 lies past the end of the list and must give an empty
  // label.
  name->names = {"Cape", "Nightwing"};
  w.menu->GotoCharacterSelection();
  w.world.Step();
  EXPECT_EQ(name->label->text, "Nightwing");
  w.selection->ShowNextCharacter();  // the locked third one
  w.world.Step();
  EXPECT_EQ(name->label->text, "");
  // No Step runs between the two calls, so the label's next frame sees only the final display,
  // character 1.
  w.menu->GotoHome();  // the next visit starts at the chosen one
  w.menu->GotoCharacterSelection();
  w.world.Step();
  EXPECT_EQ(name->label->text, "Nightwing");
  w.selection->ShowPreviousCharacter();
  w.world.Step();
  EXPECT_EQ(name->label->text, "Cape");
}

TEST(CharacterSelectionTest, StatBarsSettleJustAboveTheirStat) {
  MenuWorld w;
  w.world.Step(30);
  const float fill = w.selection->speedBar->fillAmount();
  // Speed 80 is a fill of 0.8. The bar may stop up to 0.0005 past its target, so the test accepts
  // a narrow band instead of an exact value.
  EXPECT_GE(fill, 0.8f);
  EXPECT_LE(fill, 0.8005f);
  // Character 1 is still locked here, so the bars must show the stats of characters the player
  // does not own as well.
  w.selection->ShowNextCharacter();  // speed 100: full
  w.world.Step(30);
  EXPECT_EQ(w.selection->speedBar->fillAmount(), 1.0f);
}

TEST(CharacterSelectionTest, TheCoinRewardAddsFiveHundredEachTime) {
  MenuWorld w({{"Coins", 10}});
  w.selection->coinads();
  w.selection->Rewardedvideovidnet();
  // Both calls pay the same reward: 10 + 500 + 500 = 1010. Only the sum is checked.
  EXPECT_EQ(w.Saved("Coins"), 1010);
  EXPECT_EQ(w.selection->coinText->text, "1010");
  EXPECT_TRUE(w.Shown("/Menu/Screen/Thanks"));
  w.selection->tnakyouoff();
  EXPECT_FALSE(w.Shown("/Menu/Screen/Thanks"));
}

}  // namespace
}  // namespace cape
