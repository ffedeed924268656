"""The driver on foot: the walking character, his touch pads and the Get out / Get in buttons.

The character stands hidden until the driver gets out; the vehicle package's VehicleEnterExit seats
him in the selected bus and puts him beside its driver's door, and OnFootMode adds the level's rules
and swaps the driving controls for the pads. Used by generate.py.
"""

from genlib import obj, r3

# The driver's door of every bus, in the bus's own space: left side, near the front (the shortest bus
# is 11 m long), on the road beside the body.
DOOR = [-2.0, 0.2, 3.6]
EYE_HEIGHT = 1.65
# The pads at rest: the joystick lower left, the look pad right of the middle, clear of the minimap.
PAD_SIZE = 240
KNOB_SIZE = 96
JOYSTICK_AT = (190, 200)
LOOK_AT = (1060, 360)
# The Get out / Get in buttons: beside the minimap, left of it (the minimap's middle is 130 px in from the
# right and 175 px down from the top of the safe area, 220 x 150 px), placed from the safe area's top right
# corner as the minimap is, so that they stay beside it whatever the screen's shape and never cover it.
BUTTON_AT = (-335, -175)
BUTTON_ANCHOR = (0.98, 0.98)
BUTTON_SIZE = (150, 64)


def walker():
    """The driver on foot: a character mover that climbs kerbs, with his camera at eye height."""
    return obj("Walker", "walker", active=False, comps=[
        {"class": "CharacterController", "fields": {"radius": 0.35, "height": 1.8, "center": [0, 0.9, 0],
                                                    "stepOffset": 0.4, "slopeLimit": 50}},
        # Seen from his own eyes he has no body; the shape is there (switched off) so that the mover
        # is not drawn in its place.
        {"class": "MeshShape", "enabled": False, "fields": {"shape": "Person", "size": [0.5, 1.8, 0.4],
                                                            "center": [0, 0.9, 0], "color": [0.15, 0.15, 0.35]}},
    ], children=[obj("Camera", "walkerCam", pos=[0, EYE_HEIGHT, 0], comps=[
        {"class": "Camera", "fields": {"fieldOfView": 65, "nearClipPlane": 0.1, "farClipPlane": 1500}}])])


def on_foot(buses, driving_controls, seated_while):
    """The object that gets the driver out and in: VehicleEnterExit and OnFootMode."""
    return obj("OnFoot", "onFoot", comps=[
        {"class": "VehicleEnterExit", "fields": {
            "character": "walker", "vehicles": list(buses), "startSeated": True, "exitSpeedLimit": 1,
            "enterDistance": 3, "exitOffset": DOOR, "keyboardInput": False}},
        {"class": "OnFootMode", "fields": {
            "enterExit": "onFoot", "footControls": "footControls", "drivingControls": list(driving_controls),
            "getOutButton": "getOutButton", "getInButton": "getInButton", "seatedWhile": list(seated_while)}},
    ])


def _pad(name, oid, at):
    fixed = {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5]}
    knob = obj("Knob", oid + "Knob", comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                              "anchoredPosition": [0, 0], "sizeDelta": [KNOB_SIZE, KNOB_SIZE]}},
        {"class": "Image", "fields": {"color": [1, 1, 1, 0.55], "raycastTarget": False}}])
    return obj(name, oid, comps=[
        {"class": "RectTransform", "fields": dict(fixed, anchoredPosition=r3(at), sizeDelta=[PAD_SIZE, PAD_SIZE])},
        {"class": "Image", "fields": {"color": [0.1, 0.12, 0.16, 0.35], "raycastTarget": False}}], children=[knob])


def foot_controls():
    """The full-screen touch area of the pads: the joystick on the left half, the look pad on the right.

    Hidden while the driver sits. Anything of the game's canvas drawn over it (the pause button, the
    Get in button) takes its touches first; every other touch goes to the pads, one finger per half.
    """
    # The hint: at the bottom, in the middle, just above the banner's strip and between the pads, where
    # nothing of the HUD lies over it.
    hint = obj("FootHint", "footHint", comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                              "anchoredPosition": [0, 104], "sizeDelta": [600, 32]}},
        {"class": "Text", "fields": {"text": "Left thumb: walk   Right thumb: look   At the door: Get in",
                                     "fontSize": 20, "raycastTarget": False, "alignment": "MiddleCenter",
                                     "color": [1, 1, 1, 0.9]}}])
    return obj("FootControls", "footControls", active=False, comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        # Invisible, but it takes the touches.
        {"class": "Image", "fields": {"color": [0, 0, 0, 0]}},
        {"class": "MobileControl1", "fields": {"player": "walker", "speed": 3}},
        {"class": "FootKeyboard", "fields": {"control": "footControls"}},
    ], children=[_pad("AnalogLeft", "analogLeft", JOYSTICK_AT), _pad("LookDirection", "lookDirection", LOOK_AT),
                 hint])


def buttons(rect, caption):
    """The Get out and Get in buttons (each shown only while its move is possible)."""
    def one(name, oid, text, method, color):
        return obj(name, oid, active=False, comps=[
            rect(BUTTON_AT, BUTTON_SIZE, anchor=BUTTON_ANCHOR), {"class": "Image", "fields": {"color": r3(color)}},
            {"class": "Button", "fields": {"onClick": [
                {"target": "onFoot", "component": "OnFootMode", "method": method, "args": []}]}}],
            children=[caption(text, 24)])

    return [one("GetOutButton", "getOutButton", "Get out", "GetOut", (0.95, 0.95, 0.95, 1)),
            one("GetInButton", "getInButton", "Get in", "GetIn", (0.55, 0.9, 0.55, 1))]
