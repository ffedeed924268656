#!/usr/bin/env python3
"""Builds the Splash and MainMenu scenes.

The menu's buses and cities are those of the world (tools/worldgen/world.json:
names, colours, lengths, top speeds; the four numbered cities with their
station titles); everything the menu adds (prices, store ratings, daily
rewards, the experience table, texts, colours and the layout of the panels) is
written down here. The output is committed:

    assets/scenes/Splash.json
    assets/scenes/MainMenu.json
    assets/manifest.json          (the menu's scenes, sprites and sounds; other entries are kept)

    python3 tools/menugen/generate.py          # write the files
    python3 tools/menugen/generate.py --check  # exit 1 when a file is not current

Python 3 standard library only.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from genlib import ASSETS, dump, merged_manifest, obj, r3  # noqa: E402
from genlib import main as genlib_main  # noqa: E402
import screenfit  # noqa: E402

ADS_ANDROID = "citybus-android"
ADS_IOS = "citybus-ios"

# The store, in store order; index i is bus i of the GamePlay scene. Speed and
# acceleration come from the world (km/h, m/s^2); braking and handling are
# ratings out of 10.
STORE = [
    {"price": 0, "horsePower": 240, "braking": 6.0, "handling": 7.5},
    {"price": 1500, "horsePower": 280, "braking": 6.5, "handling": 7.0},
    {"price": 3000, "horsePower": 320, "braking": 7.0, "handling": 6.5},
    {"price": 5000, "horsePower": 360, "braking": 7.5, "handling": 6.5},
    {"price": 8000, "horsePower": 420, "braking": 8.5, "handling": 7.0},
]
BAR_MAX = {"speed": 120, "acceleration": 3.5, "braking": 10, "handling": 10}

# Cash of each day of the seven-day cycle.
DAILY_REWARDS = [100, 150, 200, 300, 400, 500, 1000]

# Total experience at which each player level is completed. A level finished
# gives 10 to 29 points; the level is stored under the same key as the city
# number, so the table has one level per city and the level never passes the
# last city.
XP_TABLE = [60, 180, 400, 750]

SPLASH_FADING = 3.0  # held seconds; the splash lasts this + 1

# Colours.
WHITE = [1, 1, 1, 1]
DARK_TEXT = [0.1, 0.1, 0.12, 1]
DIM = [0, 0, 0, 0.6]
WINDOW = [0.12, 0.16, 0.24, 0.95]
GREEN = [0.1, 0.48, 0.2, 1]
ORANGE = [1, 0.62, 0.12, 1]
BLUE = [0.15, 0.38, 0.75, 1]
RED = [0.75, 0.18, 0.15, 1]
LIGHT = [0.93, 0.93, 0.95, 1]
YELLOW = [1, 0.85, 0.15, 1]
CITY_COLOURS = [[0.7, 0.3, 0.1, 1], [0.2, 0.38, 0.68, 1], [0.45, 0.25, 0.6, 1], [0.15, 0.45, 0.28, 1]]


# --- small helpers (as the world generator writes them) ---------------------------------------------------

def call(target, component, method, args=None):
    return {"target": target, "component": component, "method": method, "args": args or []}


def show(target, shown=True):
    return {"target": target, "setActive": shown}


# --- UI helpers: positions are reference pixels (1280 x 720) from the bottom-left of the parent ------------

def rect(pos, size, anchor=(0, 0)):
    return {"class": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": [0.5, 0.5], "anchoredPosition": r3(pos),
                                                  "sizeDelta": r3(size)}}


def full_rect():
    return {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}


def text_comp(text, font, color=WHITE, align="MiddleCenter", rich=False):
    return {"class": "RichText" if rich else "Text", "fields": {
        "text": text, "fontSize": font, "color": r3(color), "raycastTarget": False, "alignment": align}}


def label(name, pos, text, size=(300, 40), font=24, oid=None, color=WHITE, align="MiddleCenter", rich=False,
          active=True):
    return obj(name, oid, active=active, comps=[rect(pos, size), text_comp(text, font, color, align, rich)])


def image(name, pos, size, color, oid=None, active=True, raycast=False, sprite=None, children=None):
    fields = {"color": r3(color), "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    return obj(name, oid, active=active, comps=[rect(pos, size), {"class": "Image", "fields": fields}],
               children=children)


def caption(text, font=24, color=DARK_TEXT):
    return obj("Label", comps=[full_rect(), text_comp(text, font, color)])


def button(name, pos, size, actions, text=None, color=LIGHT, text_color=DARK_TEXT, font=24, oid=None,
           sprite=None, children=None, click=True):
    fields = {"color": r3(color)}
    if sprite:
        fields["sprite"] = sprite
    kids = [caption(text, font, text_color)] if text else []
    kids += children or []
    acts = ([call("clickSound", "AudioSource", "Play")] if click else []) + actions
    return obj(name, oid, comps=[rect(pos, size), {"class": "Image", "fields": fields},
                                 {"class": "Button", "fields": {"onClick": acts}}], children=kids)


def panel(name, oid, children, color=None, active=True):
    comps = [full_rect()]
    if color:
        comps.append({"class": "Image", "fields": {"color": r3(color)}})
    return obj(name, oid, active=active, comps=comps, children=children)


def slider(name, oid, pos, size, max_value, color=YELLOW):
    """A display bar: a dark track with a fill that the value stretches."""
    return obj(name, oid, comps=[
        rect(pos, size),
        {"class": "Image", "fields": {"color": [0.05, 0.05, 0.08, 0.9], "raycastTarget": False}},
        {"class": "Slider", "fields": {"interactable": False, "minValue": 0, "maxValue": r3(max_value),
                                       "fillRect": oid + "Fill"}},
    ], children=[obj("Fill", oid + "Fill", comps=[
        full_rect(), {"class": "Image", "fields": {"color": r3(color), "raycastTarget": False}}])])


def shape(kind, size, color, center=None):
    f = {"shape": kind, "size": r3(size), "color": r3(color)}
    if center is not None:
        f["center"] = r3(center)
    return {"class": "MeshShape", "fields": f}


# --- Splash ------------------------------------------------------------------------------------------------

def splash_scene():
    canvas = obj("SplashCanvas", "canvas", comps=[
        {"class": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720]}}],
        children=[
            panel("Background", None, [], color=[0.07, 0.09, 0.15, 1]),
            label("Title", [640, 400], "CITY BUS", size=(900, 110), font=88, oid="title", color=[1, 0.85, 0.15, 0],
                  rich=True),
            label("Tagline", [640, 300], "Four cities. Sixteen routes. Your bus.", size=(900, 50), font=30,
                  oid="tagline", color=[1, 1, 1, 0], rich=True),
        ])
    screenfit.fit(canvas, default="centre")
    return {"version": 1, "objects": [
        obj("SplashCamera", "camera", tag="MainCamera", comps=[
            {"class": "Camera", "fields": {"backgroundColor": [0.07, 0.09, 0.15, 1]}}]),
        canvas,
        obj("Splash", "splash", comps=[{"class": "SplashScreen", "fields": {
            "splashText": "title", "splashText1": "tagline", "loadLevel": "MainMenu", "fadingTime": SPLASH_FADING,
            "_androidGameId": ADS_ANDROID, "_iOSGameId": ADS_IOS, "testMode": False}}]),
    ]}


# --- MainMenu: the 3D part ---------------------------------------------------------------------------------

SHOW_AT = (-4.5, 0, 3)  # where the showroom's bus and the menu's parked bus stand


def bus_model(name, oid, b, yaw, active):
    L = b["length"]
    wheels = []
    for i, (x, z) in enumerate([(-1.15, L / 2 - 2.2), (1.15, L / 2 - 2.2), (-1.15, -L / 2 + 2.4),
                                (1.15, -L / 2 + 2.4)]):
        wheels.append(obj("Wheel%d" % i, pos=[x, 0.5, z], comps=[shape("Wheel", [0.3, 1, 1], [0.1, 0.1, 0.1])]))
    return obj(name, oid, active=active, pos=list(SHOW_AT), rot=[0, yaw, 0],
               comps=[shape("Bus", [2.5, 3, L], b["color"], center=[0, 1.6, 0])], children=wheels)


def showroom(buses):
    x, _, z = SHOW_AT
    children = [
        obj("Floor", pos=[0, -0.05, 10], comps=[shape("Box", [80, 0.1, 60], [0.18, 0.19, 0.22])]),
        obj("Backdrop", pos=[0, 8, 22], comps=[shape("Box", [80, 16, 0.5], [0.22, 0.27, 0.36])]),
        obj("Turntable", pos=[x, 0, z], comps=[shape("Cylinder", [15, 0.2, 15], [0.35, 0.36, 0.4],
                                                     center=[0, 0.1, 0])]),
        obj("LampLeft", pos=[x - 9, 0, z + 6], comps=[shape("Cylinder", [0.4, 7, 0.4], [0.8, 0.8, 0.85],
                                                            center=[0, 3.5, 0])]),
        obj("LampRight", pos=[x + 9, 0, z + 6], comps=[shape("Cylinder", [0.4, 7, 0.4], [0.8, 0.8, 0.85],
                                                             center=[0, 3.5, 0])]),
    ]
    for i, b in enumerate(buses):
        children.append(bus_model("Bus%d_%s" % (i, b["name"]), "model%d" % i, b, 120, active=False))
    return obj("Showroom", "showroom", active=False, children=children)


def scenery(buses):
    x, _, z = SHOW_AT
    children = [
        obj("Ground", pos=[0, -0.05, 20], comps=[shape("Plane", [160, 0.01, 100], [0.42, 0.55, 0.3])]),
        obj("Road", pos=[0, 0, z], rot=[0, 90, 0], comps=[shape("Road", [10, 0.02, 160], [0.22, 0.22, 0.24])]),
        obj("Pavement", pos=[0, 0, z + 7], comps=[shape("Box", [160, 0.15, 4], [0.65, 0.65, 0.62])]),
        obj("Shelter", pos=[x + 1, 0, z + 7.5], comps=[shape("Box", [6, 2.6, 1.6], [0.6, 0.7, 0.8],
                                                             center=[0, 1.3, 0])]),
        obj("StopSign", pos=[x + 5, 0, z + 6], comps=[shape("Cylinder", [0.3, 3, 0.3], [0.1, 0.4, 0.9],
                                                            center=[0, 1.5, 0])]),
        bus_model("ParkedBus", None, buses[0], 90, active=True),
    ]
    for i, (bx, h, w) in enumerate([(-22, 14, 12), (-8, 20, 14), (6, 12, 12), (20, 24, 14), (34, 16, 12)]):
        children.append(obj("Building%d" % i, pos=[bx, 0, z + 18], comps=[
            shape("Building", [w, h, 10], [0.55 + 0.08 * (i % 3), 0.5 + 0.05 * (i % 2), 0.45], center=[0, h / 2, 0])]))
    for i, tx in enumerate([-15, -1, 13, 27]):
        children.append(obj("Tree%d" % i, pos=[tx, 0, z + 10], comps=[shape("Tree", [3, 6, 3], [0.2, 0.5, 0.2])]))
    return obj("MenuScenery", "scenery", children=children)


# --- MainMenu: the canvas ----------------------------------------------------------------------------------

def top_bar():
    return panel("TopBar", "topBar", [
        image("Strip", [640, 685], [1280, 70], [0.06, 0.08, 0.13, 0.85]),
        image("PlayerIcon", [40, 685], [34, 34], [0.55, 0.75, 1, 1]),
        label("PlayerName", [170, 685], "", size=(200, 40), font=24, oid="playerName", align="MiddleLeft",
              rich=True),
        label("LevelCaption", [308, 685], "LEVEL", size=(60, 24), font=14),
        image("LevelBadge", [372, 685], [56, 56], ORANGE, children=[
            obj("LevelNumber", "levelNumber", comps=[full_rect(), text_comp("1", 30, DARK_TEXT)])]),
        slider("XpBar", "xpSlider", [580, 675], [320, 18], XP_TABLE[0], color=[0.35, 0.85, 1, 1]),
        label("XpText", [580, 700], "0 / %d" % XP_TABLE[0], size=(320, 24), font=18, oid="xpText"),
        image("CashIcon", [1010, 685], [40, 40], YELLOW, children=[caption("$", 28)]),
        label("Cash", [1120, 685], "0", size=(160, 44), font=30, oid="menuCash", align="MiddleLeft"),
    ])


def menu_panel():
    return panel("MenuPanel", "menuPanel", [
        # The title reads over the sky and the street on a plate of its own.
        image("TitlePlate", [330, 548], [620, 170], [0.06, 0.08, 0.13, 0.8]),
        label("Title", [330, 575], "CITY BUS", size=(600, 100), font=80, color=YELLOW),
        label("Subtitle", [330, 505], "Drive the city buses of four cities", size=(600, 40), font=26),
        button("PlayButton", [1040, 430], [320, 110], [call("menu", "MenuManager", "OnclickPlay")], "PLAY",
               color=GREEN, text_color=WHITE, font=48),
        button("DailyRewardButton", [1040, 300], [320, 70], [show("dailyPanel")], "DAILY REWARD", color=ORANGE,
               font=26),
        button("SettingsButton", [1040, 210], [320, 64], [call("menu", "MenuManager", "OnClickSetting")],
               "SETTINGS", font=26),
        button("QuitButton", [1040, 125], [320, 64], [call("menu", "MenuManager", "ShowQuit")], "QUIT",
               font=24),
    ])


def setting_panel():
    return panel("SettingPanel", "settingPanel", [
        image("Window", [640, 370], [600, 380], WINDOW),
        label("Title", [640, 510], "SETTINGS", size=(400, 50), font=36),
        button("MusicButton", [520, 390], [200, 110], [call("menu", "MenuManager", "OnClickMusic")], "MUSIC",
               color=WHITE, sprite="MusicOn", oid="musicButton", font=28, text_color=WHITE),
        button("SoundButton", [760, 390], [200, 110], [call("menu", "MenuManager", "OnClickSound")], "SOUND",
               color=WHITE, sprite="SoundOn", oid="soundButton", font=28, text_color=WHITE),
        label("Hint", [640, 310], "Green: on  -  Grey: off", size=(400, 30), font=18, color=[0.8, 0.8, 0.85, 1]),
        button("BackButton", [640, 235], [200, 64], [call("menu", "MenuManager", "ShowMenu")], "BACK"),
    ], color=DIM)


def level_selection_panel(cities):
    children = [label("Title", [640, 590], "CHOOSE YOUR CITY", size=(700, 60), font=40)]
    for i, c in enumerate(cities):
        x = 205 + i * 290
        n = i + 1
        children.append(button("City%d" % n, [x, 380], [260, 240],
                               [call("menu", "LevelSelection", "onClickLevel", [n])],
                               color=CITY_COLOURS[i % len(CITY_COLOURS)], children=[
            label("Name", [130, 175], c["name"], size=(240, 50), font=36),
            label("Station", [130, 115], c["title"], size=(250, 60), font=16),
            image("Selected", [130, 28], [260, 56], YELLOW, oid="city%dSelected" % n, active=False,
                  children=[caption("SELECTED", 24)]),
        ]))
    children += [
        button("BackButton", [130, 100], [200, 64], [call("menu", "LevelSelection", "onClickBack")], "BACK"),
        button("NextButton", [1130, 100], [240, 72], [call("menu", "LevelSelection", "OnClickNext")], "DRIVE",
               color=GREEN, text_color=WHITE, font=32),
    ]
    return panel("LevelSelectionPanel", "levelPanel", children, color=[0.1, 0.14, 0.22, 1])


def store_panel(buses):
    card_x = 1030
    rows = [("SPEED", "speedBar", "speedText", BAR_MAX["speed"]),
            ("ACCELERATION", "accelerationBar", "accelerationText", BAR_MAX["acceleration"]),
            ("BRAKING", "brakingBar", "brakingText", BAR_MAX["braking"]),
            ("HANDLING", "handlingBar", "handlingText", BAR_MAX["handling"])]
    children = [
        image("Card", [card_x, 375], [440, 530], WINDOW),
        label("Title", [card_x, 610], "BUS STORE", size=(400, 44), font=32),
        label("PriceCaption", [card_x - 120, 565], "PRICE", size=(160, 36), font=22, align="MiddleLeft"),
        label("Price", [card_x + 60, 565], "", size=(200, 44), font=32, oid="price", color=YELLOW,
              align="MiddleLeft"),
    ]
    for k, (cap, bar, number, top) in enumerate(rows):
        y = 515 - k * 48
        children += [
            label(cap.title().replace(" ", "") + "Caption", [card_x - 130, y], cap, size=(150, 30), font=17,
                  align="MiddleLeft"),
            slider(cap.title() + "Bar", bar, [card_x + 45, y], [170, 16], top),
            label(cap.title() + "Text", [card_x + 175, y], "", size=(70, 30), font=20, oid=number, rich=True),
        ]
    children += [
        label("HorsePowerCaption", [card_x - 130, 320], "HORSE POWER", size=(150, 30), font=17, align="MiddleLeft"),
        label("HorsePower", [card_x + 60, 320], "", size=(200, 30), font=22, oid="horsePower", rich=True,
              align="MiddleLeft"),
        label("CashCaption", [card_x - 130, 278], "YOUR CASH", size=(150, 30), font=17, align="MiddleLeft"),
        label("StoreCash", [card_x + 60, 278], "0", size=(200, 30), font=22, oid="storeCash", align="MiddleLeft"),
        button("BuyButton", [card_x, 210], [320, 72], [call("menu", "StoreManager", "Buy")], "SELECT",
               color=WHITE, sprite="StoreSelect", oid="buyButton", text_color=WHITE, font=32),
        button("WatchVideoButton", [card_x, 142], [320, 64],
               [call("menu", "StoreManager", "AddCashWatchVideo"), call("menu", "AdsManager", "ShowRewardedAd", [100])],
               "WATCH A VIDEO: +100", color=BLUE, text_color=WHITE, font=20),
        button("PreviousButton", [70, 340], [80, 120], [call("menu", "StoreManager", "Previous")], "<", font=48),
        button("NextButton", [745, 340], [80, 120], [call("menu", "StoreManager", "Next")], ">", font=48),
        button("BackButton", [130, 100], [200, 64], [call("menu", "StoreManager", "BackToMenu")], "BACK"),
        # Shown while the bus is not owned: a padlock over the showroom and the main button's "BUY".
        obj("Padlock", "padlock", comps=[full_rect(), {"class": "Image", "fields": {"color": [0, 0, 0, 0],
                                                                                    "raycastTarget": False}}],
            children=[
                image("Shackle", [408, 585], [30, 30], [0.85, 0.85, 0.9, 1]),
                image("Body", [408, 560], [44, 34], [0.85, 0.85, 0.9, 1]),
                label("LockedText", [500, 562], "LOCKED", size=(140, 40), font=28, color=[0.95, 0.95, 1, 1]),
                image("BuyCaption", [card_x, 210], [320, 72], ORANGE, children=[caption("BUY", 32, DARK_TEXT)]),
            ]),
        obj("MessageBox", "messageBox", active=False, comps=[rect([410, 200], [560, 90]), {
            "class": "Image", "fields": {"color": [0.05, 0.05, 0.08, 0.9], "raycastTarget": False}}],
            children=[obj("Message", comps=[full_rect(), text_comp("", 30, YELLOW)])]),
    ]
    return panel("StorePanel", "storePanel", children)


def loading_panel():
    return panel("LoadingPanel", "loadingPanel", [
        label("LoadingText", [640, 390], "LOADING...", size=(600, 70), font=48),
        label("Hint", [640, 310], "Stop inside the marked zone and the passengers board.", size=(900, 40), font=22,
              color=[0.8, 0.8, 0.85, 1]),
    ], color=[0.08, 0.1, 0.16, 1])


def daily_reward_panel():
    days = []
    popup_labels = []
    for i, cash in enumerate(DAILY_REWARDS):
        d = i + 1
        x = 640 + (i - 3) * 135
        did = "day%d" % d
        glow, claimed, locked = did + "Glow", did + "Claimed", did + "Locked"
        looks = lambda g, c, l: [show(glow, g), show(claimed, c), show(locked, l)]
        days.append(obj("Day%d" % d, did, comps=[
            rect([x, 410], [120, 160]),
            {"class": "Image", "fields": {"color": r3([0.25, 0.3, 0.42, 1])}},
            {"class": "Button", "fields": {"onClick": [call("clickSound", "AudioSource", "Play")]}},
            {"class": "DailyRewardBtn", "fields": {
                "day": d,
                "OnClaimState": looks(True, False, False),
                "OnClaimedState": looks(False, True, False),
                "OnClaimUnAvailableState": looks(False, False, True),
                "onClick": [call("dailyPanel", "DailyRewardManager", "SetRewardCash", [cash])]
                           + [show("reward%dText" % k, k == d) for k in range(1, 8)] + [show("collectPopup")],
                "onRewardCollect": [show("collectPopup", False)],
                "on2XRewardCollect": [show("collectPopup", False)]}},
        ], children=[
            # Locked days are dimmed behind their texts; the day to take has a bright strip of its own.
            image("Locked", [60, 80], [120, 160], [0, 0, 0, 0.45], oid=locked),
            # A claimed day is tinted behind its texts, so that its amount stays readable; the word sits on
            # a strip below it.
            image("Claimed", [60, 80], [120, 160], [0.1, 0.5, 0.2, 0.45], oid=claimed, active=False,
                  children=[image("Strip", [60, 22], [120, 36], [0.1, 0.5, 0.2, 0.95],
                                  children=[caption("CLAIMED", 20, WHITE)])]),
            image("Glow", [60, 18], [120, 36], [1, 0.85, 0.15, 1], oid=glow, active=False,
                  children=[label("Take", [60, 18], "TAP!", size=(120, 30), font=20, color=DARK_TEXT)]),
            label("DayText", [60, 130], "DAY %d" % d, size=(120, 30), font=22),
            label("Amount", [60, 75], "+%d" % cash, size=(120, 40), font=28, color=YELLOW),
        ]))
        popup_labels.append(label("Reward%dText" % d, [640, 400], "Day %d: %d cash!" % (d, cash), size=(600, 50),
                                  font=36, oid="reward%dText" % d, color=YELLOW, active=False))
    popup = panel("CollectPopup", "collectPopup", [
        # Its window ends above the daily panel's CLOSE, which it dims but does not cut across.
        image("Window", [640, 370], [640, 280], [0.1, 0.13, 0.2, 1]),
        label("Title", [640, 460], "TODAY'S REWARD", size=(500, 44), font=30),
    ] + popup_labels + [
        button("CollectButton", [520, 290], [200, 64],
               [call("dailyPanel", "DailyRewardManager", "CollectReward")], "COLLECT", color=GREEN,
               text_color=WHITE),
        button("DoubleButton", [760, 290], [200, 64],
               [call("dailyPanel", "DailyRewardManager", "Collect2XReward")], "VIDEO: x2", color=BLUE,
               text_color=WHITE),
    ], color=[0, 0, 0, 0.5], active=False)
    return obj("DailyRewardPanel", "dailyPanel", active=False, comps=[
        full_rect(), {"class": "Image", "fields": {"color": DIM}},
        {"class": "DailyRewardManager", "fields": {"timeCounterText": "rewardTimer", "adsManager": "menu"}},
    ], children=[
        image("Window", [640, 370], [1020, 480], WINDOW),
        label("Title", [640, 570], "DAILY REWARD", size=(600, 50), font=38),
        label("Subtitle", [640, 525], "Come back every day: the seventh day pays the most.", size=(900, 30),
              font=20, color=[0.8, 0.8, 0.85, 1]),
    ] + days + [
        # The caption ends 12 units before its value begins.
        label("TimerCaption", [550, 265], "NEXT REWARD:", size=(220, 36), font=22, align="MiddleRight"),
        label("Timer", [782, 265], "AVAILABLE", size=(220, 36), font=24, oid="rewardTimer", color=YELLOW,
              align="MiddleLeft"),
        button("CloseButton", [640, 185], [200, 64], [show("dailyPanel", False)], "CLOSE"),
        popup,
    ])


def quit_panel():
    return panel("QuitPanel", "quitPanel", [
        image("Window", [640, 370], [540, 280], WINDOW),
        label("Question", [640, 440], "Leave the game?", size=(480, 50), font=34),
        button("YesButton", [530, 320], [180, 64], [call("menu", "MenuManager", "OnClickYES")], "YES", color=RED,
               text_color=WHITE),
        button("NoButton", [750, 320], [180, 64], [call("menu", "MenuManager", "OnClickNO")], "NO", color=GREEN,
               text_color=WHITE),
    ], color=DIM)


def user_name_panel():
    return panel("UserNamePanel", "namePanel", [
        image("Window", [640, 375], [660, 380], WINDOW),
        label("Title", [640, 520], "WELCOME, DRIVER!", size=(600, 50), font=38, color=YELLOW),
        label("Prompt", [640, 470], "What should the passengers call you?", size=(600, 36), font=24),
        obj("NameField", "nameField", comps=[
            rect([640, 395], [440, 64]),
            {"class": "Image", "fields": {"color": WHITE}},
            {"class": "InputField", "fields": {"textComponent": "nameText", "placeholder": "namePlaceholder"}},
        ], children=[
            label("Placeholder", [220, 30], "Your name", size=(410, 50), font=26, oid="namePlaceholder",
                  color=[0.4, 0.4, 0.45, 1], align="MiddleLeft"),
            label("Text", [220, 30], "", size=(410, 50), font=26, oid="nameText", color=DARK_TEXT,
                  align="MiddleLeft"),
        ]),
        button("OkButton", [640, 300], [200, 64], [call("menu", "UserName", "setUserName")], "OK", color=GREEN,
               text_color=WHITE),
        obj("LimitExceedPanel", "limitNotice", active=False, comps=[
            rect([640, 232], [560, 40]), {"class": "Image", "fields": {"color": r3(RED), "raycastTarget": False}}],
            children=[caption("That name is too long: 14 letters at most.", 20, WHITE)]),
    ], color=[0, 0, 0, 0.75], active=False)


def main_menu_scene(world):
    buses = world["buses"]
    assert len(buses) == len(STORE), "one store record per bus of the world"
    cities = sorted([c for c in world["cities"] if "number" in c], key=lambda c: c["number"])
    assert len(cities) == 4, "the city picker has four cities"

    store_elements = []
    for i, (b, s) in enumerate(zip(buses, STORE)):
        store_elements.append({"_Name": b["name"], "_Price": s["price"], "_horsePower": s["horsePower"],
                               "_Element": "model%d" % i, "speed": b["maxSpeed"],
                               "acceleration": b["maxAcceleration"], "breaking": s["braking"],
                               "handling": s["handling"]})

    menu = obj("Menu", "menu", comps=[
        {"class": "MenuManager", "fields": {
            "MenuPanel": "menuPanel", "LevelSelectionPanel": "levelPanel", "QuitPanel": "quitPanel",
            "LoadingPanel": "loadingPanel", "StorePanel": "storePanel", "SettingPanel": "settingPanel",
            "TopBar": "topBar", "TotalCash": "menuCash", "Musicbtn": "musicButton", "Soundbtn": "soundButton",
            "MusicSoundOnOff": ["MusicOn", "MusicOff", "SoundOn", "SoundOff"], "StoreElements": "showroom",
            "MenuElements": "scenery", "backgroundMusic": "menuMusic"}},
        {"class": "StoreManager", "fields": {
            "Speed": "speedBar", "Acceleration": "accelerationBar", "Breaking": "brakingBar",
            "Handling": "handlingBar", "speedText": "speedText", "AccelerationText": "accelerationText",
            "BreakingText": "brakingText", "HandlingText": "handlingText", "HorsePower": "horsePower",
            "TotalCash": "storeCash", "_PriceText": "price", "btnBuy": "buyButton", "LockImage": "padlock",
            "BuyImage": "StoreBuy", "NextImage": "StoreSelect", "_DialoguePanel": "messageBox",
            "StoreElements": store_elements}},
        # The experience level starts before the city picker: on the first opening it stores city 1,
        # which the picker then shows as chosen.
        {"class": "XpManager", "fields": {"XPGroupList": [{
            "GraphName": "XP", "levelMax": len(XP_TABLE), "xpMin": XP_TABLE[0], "xpMax": XP_TABLE[-1],
            "UseCurve": False, "XPValueList": XP_TABLE}]}},
        {"class": "XPManagerCharacter", "fields": {"myslider": "xpSlider", "levelText": "levelNumber",
                                                   "ExperienceText": "xpText", "XPComponent": "menu"}},
        {"class": "LevelSelection", "fields": {"citySelector": ["city%dSelected" % (i + 1)
                                                                for i in range(len(cities))]}},
        {"class": "UserName", "fields": {"UserInfoPanel": "namePanel", "LimitExceedPanel": "limitNotice",
                                         "UserNameText": "playerName", "user_InputField": "nameField"}},
        {"class": "AudioController", "fields": {"BackGroundMusic": "menuMusic"}},
        {"class": "TargetFrameRate"},
        {"class": "AdsManager", "fields": {"_androidGameId": ADS_ANDROID, "_iOSGameId": ADS_IOS}},
        {"class": "MenuAdManager"},
    ], children=[
        obj("MenuMusic", "menuMusic", comps=[{"class": "AudioSource", "fields": {
            "clip": "MenuMusic", "loop": True, "volume": 0.6, "playOnAwake": False}}]),
        obj("ClickSound", "clickSound", comps=[{"class": "AudioSource", "fields": {
            "clip": "ButtonClick", "playOnAwake": False}}]),
    ])

    # Later children are drawn over earlier ones: the top bar over the screens and the loading panel, the
    # daily reward, the quit question and the name entry over everything.
    canvas = obj("MenuCanvas", "canvas", comps=[
        {"class": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720]}}],
        children=[
            menu_panel(),
            store_panel(buses),
            level_selection_panel(cities),
            setting_panel(),
            loading_panel(),
            top_bar(),
            daily_reward_panel(),
            quit_panel(),
            user_name_panel(),
        ])
    # Dialogs stay together in the middle; the store's card and the menu's buttons at the right edge.
    modes = {name: "centre" for name in ("LevelSelectionPanel", "SettingPanel", "LoadingPanel", "DailyRewardPanel",
                                         "QuitPanel", "UserNamePanel")}
    modes.update({"StorePanel": "right", "StorePanel/PreviousButton": "edges", "StorePanel/NextButton": "edges",
                  "StorePanel/BackButton": "edges", "StorePanel/MessageBox": "edges", "Padlock": "edges",
                  "Padlock/BuyCaption": "right"})
    modes.update({"MenuPanel/" + b: "right" for b in ("PlayButton", "DailyRewardButton", "SettingsButton",
                                                      "QuitButton")})
    screenfit.fit(canvas, modes)
    # Hidden until the menu manager shows them on start.
    for p in canvas["children"]:
        if p["name"] in ("StorePanel", "LevelSelectionPanel", "SettingPanel", "LoadingPanel", "QuitPanel"):
            p["active"] = False

    camera = obj("MenuCamera", "camera", tag="MainCamera", pos=[-1, 3, -11], rot=[6, 0, 0], comps=[
        {"class": "Camera", "fields": {"fieldOfView": 50, "farClipPlane": 400,
                                       "backgroundColor": [0.55, 0.74, 0.95, 1]}}])
    return {"version": 1, "objects": [camera, menu, scenery(buses), showroom(buses), canvas]}


# --- manifest ----------------------------------------------------------------------------------------------

def manifest_entries():
    return {
        "scenes": {"Splash": "Splash.json", "MainMenu": "MainMenu.json"},
        "assets": {
            "texture": {"MenuOn": {"width": 4, "height": 4, "color": r3(GREEN)},
                        "MenuOff": {"width": 4, "height": 4, "color": [0.4, 0.4, 0.45, 1]},
                        "MenuBuy": {"width": 4, "height": 4, "color": r3(ORANGE)}},
            "sprite": {"MusicOn": {"texture": "MenuOn"}, "MusicOff": {"texture": "MenuOff"},
                       "SoundOn": {"texture": "MenuOn"}, "SoundOff": {"texture": "MenuOff"},
                       "StoreBuy": {"texture": "MenuBuy"}, "StoreSelect": {"texture": "MenuOn"}},
            "audio": {"MenuMusic": {"length": 16}, "ButtonClick": {"length": 0.08}},
        },
    }


def outputs(world):
    return {
        os.path.join(ASSETS, "manifest.json"): dump(merged_manifest(manifest_entries())),
        os.path.join(ASSETS, "scenes", "Splash.json"): dump(splash_scene()),
        os.path.join(ASSETS, "scenes", "MainMenu.json"): dump(main_menu_scene(world)),
    }


def main(argv):
    return genlib_main(argv, __doc__.splitlines()[0], outputs, "python3 tools/menugen/generate.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
