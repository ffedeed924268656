"""Passenger comfort in the GamePlay scene: the rule on every bus, the HUD
meter with its face and notices, and the lines of the result screens.

Used by tools/worldgen/generate.py; Python 3 standard library only.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from genlib import obj  # noqa: E402

WHITE = [1, 1, 1, 1]
GOOD = [0.25, 0.8, 0.3, 1]
# Where the meter sits on the 1280 x 720 reference canvas: top centre, in the
# slot the driver's HUD leaves free under the countdown (driverhud.COMFORT_SLOT;
# the countdown's plate ends at y 640).
METER_POS = (640, 590)
METER_SIZE = (260, 70)


def _rect(pos, size, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"class": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": list(pivot), "anchoredPosition": list(pos),
                                                  "sizeDelta": list(size)}}


def _text(text, font, color=WHITE, alignment="MiddleCenter"):
    return {"class": "Text", "fields": {"text": text, "fontSize": font, "raycastTarget": False,
                                        "alignment": alignment, "color": list(color)}}


def bus_component():
    """The comfort rule on the bus prefab; the roads are set on each bus placed in the scene."""
    return {"class": "PassengerComfort"}


def bus_fields(road_groups):
    """The fields of the rule on a bus placed in the scene: the objects whose children are the roads."""
    return {"roads": list(road_groups)}


def meter():
    """The comfort meter of the driving screen: a face, the number, a bar, and a line for the notices."""
    return obj("ComfortMeter", "comfortMeter", comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                              "anchoredPosition": list(METER_POS),
                                              "sizeDelta": list(METER_SIZE)}},
        {"class": "Image", "fields": {"color": [0.02, 0.03, 0.05, 0.8], "raycastTarget": False}},
        {"class": "ComfortMeter", "fields": {"face": "comfortFace", "value": "comfortValue",
                                             "fill": "comfortFill", "fillImage": "comfortFill",
                                             "notice": "comfortNotice", "noticeBox": "comfortNotice"}},
    ], children=[
        obj("Face", "comfortFace", comps=[_rect((-100, 8), (52, 52)), _text("\u263a", 40, GOOD)]),
        obj("Title", comps=[_rect((-8, 21), (110, 22)), _text("Comfort", 17, alignment="MiddleLeft")]),
        obj("Value", "comfortValue", comps=[_rect((85, 21), (60, 22)), _text("100", 20, alignment="MiddleRight")]),
        obj("Bar", comps=[_rect((27, 1), (176, 12)), {"class": "Image", "fields": {
            "color": [0.25, 0.25, 0.25, 0.9], "raycastTarget": False}}], children=[
            obj("Fill", "comfortFill", comps=[
                {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                      "pivot": [0, 0.5], "sizeDelta": [0, 0]}},
                {"class": "Image", "fields": {"color": list(GOOD), "raycastTarget": False}}]),
        ]),
        obj("Notice", "comfortNotice", active=False, comps=[
            _rect((0, -22), (250, 22)), _text("", 16, [1, 0.82, 0.35, 1])]),
    ])


def causes_label(pos):
    """Under the comfort line of the level-complete screen: what cost the most comfort."""
    return obj("ComfortCauses", "comfortCauses", comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                              "anchoredPosition": list(pos), "sizeDelta": [900, 24]}},
        _text("", 17, [1, 0.85, 0.5, 1])])


def failed_reason_label(pos):
    """On the level-failed screen: why the level failed."""
    return obj("FailedReason", "failedReason", comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                              "anchoredPosition": list(pos), "sizeDelta": [1000, 44]}},
        _text("", 26, WHITE)])


# The GameManager's references to the two lines.
GAME_MANAGER_FIELDS = {"comfortCauses": "comfortCauses", "failedReason": "failedReason"}
