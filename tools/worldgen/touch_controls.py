"""The driving screen's on-screen driving controls, for tools/worldgen/generate.py.

Three layouts follow the stored "Controller" choice (DrivingControls shows the one chosen):
Buttons (steer-left and steer-right arrows at the lower left), Steering wheel (a wheel at the lower
left that a finger turns) and Tilt (the device steers; a small mark says so). All three share the
accelerator and brake pedals at the lower right. Sizes are pixels at the 1280 x 720 reference
screen: every control is a thumb's size, well above 48 x 48, the pedals larger still. The top of
the screen and its middle stay free for the driver's readouts and the banner.

Also here: the first level's choice of the three layouts, and the steering-sensitivity row that sits
beside the layout choice on the pause screen.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from genlib import obj, r3  # noqa: E402

# Where the controls stand (centres) and how large they are, at the reference screen: the steering
# from the lower left corner, the pedals from the lower right one (so they keep to the edges on a
# wider or narrower screen).
STEER_LEFT = ((80, 165), (130, 130))
STEER_RIGHT = ((230, 165), (130, 130))
WHEEL = ((155, 185), (200, 200))
BRAKE = ((-210, 110), (120, 150))
ACCELERATOR = ((-75, 130), (120, 200))
LOWER_LEFT, LOWER_RIGHT, MIDDLE = (0, 0), (1, 0), (0.5, 0.5)

DARK = [0.1, 0.1, 0.12, 0.85]
WHITE = [1, 1, 1, 1]
INK = [0.08, 0.08, 0.1, 1]
RIM = [0.12, 0.12, 0.14, 1]


def _rect(pos, size, anchor=(0, 0)):
    return {"class": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": [0.5, 0.5], "anchoredPosition": r3(pos),
                                                  "sizeDelta": r3(size)}}


def _full():
    return {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}


def _text(text, font, color, size=None, pos=(0, 0)):
    place = _rect(pos, size, anchor=(0.5, 0.5)) if size else _full()
    return obj("Label", comps=[place, {"class": "Text", "fields": {
        "text": text, "fontSize": font, "raycastTarget": False, "alignment": "MiddleCenter", "color": color}}])


def _call(target, component, method, args=None):
    return {"target": target, "component": component, "method": method, "args": args or []}


def _pressable(name, oid, place, kind, text, color, text_color, font=26, anchor=LOWER_LEFT):
    """A control held while touched: an image that takes the pointer and a VehicleInputButton."""
    pos, size = place
    return obj(name, oid, comps=[_rect(pos, size, anchor), {"class": "Image", "fields": {"color": color}},
                                 {"class": "VehicleInputButton", "fields": {"input": kind}}],
               children=[_text(text, font, text_color)])


def _choice_button(name, pos, actions, text, size=(150, 64)):
    return obj(name, comps=[_rect(pos, size, anchor=(0.5, 0.5)),
                            {"class": "Image", "fields": {"color": [0.95, 0.95, 0.95, 1]}},
                            {"class": "Button", "fields": {"onClick": actions}}],
               children=[_text(text, 18, INK)])


def layout_choice():
    """The first level's short choice of the three layouts (shown while none is stored)."""
    def pick(name, x, index, text):
        return _choice_button(name, (x, -25), [
            _call("firstLayoutChoice", "MobileControl", "ChangeController", [index]),
            _call("drivingControls", "DrivingControls", "ReadSettings"),
            {"target": "firstLayoutChoice", "setActive": False}], text)

    return obj("LayoutChoice", "firstLayoutChoice", active=False, comps=[
        # Right of the middle and below the HUD: clear of the announcement panel at the left edge, the
        # seat-belt warning at the top and the gear control at the right edge.
        _rect((210, -20), (520, 170), MIDDLE), {"class": "Image", "fields": {"color": DARK}},
        {"class": "MobileControl"}],
        children=[_text("How do you want to steer?", 28, WHITE, size=(500, 44), pos=(0, 50)),
                  pick("ButtonsChoice", -165, 0, "Buttons"),
                  pick("WheelChoice", 0, 1, "Steering wheel"),
                  pick("TiltChoice", 165, 2, "Tilt")])


def driving_controls():
    """The DrivingControls object of the driving screen, with every layout's controls."""
    arrows = obj("Arrows", "steerArrows", comps=[_full()], children=[
        _pressable("SteerLeft", "steerLeft", STEER_LEFT, "SteerLeft", "<", DARK, WHITE, font=48),
        _pressable("SteerRight", "steerRight", STEER_RIGHT, "SteerRight", ">", DARK, WHITE, font=48),
    ])
    (wx, wy), (ww, wh) = WHEEL
    # The wheel: its touch area does not turn (so a finger keeps it), its rim does.
    wheel = obj("Wheel", "wheelLayout", active=False, comps=[_full()], children=[
        obj("SteeringWheel", "steeringWheel", comps=[
            _rect((wx, wy), (ww, wh)), {"class": "Image", "fields": {"color": [0, 0, 0, 0]}},
            {"class": "SteeringWheel", "fields": {"rim": "wheelRim", "lockAngle": 135}}],
            children=[obj("Rim", "wheelRim", comps=[
                _rect((0, 0), (ww - 40, wh - 40), anchor=(0.5, 0.5)),
                {"class": "Image", "fields": {"color": RIM, "raycastTarget": False}}], children=[
                    # Two squares a quarter turn apart make the rim an octagon.
                    obj("RimTurned", rot=[0, 0, 45], comps=[
                        _rect((0, 0), (ww - 40, wh - 40), anchor=(0.5, 0.5)),
                        {"class": "Image", "fields": {"color": RIM, "raycastTarget": False}}]),
                    obj("Hub", comps=[_rect((0, 0), (ww * 0.42, wh * 0.42), anchor=(0.5, 0.5)), {
                        "class": "Image", "fields": {"color": [0.3, 0.3, 0.34, 1], "raycastTarget": False}}]),
                    obj("TopMark", comps=[_rect((0, wh / 2 - 44), (26, 34), anchor=(0.5, 0.5)), {
                        "class": "Image", "fields": {"color": [1, 0.75, 0.1, 1], "raycastTarget": False}}]),
                ])]),
    ])
    tilt_mark = obj("TiltMark", "tiltMark", active=False, comps=[
        _rect((150, 165), (240, 60)), {"class": "Image", "fields": {"color": DARK, "raycastTarget": False}}],
        children=[_text("Tilt to steer", 24, WHITE)])
    notice = obj("NoSensorNotice", "noSensorNotice", active=False, comps=[
        _rect((0, 180), (560, 56), MIDDLE), {"class": "Image", "fields": {"color": DARK, "raycastTarget": False}}],
        children=[_text("No tilt sensor here: steer with the arrows", 24, WHITE)])
    pedals = obj("Pedals", "pedals", comps=[_full()], children=[
        _pressable("Brake", "brakePedal", BRAKE, "Brake", "BRAKE", [0.75, 0.12, 0.1, 0.95], WHITE, font=22,
                   anchor=LOWER_RIGHT),
        _pressable("Accelerator", "acceleratorPedal", ACCELERATOR, "Throttle", "GAS", [0.1, 0.45, 0.15, 0.95],
                   WHITE, font=28, anchor=LOWER_RIGHT),
    ])
    # The analog steering that the wheel and the tilt hold (never touched itself).
    steer = obj("SteerInput", "steerInput", comps=[{"class": "VehicleInputButton", "fields": {"input": "Steer"}}])
    controls = obj("Controls", "drivingButtons", comps=[_full()], children=[arrows, wheel, tilt_mark, pedals, steer])
    return obj("DrivingControls", "drivingControls", comps=[_full(), {"class": "DrivingControls", "fields": {
        "controls": "drivingButtons", "arrows": "steerArrows", "wheel": "wheelLayout", "tiltMark": "tiltMark",
        "noSensorNotice": "noSensorNotice", "layoutChoice": "firstLayoutChoice", "steerLeft": "steerLeft",
        "steerRight": "steerRight", "steerInput": "steerInput", "steeringWheel": "steeringWheel",
        "sensitivityLabel": "sensitivityLabel", "layoutButtons": ["layoutChoice0", "layoutChoice1", "layoutChoice2"]}}], children=[controls, notice, layout_choice()])


def sensitivity_row(y=115):
    """The steering-sensitivity setting, beside the layout choice on the pause screen."""
    def step(name, x, steps, text):
        return obj(name, comps=[_rect((x, y), (80, 72)), {"class": "Image", "fields": {"color": [0.95, 0.95, 0.95, 1]}},
                                {"class": "Button", "fields": {"onClick": [
                                    _call("drivingControls", "DrivingControls", "ChangeSensitivity", [steps])]}}],
                   children=[_text(text, 32, INK)])

    return obj("SteeringSensitivity", comps=[_full()], children=[
        step("LessSensitive", 490, -1, "-"),
        obj("SensitivityLabel", "sensitivityLabel", comps=[_rect((640, y), (210, 44)), {"class": "Text", "fields": {
            "text": "Steering 100%", "fontSize": 26, "raycastTarget": False, "alignment": "MiddleCenter",
            "color": WHITE}}]),
        step("MoreSensitive", 790, 1, "+"),
    ])
