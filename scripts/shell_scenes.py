#!/usr/bin/env python3
"""Writes the scene data of the screens between launch and a mission (assets/scenes/Splash.json,
MainMenu.json, Intro.json, DifficultLoading.json, LevelSelection.json, LevelLoading.json) and the
padlock picture of locked buttons (assets/ui/lock.png).
The screens share one look: one font, one palette, buttons at least 56 units high."""
import json
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The palette.
BG = [0.07, 0.09, 0.15, 1]
PANEL = [0.12, 0.15, 0.24, 0.96]
BUTTON = [0.18, 0.22, 0.36, 1]
ACCENT = [1.0, 0.78, 0.18, 1]
WHITE = [1, 1, 1, 1]
MUTED = [0.7, 0.74, 0.82, 1]
LOCK = [0.05, 0.05, 0.08, 0.75]
WARN = [1.0, 0.45, 0.4, 1]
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


# Pages and panels fade in when they open.
FADE = {"type": "FadeIn", "fields": {"seconds": 0.2}}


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
           label_size=24, children=(), default=False):
    """default: the panel's main button, focused first so that Enter presses it."""
    ink = BG if color == ACCENT else WHITE
    fields = {"isDefault": True, "onClick": list(calls)} if default else {"onClick": list(calls)}
    return obj(name, [rect(amin, amax, size, pos), image(color), {"type": "Button", "fields": fields}],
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
    privacy = obj("Privacy", [rect((0.5, 0.5), (0.5, 0.5), (640, 360)), image(PANEL), FADE], [
        label("Heading", "Before you play", (0, 130), font=30, color=ACCENT, style=1),
        label("Body", "Cape City keeps your progress on this device and shows ads.\n"
                      "Please read and accept our privacy policy and terms.", (0, 50), (580, 90), font=20,
              color=MUTED),
        button("PrivacyPolicy", "Privacy policy", (-150, -40), [call("/Splash", "Splash", "PrivacyPolicy")],
               (260, 56), label_size=20),
        button("Terms", "Terms of use", (150, -40), [call("/Splash", "Splash", "Termsandcondiction")],
               (260, 56), label_size=20),
        button("Accept", "Accept", (0, -125), [call("/Splash", "Splash", "Accept")], (300, 64), color=ACCENT,
               default=True),
    ])
    alert = obj("Alert", [rect((0, 0), (1, 1)), image([0, 0, 0, 0.8], ""), FADE], [
        obj("Box", [rect((0.5, 0.5), (0.5, 0.5), (520, 220)), image(PANEL)], [
            label("Message", "No internet connection.\nCheck your network and try again.", (0, 30), (480, 90),
                  font=22),
            button("Quit", "Quit", (0, -60), [call("/Connectivity", "internetChecker", "Quit")], (200, 56)),
        ]),
    ], active=False)
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        # The house ads show the missions' pictures.
        obj("Ads", [{"type": "AdNetworkConfig", "fields": {"housePictures": mission_pictures()}},
                    {"type": "MyAdsManager", "fields": {"adsType": 0, "adPriority": 0, "canShowVidnetBanner": True,
                                                     "AdmobBannerPosition": 1, "VidnetBannerPosition": 4}},
                    # An app-open ad greets the player back from the background.
                    {"type": "AdRequests", "fields": {"appOpenOnReturn": True}}]),
        obj("Listener", [{"type": "AudioListener"}]),
        obj("Splash", [{"type": "Splash", "fields": dict(progress_fields(), PrivacyP="/Canvas/Privacy")}]),
        obj("Connectivity", [{"type": "internetChecker", "fields": {"AlertCanvas": "/Canvas/Alert"}}]),
        canvas([title(pos=(0, -120)), label("Tagline", "The city needs a hero", (0, -190), amin=(0.5, 1),
                                            amax=(0.5, 1), color=MUTED)] + progress_bar("the city") +
               [privacy, alert]),
    ]}


CHARACTERS = [  # name, price, speed, strength, height
    ("Cape", 0, 70, 60, 55),
    ("Nightwing", 1500, 90, 55, 70),
    ("Volt", 3000, 80, 95, 80),
]
STAND_TEXTURE = "CharacterStand"
STAND_VIEW = (280, 320)  # units of the character page; the texture is drawn at 1.2 pixels a unit


def player_figures():
    """The look (HumanoidFigure fields) of each playable character of the gameplay scene, by its
    character index, so that the stand shows the heroes as they play."""
    gameplay = json.load(open(os.path.join(ROOT, "assets/scenes/Gameplay.json")))
    looks = {}
    for o in gameplay["objects"]:
        comps = {c["type"]: c.get("fields", {}) for c in o.get("components", [])}
        if "HumanoidFigure" in comps and "PlayerHealthManager" in comps:
            looks[comps["PlayerHealthManager"].get("characterIndex", 0)] = comps["HumanoidFigure"]
    return [looks.get(i, {"style": 0}) for i in range(len(CHARACTERS))]


def character_stand():
    """The heroes on a turning stand, filmed into a texture that the character page shows. Each
    hero is a child of the turntable; the character screen shows one at a time."""
    heroes = []
    for i, ((name, price, speed, strength, height), look) in enumerate(zip(CHARACTERS, player_figures())):
        hero = obj("Character%d" % i, [
            {"type": "CharacterDetails", "fields": {"price": price, "speed": speed, "strength": strength,
                                                    "height": height}},
            {"type": "Animator", "fields": {"controller": "animators/Humanoid.json"}},
            {"type": "HumanoidFigure", "fields": look}], active=(i == 0))
        hero["position"] = [0, 0.12, 0]
        heroes.append(hero)
    turntable = obj("Turntable", [{"type": "rotate_object", "fields": {"y": 1.2}}], heroes)
    turntable["euler"] = [0, 180, 0]  # the heroes face the camera first
    disc = obj("Disc", [{"type": "MeshFilter", "fields": {"mesh": "cylinder", "size": [1.7, 0.12, 1.7]}},
                        {"type": "MeshRenderer", "fields": {"sharedMaterial": {"color": [0.18, 0.2, 0.3, 1],
                                                                               "smoothness": 0.6}}}])
    disc["position"] = [0, 0.06, 0]
    rim = obj("Rim", [{"type": "MeshFilter", "fields": {"mesh": "cylinder", "size": [1.8, 0.04, 1.8]}},
                      {"type": "MeshRenderer", "fields": {"sharedMaterial": {"color": ACCENT, "smoothness": 0.4}}}])
    rim["position"] = [0, 0.02, 0]
    camera = obj("Camera", [{"type": "Camera", "fields": {
        "fieldOfView": 34, "nearClipPlane": 0.3, "farClipPlane": 20, "clearFlags": 2, "clearColor": PANEL,
        "targetTexture": STAND_TEXTURE, "targetTextureWidth": int(STAND_VIEW[0] * 1.2),
        "targetTextureHeight": int(STAND_VIEW[1] * 1.2)}}])
    camera["position"] = [0, 1.35, -3.9]
    camera["euler"] = [7, 0, 0]
    light = obj("Light", [{"type": "Light", "fields": {"lightType": 1, "intensity": 1.2}}])
    light["euler"] = [35, 25, 0]
    return obj("CharacterStand", children=[disc, rim, turntable, camera, light])


def native_ad_panel(path="/Canvas/Home/NativeAd"):
    """A sponsored card beside the menu, filled from the native ad the ad manager holds."""
    def raw(name, size, pos):
        return obj(name, [rect((0.5, 0.5), (0.5, 0.5), size, pos), {"type": "RawImage"}])
    return obj("NativeAd", [rect((1, 0.5), (1, 0.5), (230, 250), (-135, 10)), image(PANEL),
                            {"type": "NativeAdHandler", "fields": {
                                "adNativePanel": path, "adIcon": path + "/Icon", "adChoices": path + "/Choices",
                                "adBodyImage": path + "/Picture", "adHeadline": path + "/Headline",
                                "adBodyText": path + "/Body", "adCallToAction": path + "/Action/Label",
                                "adAdvertiser": path + "/Advertiser"}}], [
        label("Sponsored", "Ad", (-95, 108), (40, 24), font=16, color=ACCENT, style=1),
        raw("Choices", (20, 20), (100, 108)),
        raw("Icon", (40, 40), (-85, 70)),
        label("Headline", "", (25, 74), (160, 44), font=15, style=1),
        label("Advertiser", "", (25, 42), (160, 20), font=13, color=MUTED),
        obj("PictureBack", [rect((0.5, 0.5), (0.5, 0.5), (206, 70), (0, -2)), image(BUTTON)]),
        raw("Picture", (206, 70), (0, -2)),
        label("Body", "", (0, -50), (210, 40), font=15, color=MUTED),
        button("Action", "", (0, -98), [], (180, 48), color=ACCENT, label_size=18),
    ])


def main_menu():

    def bar(name, y):
        return [label(name + "Label", name, (120, y), (140, 30), font=20, color=MUTED),
                obj(name + "Back", [rect((0.5, 0.5), (0.5, 0.5), (220, 18), (300, y)), image(PANEL)]),
                obj(name + "Bar", [rect((0.5, 0.5), (0.5, 0.5), (220, 18), (300, y)),
                                   image(ACCENT, "rounded", type=3, fillMethod=0, fillAmount=0)])]

    page = "/Canvas/CharacterPage"
    character_page = obj("CharacterPage", [rect((0, 0), (1, 1)), FADE, {"type": "AdRequests", "fields": {
        "onRewarded": [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour", "coinads")]}}], [
        label("Heading", "Choose your hero", (0, -50), (600, 60), (0.5, 1), (0.5, 1), 36, ACCENT, style=1),
        label("Coins", "0", (-110, -50), (200, 50), (1, 1), (1, 1), 28, ACCENT),
        obj("Stand", [rect((0.5, 0.5), (0.5, 0.5), STAND_VIEW, (-170, 35)),
                      {"type": "RawImage", "fields": {"texture": STAND_TEXTURE}}]),
        obj("HeroName", [rect((0.5, 0.5), (0.5, 0.5), (280, 40), (300, 160)), text("", 32, WHITE, MIDDLE, 1),
                         {"type": "CharacterNameLabel", "fields": {
                             "selection": "/Canvas/CharacterLogic", "label": page + "/HeroName",
                             "names": [c[0] for c in CHARACTERS]}}]),
        button("Previous", "<", (-350, 35), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour",
                                                  "ShowPreviousCharacter")], (64, 64), label_size=32),
        button("Next", ">", (10, 35), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour",
                                              "ShowNextCharacter")], (64, 64), label_size=32),
        obj("Lock", [rect((0.5, 0.5), (0.5, 0.5), STAND_VIEW, (-170, 35)), image(LOCK, "")],
            [obj("Padlock", [rect((0.5, 0.5), (0.5, 0.5), (72, 72), (0, 40)), image(ACCENT, LOCK_PICTURE)])]),
        obj("UnlockIn", [rect((0.5, 0.5), (0.5, 0.5), (220, 76), (-170, -165)), image(PANEL)],
            [label("Text", "Unlock for", (0, 18), (220, 30), font=20, color=MUTED),
             label("Price", "0", (0, -17), (220, 34), font=26, color=ACCENT)]),
        button("FreeCoins", "Watch ad: +500", (300, -200), [call(page, "AdRequests", "ShowRewarded")], (220, 56),
               label_size=20),
        button("Buy", "Buy", (300, -120), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour", "BuyCharacter")],
               (220, 60), color=ACCENT),
        button("Back", "Back", (90, 50), [call("/Canvas", "MainMenuUIHandler", "GotoHome")], (160, 56),
               (0, 0), (0, 0)),
        label("NotEnough", "", (300, -66), (340, 36), font=18, color=WARN, active=False),
        # The chosen hero's mark, on the stand below its name.
        obj("Selected", [rect((0.5, 0.5), (0.5, 0.5), (160, 40), (300, 122)), image(ACCENT)],
            [label("Label", "Selected", (0, 0), (160, 40), font=20, color=BG, style=1)], active=False),
    ] + bar("Speed", 90) + bar("Strength", 50) + bar("Height", 10) + [
        # Last, so that it covers the whole page (the stand too) and takes every click while up.
        dimmed("Thanks", (420, 160), [
            label("Message", "+500 coins!", (0, 30), (400, 50), font=30, color=ACCENT),
            button("Ok", "OK", (0, -40), [call("/Canvas/CharacterLogic", "CharacterSelectionBehaviour", "tnakyouoff")],
                   (160, 56))], box=PANEL[:3] + [1]),  # opaque: nothing of the hero shows through
    ], active=False)
    # The screen's logic sits beside the page on an object that stays active, so that the first
    # visit to the menu stores the ownership of the first hero.
    logic = obj("CharacterLogic", [{"type": "CharacterSelectionBehaviour", "fields": {
        "charactersParentObject": "/CharacterStand/Turntable", "Thankyou": page + "/Thanks",
        "previousButtonObject": page + "/Previous", "nextButtonObject": page + "/Next",
        "speedBar": page + "/SpeedBar", "StrengthBar": page + "/StrengthBar", "heightBar": page + "/HeightBar",
        "characterBuyButton": page + "/Buy", "characterPriceText": page + "/UnlockIn/Price", "lockImage": page + "/Lock",
        "UnlockIn": page + "/UnlockIn", "coinText": page + "/Coins", "notEnoughText": page + "/NotEnough",
        "selectedMark": page + "/Selected"}}])
    home = obj("Home", [rect((0, 0), (1, 1)), FADE, {"type": "AdRequests", "fields": {"bannerWhileShown": True}}], [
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
        native_ad_panel(),
        # The ad clock: shown in the last seconds before the next ad break.
        obj("AdTimer", [rect((0, 1), (0, 1), (200, 50), (120, -45)), image(PANEL)],
            [label("Clock", "", (0, 0), (200, 50), font=24, color=ACCENT)], active=False),
        # Shown on a desktop only (MainMenuUIHandler); the game manager closes the game.
        button("Quit", "Quit", (-90, 50), [call("/GameManager", "GameManager", "Quit")], (160, 56), (1, 0), (1, 0)),
    ])
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        obj("GameManager", [{"type": "GameManager"}]),
        character_stand(),
        menu_music(),
        obj("AdTimer", [{"type": "TimerAds", "fields": {"Timer": "/Canvas/Home/AdTimer",
                                                         "timeText": "/Canvas/Home/AdTimer/Clock"}}]),
        canvas([home, character_page, logic], [
            {"type": "MainMenuUIHandler", "fields": {
                "mainMenuParent": "/Canvas/Home", "characterSelectionParent": page,
                "coinText": "/Canvas/Home/Coins", "coinTextplayer": page + "/Coins", "quitButton": "/Canvas/Home/Quit"}},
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


LEVEL_COLUMNS = 4  # level buttons per row; more missions start a second row
LOCK_PICTURE = "ui/lock.png"


def padlock_png(size=64):
    """A white padlock on transparent ground: a shackle ring over a rounded body with a keyhole."""
    rows = []
    for y in range(size):
        row = bytearray([0])  # PNG filter: none
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size  # v grows downwards
            body = 0.18 <= u <= 0.82 and 0.45 <= v <= 0.92
            corner = min(abs(u - 0.18), abs(u - 0.82)) < 0.06 and min(abs(v - 0.45), abs(v - 0.92)) < 0.06
            if corner:
                cu = 0.24 if u < 0.5 else 0.76
                cv = 0.51 if v < 0.7 else 0.86
                body = (u - cu) ** 2 + (v - cv) ** 2 <= 0.06 ** 2 or (abs(u - 0.5) < 0.26 and abs(v - 0.685) < 0.175)
            r = ((u - 0.5) ** 2 + (v - 0.45) ** 2) ** 0.5
            shackle = 0.19 <= r <= 0.27 and v <= 0.45
            keyhole = ((u - 0.5) ** 2 + (v - 0.64) ** 2 <= 0.07 ** 2) or (abs(u - 0.5) < 0.03 and 0.64 <= v <= 0.8)
            on = (body and not keyhole) or shackle
            row += bytes([255, 255, 255, 255 if on else 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def mission_pictures():
    """The briefing picture of each mission, as the gameplay scene's mission list names them."""
    gameplay = json.load(open(os.path.join(ROOT, "assets/scenes/Gameplay.json")))

    def find(objects):
        for o in objects:
            for c in o.get("components", []):
                if c["type"] == "My_Level_Manager":
                    return c.get("fields", {}).get("My_obj_images", [])
            found = find(o.get("children", []))
            if found is not None:
                return found
        return None
    return find(gameplay["objects"]) or []


def level_button(i, x, y, picture):
    """Mission i: its briefing picture above its name; a padlock covers it until it is unlocked."""
    face = [obj("Label", [rect((0, 0), (1, 0), (0, 40), (0, 26)), text("Mission %d" % (i + 1), 22)])]
    if picture:
        face.insert(0, obj("Picture", [rect((0.5, 1), (0.5, 1), (136, 102), (0, -58)),
                                       image(WHITE, picture, preserveAspect=True)]))
    lock = obj("Lock", [rect((0, 0), (1, 1)), image(LOCK)], [
        obj("Padlock", [rect((0.5, 0.5), (0.5, 0.5), (64, 64), (0, 22)), image(ACCENT, LOCK_PICTURE)])])
    b = obj("Level%d" % (i + 1), [rect((0.5, 0.5), (0.5, 0.5), (160, 170), (x, y)), image(BUTTON),
                                  {"type": "Button", "fields": {"interactable": False, "onClick": [
                                      call("/Canvas", "Level_Selection", "PlayButtonAudio"),
                                      call("/Canvas", "Level_Selection", "click_level_btn", i)]}}],
            face + [lock])
    return b


def dimmed(name, size, children, box=PANEL):
    """A panel over a dimmed screen, hidden at start; it fades in when opened. The dimmed cover
    takes every click outside the panel while it is up."""
    return obj(name, [rect((0, 0), (1, 1)), image([0, 0, 0, 0.6], ""), FADE],
               [obj("Box", [rect((0.5, 0.5), (0.5, 0.5), size), image(box)], children)], active=False)


def level_selection():
    pictures = mission_pictures()
    levels = len(pictures)
    rows = (levels + LEVEL_COLUMNS - 1) // LEVEL_COLUMNS
    buttons = []
    for i in range(levels):
        row, column = divmod(i, LEVEL_COLUMNS)
        in_row = min(LEVEL_COLUMNS, levels - row * LEVEL_COLUMNS)
        x = (column - (in_row - 1) / 2) * 178
        y = ((rows - 1) / 2 - row) * 186 - 10
        buttons.append(level_button(i, x, y, pictures[i]))
    return {"objects": [
        obj("PlayerPrefsManager", [{"type": "PlayerPrefsManager"}]),
        menu_music(),
        canvas([
            label("Heading", "Missions", (0, -60), (600, 70), (0.5, 1), (0.5, 1), 44, ACCENT, style=1),
            obj("Buttons", [rect((0, 0), (1, 1)), {"type": "AdRequests", "fields": {"bannerWhileShown": True}}],
                buttons),
            button("Back", "Back", (90, 50), [call("/Canvas", "Level_Selection", "click_back")], (160, 56),
                   (0, 0), (0, 0)),
            dimmed("GameMode", (460, 220), [
                label("Message", "Mission complete!\nThe next mission is open.", (0, 40), (420, 80), font=28,
                      color=ACCENT),
                button("Continue", "Continue", (0, -60), [call("/Canvas", "Level_Selection", "GameModeOff")],
                       (220, 60))]),
            button("HowToUnlock", "How to unlock", (-130, -50), [call("/Canvas", "Level_Selection", "unlockmsgon")],
                   (200, 56), (1, 1), (1, 1), label_size=20),
            dimmed("UnlockMessage", (520, 220), [
                label("Message", "Complete a mission to unlock the next one.\nEvery mission pays coins for new heroes.",
                      (0, 40), (480, 80), font=22),
                button("Ok", "OK", (0, -55), [call("/Canvas", "Level_Selection", "unlockmsgoff")], (160, 56))]),
            obj("Cover", [rect((0, 0), (1, 1)), image(BG, "")], [label("Text", "Loading...", (0, 0), font=30)],
                active=False),
        ], [{"type": "Level_Selection", "fields": {
            "unlockpanel": "/Canvas/UnlockMessage",
            "Loading_pnel": "/Canvas/Cover", "button_panel": "/Canvas/Buttons", "GameMode": "/Canvas/GameMode",
            "Buttons": ["/Canvas/Buttons/Level%d" % (i + 1) for i in range(levels)],
            "Lockimages": ["/Canvas/Buttons/Level%d/Lock" % (i + 1) for i in range(levels)]}}]),
    ]}


def main():
    menu = main_menu()
    scenes = {
        "Splash.json": splash(), "MainMenu.json": menu, "Intro.json": intro(),
        "DifficultLoading.json": loading_screen("Diffcultloading", "the city"),
        "LevelSelection.json": level_selection(), "LevelLoading.json": loading_screen("Loading", "the mission"),
    }
    with open(os.path.join(ROOT, "assets", LOCK_PICTURE), "wb") as f:
        f.write(padlock_png())
    for name, data in scenes.items():
        with open(os.path.join(ROOT, "assets/scenes", name), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
