"""The revenue statement of the level-complete screen and the lines of the level-failed screen.

Each amount of the statement stands beside its caption, so that a player can tell the fares from the
comfort money and the time bonus; the lines stand far enough apart that the comfort line's causes
(a small line just under it) never touch the amounts above and below. Reference pixels of the
1280 x 720 screen, centred as the rest of the result screens. Used by generate.py.
"""

from genlib import obj

# The heights of the lines, from the top.
TITLE_Y = 620
CITIES_Y = 560
DISTANCE_Y = 500
CASH_Y = 450
COMFORT_Y = 400
CAUSES_Y = 368
BONUS_Y = 326
TOTAL_Y = 270
# The cities' names: left and right of the middle, apart.
CITY_X = (510, 770)
CITY_SIZE = (250, 40)
# The amounts stand right of the middle, their captions end left of it.
AMOUNT_X = 760
AMOUNT_SIZE = (220, 40)
CAPTION_X = 500
CAPTION_SIZE = (260, 40)

CAPTIONS = [("Distance", DISTANCE_Y), ("Fares", CASH_Y), ("Passengers' comfort", COMFORT_Y),
            ("Time bonus", BONUS_Y), ("Total", TOTAL_Y)]


def _label(name, pos, size, text, font, color, alignment, oid=None):
    return obj(name, oid, comps=[
        {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                              "anchoredPosition": list(pos), "sizeDelta": list(size)}},
        {"class": "Text", "fields": {"text": text, "fontSize": font, "raycastTarget": False,
                                     "alignment": alignment, "color": list(color)}}])


def title(name, text, y=TITLE_Y):
    return _label(name, (640, y), (500, 52), text, 40, (1, 1, 1, 1), "MiddleCenter")


def captions():
    """The captions left of the statement's amounts."""
    out = []
    for text, y in CAPTIONS:
        font = 26 if text == "Total" else 22
        out.append(_label(text.replace(" ", "").replace("'", "") + "Caption", (CAPTION_X, y), CAPTION_SIZE,
                          text, font, (0.85, 0.88, 0.95, 1), "MiddleRight"))
    return out


def amount(name, oid, y, font=24):
    """One amount of the statement (the game writes "$ ..." or "... KM" into it), right of its caption."""
    return _label(name, (AMOUNT_X, y), AMOUNT_SIZE, "", font, (1, 1, 1, 1), "MiddleLeft", oid)


def city(name, oid, side, y=CITIES_Y):
    """The city the route starts in (side 0) or ends in (side 1)."""
    return _label(name, (CITY_X[side], y), CITY_SIZE, "", 24, (1, 1, 1, 1), "MiddleCenter", oid)
