#!/usr/bin/env python3
"""Writes the scene data of the screens between launch and a mission (assets/scenes/Splash.json,
MainMenu.json, Intro.json, DifficultLoading.json, LevelSelection.json, LevelLoading.json).
The screens share one look: one font, one palette, buttons at least 56 units high."""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The palette.
BG = [0.07, 0.09, 0.15, 1]
PANEL = [0.12, 0.15, 0.24, 0.96]
BUTTON = [0.18, 0.22, 0.36, 1]
ACCENT = [1.0, 0.78, 0.18, 1]
WHITE = [1, 1, 1, 1]
MUTED = [0.7, 0.74, 0.82, 1]
LOCK = [0.05, 0.05, 0.08, 0.75]
MIDDLE, UPPER = 4, 1  # text alignment: middle centre, upper centre


def rect(amin=(0.5, 0.5), amax=(0.5, 0.5), size=(0, 0), pos=(0, 0)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(amin), "anchorMax": list(amax),
                                                 "sizeDelta": list(size), "anchoredPosition": list(pos)}}


def obj(name, comps=(), children=(), active=True):
    o = {"name": name, "components": list(comps)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def image(color, sprite="rounded", **extra):
    f = {"color": color, "sprite": sprite}
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(s, size=24, color=WHITE, align=MIDDLE, style=0):
    return {"type": "Text", "fields": {"text": s, "fontSize": size, "color": color, "alignment": align, "fontStyle": style}}


def call(target, comp, method, *args):
    c = {"target": target, "component": comp, "method": method}
    if args:
        c["args"] = list(args)
    return c


def button(name, label, pos, calls, size=(240, 60), amin=(0.5, 0.5), amax=(0.5, 0.5), color=BUTTON, active=True,
           label_size=24, children=()):
    ink = BG if color == ACCENT else WHITE
    return obj(name, [rect(amin, amax, size, pos), image(color),
                      {"type": "Button", "fields": {"onClick": list(calls)}}],
               [obj("Label", [rect((0, 0), (1, 1)), text(label, label_size, ink)])] + list(children), active)


def label(name, s, pos, size=(600, 50), amin=(0.5, 0.5), amax=(0.5, 0.5), font=24, color=WHITE, active=True, style=0):
    return obj(name, [rect(amin, amax, size, pos), text(s, font, color, MIDDLE, style)], active=active)


def canvas(children, extra=()):
    return obj("Canvas", [{"type": "Canvas", "fields": {"referenceResolution": [960, 540], "matchWidthOrHeight": 0.5}},
                          {"type": "RectTransform"}] + list(extra),
               [obj("Background", [rect((0, 0), (1, 1)), image(BG, "")])] + list(children))


def progress_bar(prefix):
    """A bar with its percentage and the cover shown while the scene loads."""
    return [
        obj("BarBack", [rect((0.5, 0), (0.5, 0), (600, 24), (0, 90)), image(PANEL)]),
        obj("Bar", [rect((0.5, 0), (0.5, 0), (600, 24), (0, 90)),
                    image(ACCENT, "rounded", type=3, fillMethod=0, fillAmount=0)]),
        label("Percent", "", (0, 130), amin=(0.5, 0), amax=(0.5, 0), font=22, color=ACCENT),
        label("Loading", "Loading " + prefix + "...", (0, 50), amin=(0.5, 0), amax=(0.5, 0), font=20, color=MUTED,
              active=False),
    ]


def progress_fields(path="/Canvas"):
    return {"LoadingScreen": path + "/Loading", "slider": path + "/Bar", "loadingText": path + "/Percent"}


def menu_music():
    """The generated menu piece, looping, at the player's music volume."""
    return obj("MenuMusic", [{"type": "AudioSource", "fields": {"clip": "synth:music_menu_loop", "loop": True,
                                                                "volume": 0.3, "music": True}}])


def title(s="CAPE CITY", pos=(0, -80)):
    return label("Title", s, pos, (800, 90), (0.5, 1), (0.5, 1), 64, ACCENT, style=1)


def splash():
    privacy = obj("Privacy", [rect((0.5, 0.5), (0.5, 0.5), (640, 360)), image(PANEL)], [
        label("Heading", "Before you play", (0, 130), font=30, color=ACCENT, style=1),
        label("Body", "Cape City keeps your progress on this device and shows ads.\n"
                      "Please read and accept our privacy policy and terms.", (0, 50), (580, 90), font=20,
              color=MUTED),
        button("PrivacyPolicy", "Privacy policy", (-150, -40), [call("/Splash", "Splash", "PrivacyPolicy")],
               (260, 56), label_size=20),
        button("Terms", "Terms of use", (150, -40), [call("/Splash", "Splash", "Termsandcondiction")],
               (260, 56), label_size=20),
        button("Accept", "Accept", (0, -125), [call("/Splash", "Splash", "Accept")], (300, 64), color=ACCENT),
    ])
    alert = obj("Alert", [rect((0, 0), (1, 1)), image([0, 0, 0, 0.8], "")], [
        obj("Box", [rect((0.5, 0.5), (0.5, 0.5), (520, 220)), image(PANEL)], [
            label("Message", "No internet connection.\nCheck your network and try again.", (0, 30), (480, 90),
                  font=22),
            button("Quit", "Quit", (0, -60), [call("/Connectivity", "internetChecker", "Quit")], (200, 56)),
        ]),
    ], active=False)
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("Ads", [{"type": "AdNetworkConfig"},
                    {"type": "MyAdsManager", "fields": {"adsType": 0, "adPriority": 0, "canShowVidnetBanner": True}}]),
        obj("Listener", [{"type": "AudioListener"}]),
        obj("Splash", [{"type": "Splash", "fields": dict(progress_fields(), PrivacyP="/Canvas/Privacy")}]),
        obj("Connectivity", [{"type": "internetChecker", "fields": {"AlertCanvas": "/Canvas/Alert"}}]),
        canvas([title(pos=(0, -120)), label("Tagline", "The city needs a hero", (0, -190), amin=(0.5, 1),
                                            amax=(0.5, 1), color=MUTED)] + progress_bar("the city") +
               [privacy, alert]),
    ]}


CHARACTERS = [
    ("Cape", 0, 70, 60, 55, [0.85, 0.2, 0.2, 1]),
    ("Nightwing", 1500, 90, 55, 70, [0.15, 0.3, 0.8, 1]),
    ("Volt", 3000, 80, 95, 80, [0.95, 0.8, 0.1, 1]),
]


def main_menu():
    cards = []
    for i, (name, price, speed, strength, height, color) in enumerate(CHARACTERS):
        cards.append(obj("Character%d" % i, [rect((0.5, 0.5), (0.5, 0.5), (220, 260), (-170, 20)), image(color),
                                             {"type": "CharacterDetails", "fields": {
                                                 "price": price, "speed": speed, "strength": strength,
                                                 "height": height}}],
                         [label("Name", name, (0, -100), (220, 40), font=28, style=1)], active=(i == 0)))

    def bar(name, y):
        return [label(name + "Label", name, (120, y), (140, 30), font=20, color=MUTED),
                obj(name + "Back", [rect((0.5, 0.5), (0.5, 0.5), (220, 18), (300, y)), image(PANEL)]),
                obj(name + "Bar", [rect((0.5, 0.5), (0.5, 0.5), (220, 18), (300, y)),
                                   image(ACCENT, "rounded", type=3, fillMethod=0, fillAmount=0)])]

    page = "/Canvas/CharacterPage"
    character_page = obj("CharacterPage", [rect((0, 0), (1, 1))], [
        label("Heading", "Choose your hero", (0, -50), (600, 60), (0.5, 1), (0.5, 1), 36, ACCENT, style=1),
        label("Coins", "0", (-110, -50), (200, 50), (1, 1), (1, 1), 28, ACCENT),
        obj("Stand", [rect((0.5, 0.5), (0.5, 0.5), (960, 540))], cards),
        button("Previous", "<", (-330, 20), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour",
                                                  "ShowPreviousCharacter")], (64, 64), label_size=32),
        button("Next", ">", (-10, 20), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour",
                                              "ShowNextCharacter")], (64, 64), label_size=32),
        obj("Lock", [rect((0.5, 0.5), (0.5, 0.5), (220, 260), (-170, 20)), image(LOCK)],
            [label("Padlock", "LOCKED", (0, 30), (220, 40), font=26, color=ACCENT, style=1)]),
        obj("UnlockIn", [rect((0.5, 0.5), (0.5, 0.5), (220, 76), (-170, -155)), image(PANEL)],
            [label("Text", "Unlock for", (0, 18), (220, 30), font=20, color=MUTED)]),
        label("Price", "0", (-170, -172), (220, 34), font=26, color=ACCENT),
        button("Buy", "Buy", (300, -120), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour", "BuyCharacter")],
               (220, 60), color=ACCENT),
        button("Back", "Back", (90, 50), [call("/Canvas", "MainMenuUIHandler", "GotoHome")], (160, 56),
               (0, 0), (0, 0)),
        obj("Thanks", [rect((0.5, 0.5), (0.5, 0.5), (420, 160)), image(PANEL)],
            [label("Message", "+500 coins!", (0, 30), (400, 50), font=30, color=ACCENT),
             button("Ok", "OK", (0, -40), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour", "tnakyouoff")],
                    (160, 56))], active=False),
    ] + bar("Speed", 90) + bar("Strength", 50) + bar("Height", 10), active=False)
    # The screen's logic sits beside the page on an object that stays active, so that the first
    # visit to the menu stores the ownership of the first hero.
    logic = obj("CharacterLogic", [{"type": "CharacterSelectionBehaviour", "fields": {
        "charactersParentObject": page + "/Stand", "Thankyou": page + "/Thanks",
        "previousButtonObject": page + "/Previous", "nextButtonObject": page + "/Next",
        "speedBar": page + "/SpeedBar", "StrengthBar": page + "/StrengthBar", "heightBar": page + "/HeightBar",
        "characterBuyButton": page + "/Buy", "characterPriceText": page + "/Price", "lockImage": page + "/Lock",
        "UnlockIn": page + "/UnlockIn", "coinText": page + "/Coins"}}])
    home = obj("Home", [rect((0, 0), (1, 1))], [
        title(),
        label("Coins", "0", (-110, -50), (200, 50), (1, 1), (1, 1), 28, ACCENT),
        button("Play", "Play", (0, 40), [call("/Canvas", "Diffcultmode", "modeSelection")], (300, 72),
               color=ACCENT, label_size=30),
        button("Characters", "Heroes", (0, -50), [call("/Canvas", "MainMenuUIHandler", "GotoCharacterSelection")],
               (300, 60)),
        button("Share", "Share", (-170, -140), [call("/Canvas", "SocialSharing", "ShareAapp")], (150, 56),
               label_size=20),
        button("Rate", "Rate us", (0, -140), [call("/Canvas", "SocialSharing", "RateUS")], (150, 56),
               label_size=20),
        button("Privacy", "Privacy", (170, -140), [call("/Canvas", "SocialSharing", "PrivacyPolicy")], (150, 56),
               label_size=20),
        label("ShareNotice", "", (0, 40), (700, 40), (0.5, 0), (0.5, 0), 20, ACCENT, active=False),
        # The ad clock: shown in the last seconds before the next ad break.
        obj("AdTimer", [rect((0, 1), (0, 1), (200, 50), (120, -45)), image(PANEL)],
            [label("Clock", "", (0, 0), (200, 50), font=24, color=ACCENT)], active=False),
    ])
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("GameManager", [{"type": "GameManager"}]),
        menu_music(),
        obj("AdTimer", [{"type": "TimerAds", "fields": {"Timer": "/Canvas/Home/AdTimer",
                                                         "timeText": "/Canvas/Home/AdTimer/Clock"}}]),
        canvas([home, character_page, logic], [
            {"type": "MainMenuUIHandler", "fields": {
                "mainMenuParent": "/Canvas/Home", "characterSelectionParent": page,
                "coinText": "/Canvas/Home/Coins", "coinTextplayer": page + "/Coins"}},
            {"type": "Diffcultmode"},
            {"type": "SocialSharing", "fields": {"shareNotice": "/Canvas/Home/ShareNotice"}},
        ]),
    ]}


def intro():
    gameplay = json.load(open(os.path.join(ROOT, "assets/scenes/Gameplay.json")))
    keep = [o for o in gameplay["objects"] if o["name"] in ("City", "Sun")]
    cam = obj("MainCamera", [{"type": "Camera"}])
    cam["position"] = [0, 60, -120]
    cam["euler"] = [20, 30, 0]
    return {"objects": keep + [cam, obj("Intro", [{"type": "video", "fields": {"bgimg": "/Canvas/Cover"}}]),
                               obj("Canvas", [{"type": "Canvas", "fields": {"referenceResolution": [960, 540],
                                                                            "matchWidthOrHeight": 0.5}},
                                              {"type": "RectTransform"}], [
                                   obj("Cover", [rect((0, 0), (1, 1)), image(BG, "")], [title(pos=(0, -230))]),
                                   label("Caption", "Cape City never sleeps", (0, 60), (800, 50), (0.5, 0),
                                         (0.5, 0), 30, WHITE, style=1),
                               ])]}


def loading_screen(component, what):
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("Screen", [{"type": component, "fields": progress_fields()}]),
        canvas([title(pos=(0, -120))] + progress_bar(what)),
    ]}


LEVELS = 5


def level_selection():
    buttons = []
    for i in range(LEVELS):
        x = (i - (LEVELS - 1) / 2) * 170
        buttons.append(button("Level%d" % (i + 1), "Mission %d" % (i + 1), (x, 0), [
            call("/Canvas", "Level_Selection", "PlayButtonAudio"),
            call("/Canvas", "Level_Selection", "click_level_btn", i)], (150, 150), label_size=22,
            children=[obj("Lock", [rect((0, 0), (1, 1)), image(LOCK)],
                          [label("Padlock", "LOCKED", (0, -45), (150, 30), font=18, color=ACCENT, style=1)])]))
        buttons[-1]["components"][2]["fields"]["interactable"] = False
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        menu_music(),
        canvas([
            label("Heading", "Missions", (0, -60), (600, 70), (0.5, 1), (0.5, 1), 44, ACCENT, style=1),
            obj("Buttons", [rect((0, 0), (1, 1))], buttons),
            button("Back", "Back", (90, 50), [call("/Canvas", "Level_Selection", "click_back")], (160, 56),
                   (0, 0), (0, 0)),
            obj("GameMode", [rect((0.5, 0.5), (0.5, 0.5), (460, 220)), image(PANEL)], [
                label("Message", "Mission complete!", (0, 50), (420, 50), font=30, color=ACCENT),
                button("Continue", "Continue", (0, -50), [call("/Canvas", "Level_Selection", "GameModeOff")],
                       (220, 60))], active=False),
            obj("Cover", [rect((0, 0), (1, 1)), image(BG, "")], [label("Text", "Loading...", (0, 0), font=30)],
                active=False),
        ], [{"type": "Level_Selection", "fields": {
            "Loading_pnel": "/Canvas/Cover", "button_panel": "/Canvas/Buttons", "GameMode": "/Canvas/GameMode",
            "Buttons": ["/Canvas/Buttons/Level%d" % (i + 1) for i in range(LEVELS)],
            "Lockimages": ["/Canvas/Buttons/Level%d/Lock" % (i + 1) for i in range(LEVELS)]}}]),
    ]}


def main():
    menu = main_menu()
    scenes = {
        "Splash.json": splash(), "MainMenu.json": menu, "Intro.json": intro(),
        "DifficultLoading.json": loading_screen("Diffcultloading", "the city"),
        "LevelSelection.json": level_selection(), "LevelLoading.json": loading_screen("Loading", "the mission"),
    }
    for name, data in scenes.items():
        with open(os.path.join(ROOT, "assets/scenes", name), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
