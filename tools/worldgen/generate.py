#!/usr/bin/env python3
"""Builds the GamePlay scene and its prefabs from tools/worldgen/world.json.

The world description names the cities, the roads between them, the routes,
the gates and the buses; everything that repeats (stops, spawn points, route
markers, waypoints, buildings, pavements, traffic, the canvas rows) is laid out
here. The output is committed with the description:

    assets/scenes/GamePlay.json
    assets/prefabs/{Bus,Passenger,DepartureStop,DestinationStop,TrafficCar}.json

    python3 tools/worldgen/generate.py          # write the files
    python3 tools/worldgen/generate.py --check  # exit 1 when a file is not current

Python 3 standard library only.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genlib import ASSETS, dump, merged_manifest, obj, r3  # noqa: E402
from genlib import main as genlib_main  # noqa: E402
import screenfit  # noqa: E402

import comfort_ui  # noqa: E402
import driverhud  # noqa: E402
from touch_controls import driving_controls, sensitivity_row  # noqa: E402
import cab  # noqa: E402
import onfoot  # noqa: E402
import statement  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import city  # noqa: E402
from city import local_to_world, yaw_of  # noqa: E402
import gates  # noqa: E402

# Where a departure stop sits on its spur street, from the city centre.
SPUR_STOP = 45.0
ZONE_SIZE = [16.0, 6.0, 26.0]
# How far behind its departure stop a bus starts: clear of the zone with the longest bus.
BUS_SPAWN_BEHIND = 24.0

# The cabin's indicator lights, and the sounds of its equipment (clip name -> seconds).
LAMP_OFF = (0.3, 0.3, 0.3, 1)
LAMP_GREEN = (0.2, 0.9, 0.3, 1)
LAMP_AMBER = (1, 0.7, 0.1, 1)
RED = (1, 0, 0, 1)
CABIN_CLIPS = {
    "BusDoor": 1.8, "BusHorn": 1.0, "WiperSweep": 1.0, "SeatBeltAlarm": 1.5, "SeatBeltBuckle": 0.4,
    "SeatBeltUnbuckle": 0.5, "ReverseBeep": 1.0, "HandbrakeOn": 0.7, "HandbrakeOff": 0.5,
    "AnnouncementChime": 2.5, "AnnouncementNextStop": 3.0, "AnnouncementWelcome": 4.0,
    "AnnouncementHoldOn": 3.5, "AnnouncementFinalStop": 4.0,
}
# The announcement controls: caption -> clip.
ANNOUNCEMENTS = [("Next stop", "AnnouncementNextStop"), ("Welcome aboard", "AnnouncementWelcome"),
                 ("Hold on tight", "AnnouncementHoldOn"), ("Final stop", "AnnouncementFinalStop")]
# How far the announcement panel slides out from the left edge of the screen.
ANNOUNCEMENT_PANEL = (250, 300)


# --- small geometry (more in city.py) ----------------------------------------------------------------------

def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def seg_dist(p, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    L2 = dx * dx + dz * dz
    t = 0.0 if L2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / L2))
    return math.hypot(p[0] - (ax + t * dx), p[1] - (az + t * dz))


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


# --- scene building helpers --------------------------------------------------------------------------------

class World:
    def __init__(self, desc):
        self.desc = desc
        self.mesh = bool(desc.get("meshShapes", False))

    def visual(self, size, center, color, kind="Box", solid=False):
        """The components that show a thing of `size`.

        Until the shape component is registered with the game's types, a thing
        is shown by a box collider of its size: solid for what the bus must not
        pass through, disabled for what lies flat on the ground. With
        "meshShapes": true in world.json the MeshShape is added as well.
        """
        comps = []
        box = {"class": "BoxCollider", "fields": {"size": r3(size), "center": r3(center)}}
        if not solid:
            box["enabled"] = False
        comps.append(box)
        # MESH SHAPE: the place where the look of every visible thing is added.
        if self.mesh:
            comps.append({"class": "MeshShape", "fields": {"shape": kind, "size": r3(size), "center": r3(center),
                                                           "color": r3(color)}})
        return comps


def rect(anchor_pos, size, pivot=(0.5, 0.5), anchor=(0, 0)):
    return {"class": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": list(pivot), "anchoredPosition": r3(anchor_pos),
                                                  "sizeDelta": r3(size)}}


def full_rect():
    return {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}


def label(name, oid, pos, text, size=(300, 40), font=24, color=(1, 1, 1, 1)):
    return obj(name, oid, comps=[rect(pos, size),
                                 {"class": "Text", "fields": {"text": text, "fontSize": font, "raycastTarget": False,
                                                              "alignment": "MiddleCenter", "color": list(color)}}])


def button(name, pos, actions, size=(180, 64), oid=None, color=(0.95, 0.95, 0.95, 1), caption=None):
    children = []
    if caption:
        children.append(obj(name + "Label", comps=[full_rect(), {"class": "Text", "fields": {
            "text": caption, "fontSize": 22, "raycastTarget": False, "alignment": "MiddleCenter",
            "color": [0.1, 0.1, 0.1, 1]}}]))
    return obj(name, oid, comps=[rect(pos, size), {"class": "Image", "fields": {"color": r3(color)}},
                                 {"class": "Button", "fields": {"onClick": actions}}], children=children)


def call(target, component, method, args=None):
    return {"target": target, "component": component, "method": method, "args": args or []}


def show(target, active=True):
    return {"target": target, "setActive": active}


def sound(clip=None, loop=False):
    """An audio source that waits to be played: the cabin's sounds never start on their own."""
    fields = {"loop": loop, "playOnAwake": False}
    if clip:
        fields = {"clip": clip, **fields}
    return {"class": "AudioSource", "fields": fields}


def lamp(name, oid, pos, color=None, size=(18, 18)):
    """A small indicator light inside a control, at `pos` from the control's middle."""
    return obj(name, oid, comps=[rect(pos, size, anchor=(0.5, 0.5)), {
        "class": "Image", "fields": {"color": r3(color or LAMP_OFF), "raycastTarget": False}}])


def caption(text, font=22, color=(0.1, 0.1, 0.1, 1)):
    return obj("Label", comps=[full_rect(), {"class": "Text", "fields": {
        "text": text, "fontSize": font, "raycastTarget": False, "alignment": "MiddleCenter", "color": list(color)}}])


# --- prefabs -----------------------------------------------------------------------------------------------

def passenger_prefab(w):
    return {"version": 1, "root": obj("Passenger", "root", comps=[
        {"class": "Animator", "fields": {"controller": "Passenger"}},
        {"class": "Rigidbody", "fields": {"mass": 70, "freezeRotation": True}},
        {"class": "BoxCollider", "fields": {"size": [0.5, 1.8, 0.5], "center": [0, 0.9, 0]}},
        {"class": "PassengerController", "fields": {"anim": "root"}},
    ] + ([{"class": "MeshShape", "fields": {"shape": "Person", "size": [0.5, 1.8, 0.4], "center": [0, 0.9, 0],
                                            "color": [0.2, 0.3, 0.6]}}] if w.mesh else []))}


def departure_stop_prefab(w):
    # Child 0: Side (where the copies are made); child 1: the marker that the bus hides when boarding begins.
    return {"version": 1, "root": obj("DepartureStop", "root", tag="Start", active=False, comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": ZONE_SIZE, "center": [0, 3, 0]}},
        {"class": "BusStop"},
    ], children=[
        obj("Side", "side", pos=[9, 0, -4]),
        obj("Marker", "marker", comps=w.visual([3, 0.1, 12], [0, 0.05, 0], [1, 0.85, 0.1], "Plane")),
        shelter(w),
        obj("Sign", "sign", pos=[9, 0, 6], comps=w.visual([0.3, 3, 0.3], [0, 1.5, 0], [0.1, 0.4, 0.9], "Cylinder")),
    ])}


def shelter(w, at=0.0):
    """An open shelter on the pavement beside the kerb: a roof on posts and a low glass back, so the view
    past it stays clear."""
    glass = [0.62, 0.78, 0.88]
    frame = [0.25, 0.28, 0.32]
    parts = [obj("Roof", pos=[0, 2.5, 0], comps=w.visual([1.7, 0.1, 5], [0, 0, 0], frame)),
             obj("Back", pos=[0.8, 0, 0], comps=w.visual([0.06, 1.1, 4.6], [0, 1.25, 0], glass)),
             obj("Bench", pos=[0.45, 0, 0], comps=w.visual([0.45, 0.08, 3], [0, 0.5, 0], [0.55, 0.4, 0.25]))]
    for k, z in enumerate((-2.35, 2.35)):
        parts.append(obj("Post%d" % k, pos=[0.8, 0, z], comps=w.visual([0.1, 2.5, 0.1], [0, 1.25, 0], frame,
                                                                       "Cylinder")))
    return obj("Shelter", "shelter", pos=[8.9, city.KERB, at], children=parts)


def destination_stop_prefab(w):
    # Children 0 to 2: the drop points; child 0 is hidden by the bus when alighting begins.
    return {"version": 1, "root": obj("DestinationStop", "root", tag="Finish", active=False, comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": ZONE_SIZE, "center": [0, 3, 0]}},
        {"class": "BusStop"},
    ], children=[
        obj("Drop0", "drop0", pos=[14, 0, -5]),
        obj("Drop1", "drop1", pos=[15, 0, 0]),
        obj("Drop2", "drop2", pos=[14, 0, 5]),
        obj("Sign", "sign", pos=[9, 0, 8], comps=w.visual([0.3, 3, 0.3], [0, 1.5, 0], [0.9, 0.2, 0.2], "Cylinder")),
        shelter(w, at=-9.5),
    ])}


def traffic_prefab(w):
    wheels = []
    for i, (x, z) in enumerate([(-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3), (0.9, -1.3)]):
        wheels.append(obj("Wheel%d" % i, "wheel%d" % i, pos=[x, 0.35, z], comps=[
            {"class": "WheelRotation", "fields": {"speed": 360}}] + (
            [{"class": "MeshShape", "fields": {"shape": "Wheel", "size": [0.25, 0.7, 0.7], "color": [0.1, 0.1, 0.1]}}]
            if w.mesh else [])))
    comps = [
        {"class": "Rigidbody", "fields": {"mass": 1200, "useGravity": False, "freezeRotation": True}},
        {"class": "BoxCollider", "fields": {"size": [1.9, 1.5, 4.4], "center": [0, 0.9, 0]}},
        # The front volume reaches well ahead, so a car stops short of the bus or the car in front.
        # It stands taller than the body, so the junctions' stop lines (above the bodies) reach only it.
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [2.4, 3.0, 8], "center": [0, 1.5, 6.4]}},
        {"class": "SplineMover", "fields": {"speed": 8, "loop": True, "faceAlongPath": True}},
        {"class": "FrontTrigger"},
    ]
    if w.mesh:
        comps.append({"class": "MeshShape", "fields": {"shape": "Car", "size": [1.9, 1.5, 4.4], "center": [0, 0.9, 0],
                                                       "color": [0.8, 0.8, 0.8]}})
    # Gates open for cars as they do for the bus.
    opener = obj("CarGateOpener", "carGateOpener", tag="gateOpener", comps=[
        {"class": "BoxCollider", "fields": {"size": [1.6, 1, 1.6], "center": [0, 0.9, 1.2]}}])
    return {"version": 1, "root": obj("TrafficCar", "root", tag="Traffic", comps=comps, children=wheels + [opener])}


def bus_prefab(w):
    L = 12.0
    half = L / 2
    children = []
    # The boarding path: outside the front door, through it, and down the aisle
    # to its far end. Every seat lies between the last two points and clear of
    # their volumes, so a passenger walking out from any seat meets the last
    # point first and then each one before it.
    path = [(2.6, half - 1.5), (1.0, half - 1.5), (0.0, half - 2.5), (0.0, half - 3.2), (0.0, half - 9.0)]
    for i, (x, z) in enumerate(path):
        children.append(obj("WayPoint%d" % i, "wp%d" % i, tag="wayPoint", pos=[x, 0.3, z], comps=[
            {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [0.8, 2, 0.8], "center": [0, 1, 0]}}]))
    for i in range(8):
        x = -0.9 if i % 2 == 0 else 0.9
        z = half - 4.0 - (i // 2) * 1.3
        children.append(obj("Seat%d" % i, "seat%d" % i, pos=[x, 0.9, z]))
    children.append(obj("DrivingCam", "drivingCam", tag="MainCamera", comps=[
        # Near enough for the cab's dashboard and wheel in the cabin view.
        {"class": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 1500}},
        {"class": "VehicleCamera", "fields": dict({"target": "root", "distance": 14, "height": 5.5,
                                                   "lookHeight": 1.8}, **cab.camera_fields())}]))
    children.append(obj("FadeCam", "fadeCam", active=False, pos=[9, 3.2, half + 6], rot=[12, 235, 0], comps=[
        {"class": "Camera", "fields": {"fieldOfView": 55, "farClipPlane": 1500, "depth": 1}}]))
    children.append(obj("FrontDoor", "frontDoor", tag="Door", pos=[1.3, 0.4, half - 1.5], comps=[
        {"class": "PassengerAndLagguageDoorAnimation", "fields": {"ValueX": 0, "ValueY": 95, "ValueZ": 0,
                                                                  "isHinged": True}}]
        + w.visual([0.1, 2.4, 1.2], [0, 1.2, -0.6], [0.2, 0.2, 0.25], "Box")))
    children.append(obj("LuggageDoor", "luggageDoor", tag="Door_Lagguage", pos=[1.3, 0.3, 0], comps=[
        {"class": "PassengerAndLagguageDoorAnimation", "fields": {"ValueX": 0, "ValueY": 0, "ValueZ": 80,
                                                                  "isHinged": True}}]
        + w.visual([0.1, 0.9, 3], [0, -0.45, 0], [0.3, 0.3, 0.3], "Box")))
    children.append(obj("DriverPoint", "driverPoint", tag="DriverPoint", pos=[-2.2, 0, half - 1.8], comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [1.2, 2, 1.2], "center": [0, 1, 0]}}],
        children=[obj("SeatedDriver", "seatedDriver", active=False, pos=[1.5, 1.0, 0.6], comps=(
            [{"class": "MeshShape", "fields": {"shape": "Person", "size": [0.5, 1.3, 0.4], "center": [0, 0.65, 0],
                                               "color": [0.15, 0.15, 0.35]}}] if w.mesh else []))]))
    children.append(obj("GateOpener", "gateOpener", tag="gateOpener", comps=[
        {"class": "BoxCollider", "fields": {"size": [2, 1, 2], "center": [0, 1.5, half - 1.5]}}]))
    children.append(wipers(w, half))
    if w.mesh:
        children.append(cab.cab(half))
    comps = [
        {"class": "Rigidbody", "fields": {"mass": 12000}},
        {"class": "BoxCollider", "fields": {"size": [2.5, 3, L], "center": [0, 1.6, 0]}},
        {"class": "VehicleController", "fields": {"keyboardInput": True}},
        {"class": "PlayerController", "fields": {
            "wayPointsList": ["wp%d" % i for i in range(5)],
            "SeatPositsion": ["seat%d" % i for i in range(8)],
            "drivingCam": "drivingCam", "fadeCam": "fadeCam"}},
        comfort_ui.bus_component(),
    ]
    if w.mesh:
        comps.append({"class": "MeshShape", "fields": {"shape": "Bus", "size": [2.5, 3, L], "center": [0, 1.6, 0],
                                                       "color": [0.8, 0.8, 0.8]}})
        comps.extend(cab.bus_components())
    return {"version": 1, "root": obj("Bus", "root", tag="Player", active=False, comps=comps, children=children)}


def wipers(w, front):
    """The two windscreen wipers on the front of a bus, `front` ahead of its middle, with their switch.

    Each wiper turns about its pivot at the bottom of the windscreen; at rest its blade lies along the
    bottom edge. The dashboard light of the switch is the scene's, set on each bus placed there.
    """
    def wiper(name, oid, x):
        blade = obj("Blade", comps=[{"class": "MeshShape", "fields": {
            "shape": "Box", "size": [0.05, 1.05, 0.04], "center": [0, 0.52, 0], "color": [0.08, 0.08, 0.08]}}]
        ) if w.mesh else obj("Blade")
        return obj(name, oid, pos=[x, 1.45, 0], rot=[0, 0, -80], comps=[
            {"class": "Animator", "fields": {"controller": "Wiper"}}], children=[blade])

    return obj("Wipers", "wipers", pos=[0, 0, r3(front + 0.03)], comps=[
        {"class": "WiperSystem", "fields": {"wiperRight": "wiperRight", "wiperLeft": "wiperLeft", "AnimSpeed": 1,
                                            "WiperAudio": "wipers", "OnColor": list(LAMP_GREEN),
                                            "OffColor": list(LAMP_OFF)}},
        sound("WiperSweep"),
    ], children=[wiper("WiperLeft", "wiperLeft", -1.0), wiper("WiperRight", "wiperRight", 0.2)])


# --- the world ---------------------------------------------------------------------------------------------

def build(desc):
    w = World(desc)
    J = {k: tuple(v) for k, v in desc["junctions"].items()}
    cities = [c for c in desc["cities"] if "number" in c]
    cities.sort(key=lambda c: c["number"])
    by_name = {c["name"]: c for c in desc["cities"]}
    routes = desc["routes"]
    timing = desc["timing"]

    objects = []
    objects.append(obj("Ground", "ground", comps=[
        {"class": "BoxCollider", "fields": {"size": [3000, 1, 3000], "center": [0, -0.5, 0]}}] + (
        [{"class": "MeshShape", "fields": {"shape": "Plane", "size": [3000, 0.01, 3000], "color": [0.42, 0.55, 0.3]}}]
        if w.mesh else [])))
    objects.append(obj("Ads", "ads", comps=[{"class": "AdsManager", "fields": {
        "_androidGameId": "citybus-android", "_iOSGameId": "citybus-ios"}}]))

    plan = city.Plan(desc)

    # Departure stops and spawn points, on the street leading out of the city centre.
    departures = {}
    for c in cities:
        centre = J[c["name"]]
        d = c["spur"]
        stop_pos = (centre[0] + d[0] * SPUR_STOP, centre[1] + d[1] * SPUR_STOP)
        yaw = yaw_of(-d[0], -d[1])  # the bus stands facing the city centre
        # The bus starts on the spur behind the stop zone: the driver walks to
        # it first, then the player drives the few metres into the stop.
        spawn = (stop_pos[0] + d[0] * BUS_SPAWN_BEHIND, stop_pos[1] + d[1] * BUS_SPAWN_BEHIND)
        departures[c["name"]] = {"pos": stop_pos, "yaw": yaw, "spawn": spawn}

    # Destination stops: on each route's last leg, with straight road after them; waypoints at the city
    # centre, every junction the route goes through, and the stop itself.
    slots = {}
    route_data = []
    for r in routes:
        chain = [r["from"]] + r["via"] + [r["to"]]
        lay = plan.route(r, departures[r["from"]]["yaw"], slots)
        pos = lay["stop"]
        yaw = yaw_of(*lay["dir"])
        pts = lay["points"]
        driven = dist(departures[r["from"]]["pos"], pts[0]) + sum(dist(a, b) for a, b in zip(pts[:-1], pts[1:]))
        game_time = timing["boarding"] + driven / timing["carefulSpeed"] + timing["spare"]
        route_data.append(dict(r, chain=chain, stop=pos, yaw=yaw, points=pts, driven=driven, layout=lay,
                               gameTime=math.ceil(game_time)))
    city.check(plan, route_data, desc["traffic"]["loops"])
    gates.check(plan, desc["traffic"]["loops"], desc["gates"], J)

    # --- the canvas -------------------------------------------------------------------------------------
    objects.extend(canvas(w, cities, ["bus%d" % i for i in range(len(desc["buses"]))]))

    # --- controller --------------------------------------------------------------------------------------
    city_records = []
    for c in cities:
        rs = [rd for rd in route_data if rd["from"] == c["name"]]
        assert len(rs) == 4, c["name"]
        paths = []
        for i, rd in enumerate(rs):
            rid = rid_of(rd)
            paths.append({"endCityName": rd["to"], "pathSprite": rid + "Sprite", "gameTime": rd["gameTime"],
                          "gameShowTime": int(rd["hours"] * 3600), "pathDistane": rd["km"], "cash": rd["cash"],
                          "pessengerDropPoint": rid + "End",
                          "distanceWaypoints": ["%sPoint%d" % (rid, k) for k in range(len(rd["points"]))]})
        city_records.append({"startingCityName": c["name"], "cityPath": paths,
                             "pathPointsObject": [rid_of(rd) + "Markers" for rd in rs]})
    objects.append(obj("GameController", "controller", comps=[
        {"class": "GameController", "fields": {
            "driver": "driver", "_Pessengers": "waiting",
            "bus": ["bus%d" % i for i in range(len(desc["buses"]))],
            "pessengerPickPoints": [c["name"].lower() + "Stop" for c in cities],
            "busStartSpwan": [c["name"].lower() + "BusSpawn" for c in cities],
            "driverSpwan": [c["name"].lower() + "DriverSpawn" for c in cities],
            "pessengersSpwan": [c["name"].lower() + "GroupSpawn" for c in cities],
            "cities": city_records}},
        {"class": "Timer", "fields": {"mins": "mins", "secs": "secs", "gameManager": "gameUI"}},
    ]))
    # The player's music and sound settings from the menu hold in play too.
    objects.append(obj("Audio", "audio", comps=[
        {"class": "AudioController", "fields": {"BackGroundMusic": "playMusic"}}], children=[
        obj("PlayMusic", "playMusic", comps=[{"class": "AudioSource", "fields": {
            "clip": "DrivingMusic", "loop": True, "volume": 0.4, "playOnAwake": True}}])]))

    # --- buses -------------------------------------------------------------------------------------------
    first = departures[cities[0]["name"]]
    for i, b in enumerate(desc["buses"]):
        L = b["length"]
        hinged = b["door"] == "hinged"
        door = ({"ValueX": 0, "ValueY": 95, "ValueZ": 0, "isHinged": True} if hinged else
                {"ValueX": 0.15, "ValueY": 0, "ValueZ": -1.2, "isHinged": False, "Duration": 1, "Delay": 0.5})
        inst = {"prefab": "Bus", "id": "bus%d" % i, "name": "Bus%d_%s" % (i, b["name"]), "active": False,
                "transform": {"position": r3([first["spawn"][0], 0.6, first["spawn"][1]]),
                              "rotation": r3([0, first["yaw"], 0])},
                "fields": {
                    "Rigidbody": {"mass": b["mass"]},
                    "BoxCollider": {"size": r3([2.5, 3, L])},
                    "VehicleController": {"maxSpeed": b["maxSpeed"], "maxAcceleration": b["maxAcceleration"]},
                    "PlayerController": {"animFadeCam": "fadeOverlay", "gamePlayCanvas": "mainCanvas",
                                         "gamePlayCanvus": "gameUI"},
                    "PassengerComfort": comfort_ui.bus_fields(["streets"])},
                "overrides": {"frontDoor": {"fields": {"PassengerAndLagguageDoorAnimation": door}},
                              # The wipers sit on this bus's windscreen; their switch light is the cabin's.
                              "wipers": {"transform": {"position": r3([0, 0, L / 2 + 0.03])},
                                         "fields": {"WiperSystem": {"wiperLight": "wiperLight"}}}},
                "components": [{"class": "MakeMapObject", "fields": {"iconImage": "busIcon"}}]}
        if w.mesh:
            inst["fields"]["MeshShape"] = {"size": r3([2.5, 3, L]), "color": r3(b["color"])}
            inst["overrides"].update(cab.instance_overrides(L))
        objects.append(inst)

    # --- the walking driver and the waiting passengers ----------------------------------------------------
    objects.append(obj("Driver", "driver", comps=[
        {"class": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"class": "BoxCollider", "fields": {"size": [0.5, 1.8, 0.5], "center": [0, 0.9, 0]}},
        {"class": "Animator", "fields": {"controller": "Driver"}},
        {"class": "Driver", "fields": {"isDriverCutScene": True, "driverAnim": "driver", "camFade": "fadeOverlay",
                                       "buttonCanvus": "footControls"}},
    ] + ([{"class": "MeshShape", "fields": {"shape": "Person", "size": [0.5, 1.8, 0.4], "center": [0, 0.9, 0],
                                            "color": [0.15, 0.15, 0.35]}}] if w.mesh else [])))

    # The driver on foot, and what gets him out of the bus and in again.
    objects.append(onfoot.walker())
    objects.append(onfoot.on_foot(["bus%d" % i for i in range(len(desc["buses"]))], ["cabinControls", "drivingControls"],
                                  ["completePanel", "failedPanel"]))

    group_children = [obj("Spot%d" % i, pos=[i * 1.2, 0, 0]) for i in range(3)]
    for i in range(3):
        group_children.append({"prefab": "Passenger", "id": "p%d" % i, "name": "Passenger%d" % i,
                               "transform": {"position": [i * 1.2, 0, 0]}})
    objects.append(obj("Pessengers", "waiting", children=group_children))

    # --- per city: stop, spawn points ---------------------------------------------------------------------
    for c in cities:
        n = c["name"]
        low = n.lower()
        dep = departures[n]
        pos, yaw = dep["pos"], dep["yaw"]
        objects.append({"prefab": "DepartureStop", "id": low + "Stop", "name": n + "Stop",
                        "transform": {"position": r3([pos[0], 0, pos[1]]), "rotation": r3([0, yaw, 0])},
                        "fields": {"BusStop": {"gameController": "controller", "pessengerParent": "waiting",
                                               "PessengerArr": ["p0", "p1", "p2"]}},
                        "components": [{"class": "MakeMapObject", "fields": {"iconImage": "stopIcon"}}]})
        spawn = dep["spawn"]
        objects.append(obj(n + "BusSpawn", low + "BusSpawn", pos=[spawn[0], 0.6, spawn[1]], rot=[0, yaw, 0]))
        # The driver starts a few steps from the door point (bus left side, front), facing it.
        door = local_to_world(spawn, yaw, -2.2, 6.0 - 1.8)
        start = local_to_world(spawn, yaw, -8.0, 6.0 - 1.8)
        objects.append(obj(n + "DriverSpawn", low + "DriverSpawn", pos=[start[0], 0, start[1]],
                           rot=[0, yaw_of(door[0] - start[0], door[1] - start[1]), 0]))
        # The waiting group stands on the kerb by the front door, facing the bus.
        g = local_to_world(pos, yaw, 7.0, 1.0)
        objects.append(obj(n + "GroupSpawn", low + "GroupSpawn", pos=[g[0], 0, g[1]], rot=[0, (yaw + 180) % 360, 0]))

    # --- per route: destination stop, drawing, markers, waypoints -------------------------------------------
    for rd in route_data:
        rid = rid_of(rd)
        s = rd["stop"]
        objects.append({"prefab": "DestinationStop", "id": rid + "End", "name": "%s%sEnd" % (rd["from"], rd["to"]),
                        "transform": {"position": r3([s[0], 0, s[1]]), "rotation": r3([0, rd["yaw"], 0])},
                        "fields": {"BusStop": {"gameController": "controller", "pessengerParent": "waiting"}},
                        "components": [{"class": "MakeMapObject", "fields": {"iconImage": "finishIcon"}}]})
        # The route drawing: a line of flat strips along the route, shown while it is driven.
        start = departures[rd["from"]]["pos"]
        strips = []
        # The line ends where the stop zone begins: the zone is marked on its own.
        d = rd["layout"]["dir"]
        zone_edge = (s[0] - d[0] * ZONE_SIZE[2] / 2, s[1] - d[1] * ZONE_SIZE[2] / 2)
        line = [start] + rd["points"][:-1] + [zone_edge]
        for k, (a, b) in enumerate(zip(line[:-1], line[1:])):
            m = lerp(a, b, 0.5)
            strips.append(obj("Stroke%d" % k, pos=[m[0], 0.04, m[1]], rot=[0, yaw_of(b[0] - a[0], b[1] - a[1]), 0],
                              comps=w.visual([1.2, 0.01, dist(a, b) + 1.2], [0, 0, 0], [0.1, 0.8, 1.0], "Plane")))
        objects.append(obj("%s%sSprite" % (rd["from"], rd["to"]), rid + "Sprite", active=False, children=strips))
        markers = []
        # A ring on the road at every junction of the route (the stop has its own zone).
        for k, p in enumerate(rd["points"][:-1]):
            markers.append(obj("Marker%d" % k, pos=[p[0], 0.045, p[1]],
                               comps=w.visual([3, 0.01, 3], [0, 0, 0], [0.1, 0.8, 1.0], "Cylinder")))
        objects.append(obj("%s%sMarkers" % (rd["from"], rd["to"]), rid + "Markers", active=False, children=markers))
        for k, p in enumerate(rd["points"]):
            objects.append(obj("%s%sPoint%d" % (rd["from"], rd["to"], k), "%sPoint%d" % (rid, k),
                               pos=[p[0], 0, p[1]]))

    # --- streets, pavements, lamps, trees, buildings ----------------------------------------------------------
    # The pavements are solid: people on foot step up their kerbs; wheels roll over them.
    stops = [departures[c["name"]]["pos"] for c in cities] + [rd["stop"] for rd in route_data]
    # The carriageways are one group: what the passengers feel as the road (anything else is kerb or grass).
    roads, sides = street_objects(w, plan, stops)
    objects.append(obj("Streets", "streets", children=roads))
    objects.append(obj("StreetSides", children=sides))
    objects.append(obj("Buildings", children=buildings(w, plan, stops)))

    # --- traffic: up and down the streets on the right-hand lanes; stop lines where two loops cross -----------
    car = 0
    loops = desc["traffic"]["loops"]
    for i, l in enumerate(loops):
        pid = "trafficPath%d" % i
        pts, perimeter = plan.loop_points(l)
        objects.append(obj("TrafficPath%d" % i, pid, comps=[
            {"class": "SplinePath", "fields": {"points": [r3([p[0], 0.2, p[1]]) for p in pts], "closed": True}}]))
        n = l["cars"]
        for k in range(n):
            start = pts[(len(pts) * k) // n]
            objects.append({"prefab": "TrafficCar", "id": "car%d" % car, "name": "TrafficCar%d" % car,
                            "transform": {"position": r3([start[0], 0.2, start[1]])},
                            "fields": {"SplineMover": {"path": pid, "distance": r3(perimeter * k / n + 3 * i),
                                                       "speed": 7 + (car % 3)}}})
            car += 1
    lines = []
    for k, (p, along_z, j) in enumerate(plan.stop_lines(loops)):
        # Across the lane at the height of the cars' front volumes, above their bodies (and the bus's wheels).
        size = [2.8, 0.6, 1.0] if along_z else [1.0, 0.6, 2.8]
        lines.append(obj("StopLine%d" % k, pos=[p[0], 0, p[1]], comps=[
            {"class": "BoxCollider", "fields": {"isTrigger": True, "size": size, "center": [0, 2.4, 0]}},
            {"class": "TrafficSignal", "fields": {"alongZ": along_z, "offset": float((j * 5) % 18)}}]))
    objects.append(obj("StopLines", children=lines))
    # Far from the bus the cars drive along their paths without the physics.
    objects.append(obj("DistantTraffic", comps=[{"class": "DistantTraffic"}]))

    # --- gates -------------------------------------------------------------------------------------------
    for g in desc["gates"]:
        p, yaw = gates.where(g, J)
        gid = g["name"][0].lower() + g["name"][1:]
        swing = g["kind"] == "swing"
        # The moving part stands at the right-hand kerb; closed, it lies across the road (its local +x, the
        # frame facing back): the arm swings up about its local z, the railing slides out past the kerb.
        kerb = local_to_world(p, yaw, 7.5, 0)
        children = [obj(g["name"] + "Post", pos=[0, 0, 0], comps=w.visual([0.5, 1.5, 0.5], [0, 0.75, 0],
                                                                            [0.3, 0.3, 0.3], solid=True))]
        if swing:
            part = obj(g["name"] + "Arm", gid + "Part", pos=[0, 1.2, 0],
                       comps=w.visual([14, 0.25, 0.25], [7, 0, 0], [0.9, 0.1, 0.1], "Gate"))
        else:
            part = obj(g["name"] + "Railing", gid + "Part", pos=[0, 0, 0],
                       comps=w.visual([14, 1.3, 0.2], [7, 0.65, 0], [0.7, 0.7, 0.1], "Gate"))
        children.append(part)
        objects.append(obj(g["name"], gid, pos=[kerb[0], 0, kerb[1]], rot=[0, (yaw + 180) % 360, 0],
                           children=children))
        objects.append(obj(g["name"] + "Zone", gid + "Zone", pos=[p[0], 0, p[1]], rot=[0, yaw, 0], comps=[
            {"class": "BoxCollider", "fields": {"isTrigger": True, "size": gates.ZONE,
                                                "center": [0, gates.ZONE[1] / 2, 0]}},
            {"class": "GateStopBarrier", "fields": {"GateToOpen": gid + "Part", "isGateStoper": swing,
                                                    "isRailingGate": not swing,
                                                    "Value": (g["value"] if swing else -g["value"])}}]))
        # The cars wait at the arm until the gate stands open.
        objects.append(obj(g["name"] + "HoldLines", children=gates.line_objects(plan, loops, p, yaw, g["name"],
                                                                               gid + "Zone")))

    # --- minimap camera ---------------------------------------------------------------------------------------
    objects.append(obj("MapCamera", "mapCamera", pos=[first["pos"][0], 120, first["pos"][1]], rot=[90, 0, 0], comps=[
        {"class": "Camera", "fields": {"orthographic": True, "orthographicSize": 90, "farClipPlane": 400,
                                       "targetTexture": "MiniMapTexture", "depth": -1}},
        {"class": "MiniMap"}]))

    scene = {"version": 1, "renderSettings": city.DAYLIGHT, "objects": objects}
    return scene, route_data


def rid_of(rd):
    return rd["from"].lower() + rd["to"]


def street_objects(w, plan, stops):
    """The carriageways, junctions and crossings of the plan; and beside them the pavements, lamps and trees."""
    roads, out = [], []
    for i, ((x0, z0, x1, z1), yaw, kind) in enumerate(plan.carriageways()):
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        # Sizes in the piece's own frame: x across the street, z along it.
        along_x = yaw == 90.0
        sx, sz = ((z1 - z0), (x1 - x0)) if along_x else ((x1 - x0), (z1 - z0))
        look = {"Road": ("Road", city.ASPHALT), "Crossing": ("Crossing", city.ASPHALT),
                "Junction": ("Box", city.JUNCTION_ASPHALT)}[kind]
        # A slab whose top is 2 cm above the ground, thick enough that the marks painted on it stand a few
        # millimetres proud of the asphalt and never flicker into it.
        roads.append(obj("%s%d" % (kind, i), pos=[cx, 0, cz], rot=[0, yaw, 0],
                         comps=w.visual([sx, 0.3, sz], [0, -0.13, 0], look[1], look[0])))
    for i, (x0, z0, x1, z1) in enumerate(plan.pavements()):
        out.append(obj("Pavement%d" % i, pos=[(x0 + x1) / 2, 0, (z0 + z1) / 2],
                       comps=w.visual([x1 - x0, city.KERB, z1 - z0], [0, city.KERB / 2, 0], city.PAVING, "Box",
                                      solid=True)))
    for i, (kind, p, yaw) in enumerate(city.street_furniture(plan, stops)):
        if kind == "Lamp":
            # A pole, and its lamp reaching out over the kerb.
            comps = w.visual([0.18, 6, 0.18], [0, 3, 0], [0.3, 0.32, 0.35], "Box")
            if w.mesh:
                comps.append({"class": "MeshShape", "fields": {"shape": "Box", "size": [0.35, 0.2, 1.4],
                                                               "center": [0, 5.95, 0.6], "color": [1, 0.93, 0.7],
                                                               "unlit": True}})
        else:
            comps = w.visual([2.6, 5.5, 2.6], [0, 2.75, 0], [0.25, 0.55, 0.25], "Tree")
        out.append(obj("%s%d" % (kind, i), pos=[p[0], city.KERB, p[1]], rot=[0, yaw, 0], comps=comps))
    return roads, out


def buildings(w, plan, stops):
    out = []
    for k, ((x, z), (sx, h, sz)) in enumerate(city.building_lots(plan, stops, (-80, -330, 580, 580))):
        colour = [0.55 + 0.1 * (k % 3), 0.5 + 0.08 * ((k // 3) % 3), 0.45 + 0.05 * ((k // 7) % 4)]
        out.append(obj("Building%d" % k, pos=[x, 0, z],
                       comps=w.visual([sx, h, sz], [0, h / 2, 0], colour, "Building", solid=True)))
    return out


def cabin_controls(buses):
    """The bus cabin's controls, laid out round the edges of the driving screen.

    Left column, from the middle up: engine start with its light, handbrake, seat belt with its light;
    below it the tab of the announcement panel, which slides out from the left edge. Above the banner's
    strip at the bottom: the passenger and luggage doors (door light), the horn, the wipers (wiper
    light). Right edge, below the minimap: the gear control with its drive and reverse arrows. Below the
    passenger-comfort slot: the seat-belt warning. The lower corners stay free for the driving controls;
    the HUD's top row (speed, distance, countdown), the pause button, the minimap and the middle of the
    road stay clear.

    `buses` are the ids of the scene's buses. Only the selected one is ever shown, so the controls that
    act on the bus itself (engine, gear, wipers) reach every bus: the hidden ones are never driven. The
    controls come up with the first route chosen, once the selected bus stands in the scene.
    """
    def control(name, oid, pos, size, comps, children, color=(0.95, 0.95, 0.95, 1), text=None, font=22,
                text_color=(0.1, 0.1, 0.1, 1)):
        kids = ([caption(text, font, text_color)] if text else []) + children
        return obj(name, oid, comps=[rect(pos, size), {"class": "Image", "fields": {"color": r3(color)}}] + comps,
                   children=kids)

    def corner(size):
        # Where a control's light sits: its top right corner.
        return (size[0] / 2 - 14, size[1] / 2 - 14)

    def click(*actions):
        return {"class": "Button", "fields": {"onClick": list(actions)}}

    # --- left column ---
    start = control("StartButton", "startButton", (80, 415), (130, 80), [
        click(*[call(b, "PlayerController", "StartEngine") for b in buses]),
        {"class": "pushStartButton", "fields": {"pushStartLight": "startLight", "OffColor": list(RED),
                                                 "OnColor": list(LAMP_GREEN)}},
    ], [lamp("StartLight", "startLight", corner((130, 80)), RED, size=(22, 22))], text="Engine")
    handbrake = control("HandbrakeButton", "handbrakeButton", (80, 500), (130, 64), [
        click(call("handbrakeButton", "HandBrakeController", "handbrake")),
        {"class": "HandBrakeController", "fields": {"Handbrake_UIController": "handbrakeInput",
                                                     "HandbrakeSource": "handbrakeButton",
                                                     "handbrakeOn": "HandbrakeOn", "handbrakeOff": "HandbrakeOff"}},
        sound(),
    ], [obj("HandbrakeInput", "handbrakeInput", comps=[
        {"class": "VehicleInputButton", "fields": {"input": "Handbrake"}}])], text="Handbrake", font=20)
    seat_belt = control("SeatBeltButton", "seatBeltButton", (80, 590), (130, 64), [
        click(call("seatBeltButton", "SeatBeltSystem", "SeatBeltButton")),
        {"class": "SeatBeltSystem", "fields": {
            "SeatBeltAlarm": "seatBeltAlarm", "SeatBeltClick": "seatBeltClick",
            "SeatbeltBuckled": "SeatBeltBuckle", "SeatbeltUnBuckled": "SeatBeltUnbuckle",
            "seatbeltWarning": "seatBeltWarning", "SeatBeltLight": "seatBeltLight", "SeatBeltBtn": "seatBeltButton",
            "OnColor": list(LAMP_GREEN), "OffColor": list(LAMP_OFF)}},
    ], [lamp("SeatBeltLight", "seatBeltLight", corner((130, 64))),
        obj("AlarmSound", "seatBeltAlarm", comps=[sound("SeatBeltAlarm")]),
        obj("BuckleSound", "seatBeltClick", comps=[sound()])], color=RED, text="Seat belt", text_color=(0, 0, 0, 1))
    warning = obj("SeatBeltWarning", "seatBeltWarning", active=False, comps=[
        rect((640, 505), (340, 48)), {"class": "Image", "fields": {"color": [0.7, 0.05, 0.05, 0.95],
                                                                   "raycastTarget": False}}],
        children=[caption("Fasten your seat belt!", 24, (1, 1, 1, 1))])

    # --- bottom row ---
    doors = obj("DoorControls", "doorControls", comps=[
        full_rect(),
        {"class": "VehicleDoorOpener", "fields": {"PassengerDoorAudio": "doorControls", "DoorLight": "doorLight",
                                                   "OnColor": list(LAMP_AMBER), "OffColor": list(LAMP_OFF)}},
        sound("BusDoor"),
    ], children=[
        # The passenger door: its light and sound, and the bus's "Door" leaves.
        control("PassengerDoorButton", "passengerDoorButton", (400, 140), (130, 64), [
            click(call("doorControls", "VehicleDoorOpener", "PassengerDoorButton"),
                  call("doorControls", "VehicleDoorOpener", "openPassengerDoor"))],
            [lamp("DoorLight", "doorLight", corner((130, 64)))], text="Door"),
        control("LuggageDoorButton", "luggageDoorButton", (545, 140), (130, 64), [
            click(call("doorControls", "VehicleDoorOpener", "LauggageDoorButton"),
                  call("doorControls", "VehicleDoorOpener", "openLauggageDoor"))], [], text="Luggage"),
    ])
    horn = control("HornButton", "hornButton", (700, 140), (150, 80), [
        {"class": "VehicleHorn", "fields": {"hornSound": "hornButton"}},
        sound("BusHorn", loop=True),
    ], [], color=(0.2, 0.2, 0.24, 1), text="HORN", font=28, text_color=(1, 1, 1, 1))
    wiper_button = control("WiperButton", "wiperButton", (860, 140), (130, 64), [
        click(*[call(b + "/wipers", "WiperSystem", "WipersButton") for b in buses])],
        [lamp("WiperLight", "wiperLight", corner((130, 64)))], text="Wipers")

    # --- the top row, left of the pause button: the camera, outside or from the cab (the C key's switch,
    # for a finger) ---
    view = control("ViewButton", "viewButton", (1040, 672), (100, 64), [
        click(*[call(b + "/drivingCam", "VehicleCamera", "ToggleView") for b in buses])], [], text="View")

    # --- beside the minimap: the gear control ---
    gear = obj("GearControl", "gearControl", comps=[full_rect()], children=[
        obj("GearTitle", comps=[rect((1190, 428), (140, 34)), {"class": "Image", "fields": {
            "color": [0.05, 0.07, 0.11, 0.82], "raycastTarget": False}}], children=[caption("Gear", 22, (1, 1, 1, 1))]),
        # The slider shows where the control stands; a press flips it and the bus's forward/reverse selector.
        obj("GearSlider", "gearSlider", comps=[
            rect((1225, 325), (64, 160)),
            {"class": "Image", "fields": {"color": [0.15, 0.15, 0.18, 0.9]}},
            {"class": "Scrollbar", "fields": {"interactable": False, "direction": "BottomToTop",
                                              "handleRect": "gearHandle", "size": 0.4, "value": 1}},
            click(call("gearSlider", "GearSelector", "ChangeSliderValue"),
                  *[call(b, "VehicleController", "ToggleDirection") for b in buses]),
            {"class": "GearSelector", "fields": {"GearUpwards": "forwardArrow", "GearDownwards": "reverseArrow"}},
        ], children=[obj("Handle", "gearHandle", comps=[
            {"class": "RectTransform", "fields": {"anchorMin": [0, 0.6], "anchorMax": [1, 1], "sizeDelta": [-10, -6]}},
            {"class": "Image", "fields": {"color": [0.85, 0.85, 0.85, 1], "raycastTarget": False}}])]),
        obj("ForwardArrow", "forwardArrow", comps=[rect((1150, 370), (64, 50)), {"class": "Image", "fields": {
            "color": [0.1, 0.45, 0.15, 1], "raycastTarget": False}}], children=[caption("D", 28, (1, 1, 1, 1))]),
        obj("ReverseArrow", "reverseArrow", active=False, comps=[rect((1150, 280), (64, 50)), {
            "class": "Image", "fields": {"color": [1, 0.6, 0.1, 1], "raycastTarget": False}}],
            children=[caption("R", 28, (0.08, 0.08, 0.1, 1))]),
        obj("ReverseBeep", "reverseBeep", comps=[
            {"class": "VehicleSoundSystem", "fields": {"Reverse": "reverseBeep", "ReverseBeep": "ReverseBeep"}},
            sound("ReverseBeep", loop=True)]),
    ])

    # --- left edge: the announcement panel, off screen but for its tab (below the left column) until the
    # tab is pressed; it slides out beside the column, clear of the lower corner's driving controls ---
    pw, ph = ANNOUNCEMENT_PANEL
    rows = [button("Announcement%d" % k, (pw / 2, ph - 42 - 70 * k),
                   [call("announcementPanel", "AnnouncementSystem", "PlayAnnouncement", [clip])],
                   size=(pw - 30, 64), caption=text) for k, (text, clip) in enumerate(ANNOUNCEMENTS)]
    tab = button("AnnouncementTab", (pw + 95, 82), [call("announcementPanel", "AnnouncementSystem",
                                                         "AnnouncementSliderBtn")], size=(110, 64), caption="Announce")
    # The tab is narrow (the panel's slide is measured to it): its word in a smaller size, so that it fits.
    tab["children"][0]["components"][1]["fields"]["fontSize"] = 20
    announcements = obj("AnnouncementPanel", "announcementPanel", comps=[
        rect((-pw / 2, 40), (pw, ph), anchor=(0, 0.5)),
        {"class": "Image", "fields": {"color": [0.12, 0.14, 0.18, 0.9]}},
        {"class": "AnnouncementSystem", "fields": {"AnnouncementSource": "announcementPanel",
                                                    "AnnouncementClip": "AnnouncementChime",
                                                    "AnnouncementPanel": "announcementPanel",
                                                    "ValueX": pw + 180, "Duration": 0.35}},
        sound(),
    ], children=[tab] + rows)

    return obj("CabinControls", "cabinControls", active=False, comps=[full_rect()], children=[
        start, handbrake, seat_belt, warning, doors, horn, wiper_button, view, gear, announcements])


def control_layout_choice():
    """The choice of on-screen driving controls, on the pause screen."""
    def choice(name, x, index, text):
        return button(name, (x, 190), [call("controlLayout", "MobileControl", "ChangeController", [index]),
                                       call("drivingControls", "DrivingControls", "ReadSettings")],
                      oid="layoutChoice%d" % index, caption=text)

    return obj("ControlLayout", "controlLayout", comps=[full_rect(), {"class": "MobileControl"}], children=[
        obj("ControlLayoutTitle", comps=[rect((640, 250), (400, 40)), {"class": "Text", "fields": {
            "text": "Driving controls", "fontSize": 26, "raycastTarget": False, "alignment": "MiddleCenter",
            "color": [1, 1, 1, 1]}}]),
        choice("ButtonsLayout", 440, 0, "Buttons"),
        choice("WheelLayout", 640, 1, "Steering wheel"),
        choice("TiltLayout", 840, 2, "Tilt"),
        sensitivity_row(),
    ])


def canvas(w, cities, buses):
    rows = []
    row_objs = []
    for i in range(4):
        y = 470 - i * 90
        rows.append({"currentStation": "row%dFrom" % i, "nextStation": "row%dTo" % i,
                     "distance": "row%dDistance" % i, "time": "row%dTime" % i})
        row_objs.append(obj("Route%d" % i, "row%d" % i, comps=[rect((640, y), (1000, 80)), {
            "class": "Image", "fields": {"color": [1, 1, 1, 0.85], "raycastTarget": False}}], children=[
            label("CurrentStation", "row%dFrom" % i, (-380, 0), "", color=(0.08, 0.08, 0.1, 1)),
            label("NextStation", "row%dTo" % i, (-170, 0), "", color=(0.08, 0.08, 0.1, 1)),
            label("Distance", "row%dDistance" % i, (20, 0), "", size=(160, 40), color=(0.08, 0.08, 0.1, 1)),
            label("Time", "row%dTime" % i, (210, 0), "", size=(260, 40), color=(0.08, 0.08, 0.1, 1)),
            # Choosing the first route brings up the cabin's controls (they stay for the rest of the scene).
            button("SelectButton", (420, 0), [call("gameUI", "LevelSelection", "OnClickSelect", [i + 1]),
                                              show("cabinControls")],
                   size=(130, 64), caption="Select"),
        ]))

    def centred(o):
        # Labels inside a row sit relative to the row's middle.
        return o

    for r in row_objs:
        for ch in r["children"]:
            ch["components"][0]["fields"]["anchorMin"] = [0.5, 0.5]
            ch["components"][0]["fields"]["anchorMax"] = [0.5, 0.5]

    main_canvas = obj("GamePlayCanvas", "mainCanvas", comps=[full_rect()], children=[
        driverhud.hud("controller"),
        comfort_ui.meter(),
        button("PauseButton", (1210, 672), [call("gameUI", "GameManager", "OnClickPause")], size=(100, 64),
               caption="II"),
        obj("MiniMapPanel", "mapPanel", comps=[rect((1150, 545), (220, 150)),
                                               {"class": "RawImage", "fields": {"texture": "MiniMapTexture",
                                                                                "raycastTarget": False}},
                                               {"class": "MiniMapController", "fields": {"mapCamera": "mapCamera"}}],
            children=[
                obj("BusIcon", "busIcon", active=False, comps=[rect((0, 0), (18, 18)), {
                    "class": "Image", "fields": {"color": [0.1, 0.4, 1, 1], "raycastTarget": False}}]),
                obj("StopIcon", "stopIcon", active=False, comps=[rect((0, 0), (14, 14)), {
                    "class": "Image", "fields": {"color": [1, 0.85, 0.1, 1], "raycastTarget": False}}]),
                obj("FinishIcon", "finishIcon", active=False, comps=[rect((0, 0), (14, 14)), {
                    "class": "Image", "fields": {"color": [0.9, 0.1, 0.1, 1], "raycastTarget": False}}]),
            ]),
        cabin_controls(buses),
        driving_controls(),
    ] + onfoot.buttons(rect, caption))

    def panel(name, oid, children):
        return obj(name, oid, active=False, comps=[full_rect(), {"class": "Image", "fields": {
            "color": [0, 0, 0, 0.6]}}], children=children)

    game_ui = obj("GameUI", "gameUI", comps=[full_rect(), {
        "class": "GameManager", "fields": {
            "PausePanel": "pausePanel", "levelCompletePanel": "completePanel", "levelFailedPanel": "failedPanel",
            "loadingPanel": "loadingPanel", "routeSelectionPanael": "routePanel", "gameController": "controller",
            "MainCanvus": "mainCanvas", "currentCity": "currentCity", "endCity": "endCity",
            "failedCurrentCity": "failedCurrentCity", "failedEndCity": "failedEndCity",
            "distanceTarvelled": "distance", "cash": "cash", "pessengerComfort": "comfort",
            "timeBouns": "timeBonus", "totalRevenue": "total", **comfort_ui.GAME_MANAGER_FIELDS}}, {
        "class": "LevelSelection", "fields": {"routes": rows, "titleImages": [c["title"] for c in cities],
                                              "StationName": "stationName", "gameController": "controller"}}],
        children=[
            panel("PausePanel", "pausePanel", [
                label("PauseTitle", None, (640, 480), "Paused", font=40),
                button("ResumeButton", (540, 340), [call("gameUI", "GameManager", "OnClickResume")], caption="Resume"),
                button("HomeButton", (740, 340), [call("gameUI", "GameManager", "OnClickHome")], caption="Home"),
                control_layout_choice(),
            ]),
            # The statement reads light on the dark panel, over the scene or the alighting's fade.
            panel("LevelCompletePanel", "completePanel", [
                statement.title("CompleteTitle", "Level Complete"),
                statement.city("CurrentCity", "currentCity", 0),
                statement.city("EndCity", "endCity", 1),
                statement.amount("DistanceTarvelled", "distance", statement.DISTANCE_Y),
                statement.amount("Cash", "cash", statement.CASH_Y),
                statement.amount("PessengerComfort", "comfort", statement.COMFORT_Y),
                comfort_ui.causes_label((640, statement.CAUSES_Y)),
                statement.amount("TimeBouns", "timeBonus", statement.BONUS_Y),
                statement.amount("TotalRevenue", "total", statement.TOTAL_Y, font=32),
            ] + statement.captions() + [
                button("NextButton", (840, 170), [call("gameUI", "GameManager", "OnClickNext")], caption="Next"),
                button("RestartButton", (640, 170), [call("gameUI", "GameManager", "OnClickRestart")],
                       caption="Restart"),
                button("HomeButton", (440, 170), [call("gameUI", "GameManager", "OnClickHome")], caption="Home"),
            ]),
            panel("LevelFailedPanel", "failedPanel", [
                label("FailedTitle", None, (640, 520), "Level Failed", font=40),
                statement.city("FailedCurrentCity", "failedCurrentCity", 0, 440),
                statement.city("FailedEndCity", "failedEndCity", 1, 440),
                comfort_ui.failed_reason_label((640, 360)),
                button("RestartButton", (740, 260), [call("gameUI", "GameManager", "OnClickRestart")],
                       caption="Restart"),
                button("HomeButton", (540, 260), [call("gameUI", "GameManager", "OnClickHome")], caption="Home"),
            ]),
            panel("LoadingPanel", "loadingPanel", [label("LoadingText", "loadingText", (640, 360), "Loading...",
                                                         font=36)]),
            panel("RouteSelectionPanel", "routePanel",
                  [obj("StationName", "stationName", comps=[rect((640, 600), (900, 60)), {
                      "class": "RichText", "fields": {"text": "", "fontSize": 34, "raycastTarget": False,
                                                      "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}}])]
                  + row_objs),
        ])
    foot = onfoot.foot_controls()
    fade = obj("FadeOverlay", "fadeOverlay", comps=[full_rect(), {
        "class": "Image", "fields": {"color": [0, 0, 0, 0], "raycastTarget": False}},
        {"class": "Animator", "fields": {"controller": "Fade"}}])
    fade_layer = obj("FadeLayer", "fadeLayer", comps=[{"class": "FadeCamera", "fields": {"_alpha": 0,
                                                                                         "IsFadeOn": False}}])
    ui = obj("UI", "ui", comps=[{"class": "Canvas", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                               "referenceResolution": [1280, 720]}}],
             # The pads lie under the game's canvas, whose buttons take their touches first. The cut-scene
             # fade covers the level but not the screens: the statement stays readable while the alighting
             # fades behind it.
             children=[foot, main_canvas, fade, game_ui])
    screenfit.fit(ui, {"GameUI": "centre"})
    return [ui, fade_layer]


def manifest(desc):
    move = lambda v: [{"type": "move", "velocity": v}]
    return {
        "version": 1,
        "scenes": {"GamePlay": "GamePlay.json"},
        "prefabs": {"Bus": "Bus.json", "Passenger": "Passenger.json", "DepartureStop": "DepartureStop.json",
                    "DestinationStop": "DestinationStop.json", "TrafficCar": "TrafficCar.json"},
        "assets": {
            "renderTexture": {"MiniMapTexture": {"width": 256, "height": 256}},
            "material": {"DaySky": {"color": city.SKY_ZENITH}},
            "audio": {**{name: {"length": length} for name, length in CABIN_CLIPS.items()},
                      "DrivingMusic": {"length": 24}},
            "animator": {
                "Passenger": {
                    "parameters": [{"name": "aniSpeed", "type": "float", "default": 0}],
                    "states": [{"name": "Idle"},
                               {"name": "Walk", "speedParameter": "aniSpeed", "tracks": move([0, 0, 3])},
                               {"name": "Sit"}],
                    "transitions": [
                        {"from": "*", "to": "Sit", "conditions": [{"parameter": "aniSpeed", "greater": 0.8}]},
                        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "aniSpeed", "greater": 0.01}]},
                        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "aniSpeed", "less": 0.01}]},
                        {"from": "Sit", "to": "Idle", "conditions": [{"parameter": "aniSpeed", "less": 0.8}]}]},
                "Driver": {
                    "parameters": [{"name": "Walking", "type": "trigger"}, {"name": "DoorOpen", "type": "trigger"}],
                    "states": [{"name": "Idle"}, {"name": "Walk", "tracks": move([0, 0, 1.4])},
                               {"name": "OpenDoor", "length": 1}],
                    "transitions": [
                        {"from": "*", "to": "OpenDoor", "conditions": [{"parameter": "DoorOpen"}]},
                        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walking"}]},
                        {"from": "OpenDoor", "to": "Idle", "exitTime": 1}]},
                "Fade": {
                    "parameters": [{"name": "isTrue", "type": "bool", "default": False}],
                    "states": [
                        {"name": "Clear", "tracks": [{"type": "value", "name": "alpha", "to": 0, "duration": 1,
                                                      "component": "Image", "field": "color"}]},
                        {"name": "Black", "tracks": [{"type": "value", "name": "alpha", "to": 1, "duration": 1,
                                                      "component": "Image", "field": "color"}]}],
                    "transitions": [
                        {"from": "Clear", "to": "Black", "conditions": [{"parameter": "isTrue", "equals": True}]},
                        {"from": "Black", "to": "Clear", "conditions": [{"parameter": "isTrue", "equals": False}]}]},
                # A wiper sweeps from its rest along the bottom of the windscreen and back, once a second,
                # and settles back to rest when switched off.
                "Wiper": {
                    "parameters": [{"name": "IsWiperOn", "type": "bool", "default": False}],
                    "states": [{"name": "Off", "tracks": [{"type": "pose", "duration": 0.4}]},
                               {"name": "On", "tracks": [{"type": "swing", "axis": [0, 0, 1], "from": 0, "to": 95,
                                                          "period": 1.0}]}],
                    "transitions": [
                        {"from": "Off", "to": "On", "conditions": [{"parameter": "IsWiperOn", "equals": True}]},
                        {"from": "On", "to": "Off", "conditions": [{"parameter": "IsWiperOn", "equals": False}]}]},
            },
        },
    }


def outputs(desc):
    w = World(desc)
    scene, _ = build(desc)
    return {
        os.path.join(ASSETS, "manifest.json"): dump(merged_manifest(manifest(desc))),
        os.path.join(ASSETS, "scenes", "GamePlay.json"): dump(scene),
        os.path.join(ASSETS, "prefabs", "Bus.json"): dump(bus_prefab(w)),
        os.path.join(ASSETS, "prefabs", "Passenger.json"): dump(passenger_prefab(w)),
        os.path.join(ASSETS, "prefabs", "DepartureStop.json"): dump(departure_stop_prefab(w)),
        os.path.join(ASSETS, "prefabs", "DestinationStop.json"): dump(destination_stop_prefab(w)),
        os.path.join(ASSETS, "prefabs", "TrafficCar.json"): dump(traffic_prefab(w)),
    }


def main(argv):
    return genlib_main(argv, __doc__.splitlines()[0], outputs, "python3 tools/worldgen/generate.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
