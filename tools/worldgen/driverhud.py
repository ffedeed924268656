"""The driver's HUD on the driving screen: speed, distance to the stop, the countdown, the "Stop here"
cue and the marker toward an off-screen stop (the DriverHud component).

Reference pixels of a 1280 x 720 screen from the bottom-left, as the rest of the driving screen; the
canvas fit pins each piece to its edge of the safe area. The top row: speed and distance at the left,
the countdown in the middle, the pause button at the right. Below the countdown a slot of
COMFORT_SLOT stays free for the passenger-comfort meter.
"""

from genlib import obj, r3

WHITE = [1, 1, 1, 1]
DARK = [0.08, 0.08, 0.1, 1]
PLATE = [0.05, 0.07, 0.11, 0.82]
WARNING = [1, 0.27, 0.23, 1]
# Left free below the countdown: centre and size, reference pixels.
COMFORT_SLOT = ((640, 590), (260, 70))
# Where the marker toward an off-screen stop may stand: the safe area less the control columns at the
# sides, the top row and the bottom rows with the driving controls (left, right, top, bottom, reference px).
MARKER_INSETS = (170, 180, 130, 250)


def _rect(pos, size, anchor=(0, 0)):
    return {"class": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": [0.5, 0.5], "anchoredPosition": r3(pos),
                                                  "sizeDelta": r3(size)}}


def _text(text, font, color=WHITE, align="MiddleCenter"):
    return {"class": "Text", "fields": {"text": text, "fontSize": font, "raycastTarget": False,
                                        "alignment": align, "color": list(color)}}


def _plate(name, oid, pos, size, color, children, active=True):
    return obj(name, oid, active=active, comps=[_rect(pos, size), {"class": "Image", "fields": {
        "color": list(color), "raycastTarget": False}}], children=children)


def _inside(name, oid, pos, size, text, font, color=WHITE, align="MiddleCenter"):
    """A label inside a plate, at `pos` from the plate's middle."""
    return obj(name, oid, comps=[_rect(pos, size, anchor=(0.5, 0.5)), _text(text, font, color, align)])


def countdown():
    """The countdown: minutes and seconds (the Timer's labels "mins" and "secs"), large, on a dark plate."""
    return _plate("Countdown", "countdown", (640, 674), (210, 68), PLATE, [
        _inside("Mins", "mins", (-52, 0), (86, 60), "00", 48),
        _inside("Colon", "countdownColon", (0, 3), (18, 60), ":", 48),
        _inside("Secs", "secs", (52, 0), (86, 60), "00", 48),
    ])


def hud(controller, marker_stop_text="STOP"):
    """The HUD's objects and its component (on the first object); `controller` is the GameController's id."""
    speed = _plate("SpeedPanel", "speedPanel", (110, 674), (150, 68), PLATE, [
        _inside("Speed", "speedText", (-16, 0), (90, 60), "0", 40),
        _inside("Unit", None, (46, -9), (52, 28), "km/h", 18),
    ])
    distance = _plate("DistancePanel", "distancePanel", (305, 674), (220, 68), PLATE, [
        _inside("Distance", "distanceText", (0, 11), (210, 38), "", 28),
        _inside("Caption", "distanceCaption", (0, -19), (210, 24), "", 16),
    ])
    stop_cue = _plate("StopCue", "stopCue", (640, 410), (340, 72), [1, 0.85, 0.1, 0.95], [
        _inside("Text", None, (0, 0), (330, 64), "Stop here", 38, DARK)], active=False)
    marker = _plate("DestinationMarker", "destinationMarker", (640, 360), (116, 48), [0.75, 0.08, 0.08, 1], [
        _inside("Text", "markerText", (0, 0), (112, 44), marker_stop_text, 24)], active=False)
    left, right_, top, bottom = MARKER_INSETS
    area = obj("MarkerArea", "markerArea", comps=[{"class": "RectTransform", "fields": {
        "anchorMin": [0.02, 0.02], "anchorMax": [0.98, 0.98], "sizeDelta": [-(left + right_), -(top + bottom)],
        "anchoredPosition": [(left - right_) / 2, (bottom - top) / 2]}}])
    return obj("DriverHud", "driverHud", comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"class": "DriverHud", "fields": {
            "gameController": controller, "timer": controller, "speedText": "speedText",
            "distanceText": "distanceText", "distanceCaption": "distanceCaption",
            "countdownTexts": ["mins", "countdownColon", "secs"], "destinationMarker": "destinationMarker",
            "markerText": "markerText", "markerArea": "markerArea",
            "stopCue": "stopCue", "countdownColor": WHITE, "warningColor": WARNING, "warningSeconds": 10}},
    ], children=[countdown(), speed, distance, stop_cue, area, marker])
