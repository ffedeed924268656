"""Makes a canvas authored for 1280 x 720 fit every screen from 4:3 to 21:9.

The generators lay their UI out in reference pixels of a 1280 x 720 screen,
from the bottom-left corner of the parent (anchors at 0, 0). `fit` turns that
into a layout that holds on any screen:

- The canvas scales with "Expand": the smaller of width / 1280 and
  height / 720, so the canvas is never smaller than the reference in either
  direction and nothing authored inside it leaves the screen; the spare room
  goes to the longer side.
- Each element that sits directly in a full-screen container is pinned to the
  safe area, the screen inset by SAFE_MARGIN of each side:
    "edges" (the driving screen, the menu's screens): to the nearest edge or
        corner of the safe area by where its middle lies (the left, middle or
        right part of the width, the lower, middle or upper part of the
        height), keeping its authored distance to that edge;
    "centre" (dialogs, lists): to the middle of the screen, so a panel's
        contents stay together as a block;
    "right" (a card or a column at the right): to the middle of the right
        edge, so its pieces stay together.
  `modes` names the containers that are laid out otherwise, and single
  elements as "Container/Element".
  An element as wide as the reference (a backdrop strip) stretches across the
  whole width instead.
- Elements with anchors of their own, and the contents of a control (its
  captions and lights), are left as authored.
"""

from genlib import r3

REFERENCE = (1280.0, 720.0)
SAFE_MARGIN = 0.02
# Where the left, middle and right (lower, middle, upper) parts of the reference meet.
EDGE_BAND = 0.3


def _rect_fields(o):
    for c in o.get("components", []):
        if c.get("class") == "RectTransform":
            return c.setdefault("fields", {})
    return None


def _is_container(f):
    return f.get("anchorMin") == [0, 0] and f.get("anchorMax") == [1, 1] and f.get("sizeDelta", [0, 0]) == [0, 0]


def _is_authored_point(f):
    return f.get("anchorMin", [0.5, 0.5]) == [0, 0] and f.get("anchorMax", [0.5, 0.5]) == [0, 0]


def _side(centre, size, reference, mode):
    """The anchor (0 .. 1, inset by the safe margin) and the position relative to it."""
    if mode == "right":
        return 1 - SAFE_MARGIN, centre - reference
    if mode == "edges":
        if centre < reference * EDGE_BAND:
            return SAFE_MARGIN, centre
        if centre > reference * (1 - EDGE_BAND):
            return 1 - SAFE_MARGIN, centre - reference
    return 0.5, centre - reference / 2


def _pin(f, mode):
    pos = f.get("anchoredPosition", [0, 0])
    size = f.get("sizeDelta", [100, 100])
    pivot = f.get("pivot", [0.5, 0.5])
    # The middle of the element in reference pixels.
    cx = pos[0] + (0.5 - pivot[0]) * size[0]
    cy = pos[1] + (0.5 - pivot[1]) * size[1]
    ay, py = _side(cy, size[1], REFERENCE[1], "centre" if mode == "right" else mode)
    if size[0] >= REFERENCE[0]:
        f["anchorMin"], f["anchorMax"] = [0, ay], [1, ay]
        f["sizeDelta"] = r3([0, size[1]])
        f["anchoredPosition"] = r3([0, py + (pivot[1] - 0.5) * size[1]])
        return
    ax, px = _side(cx, size[0], REFERENCE[0], mode)
    f["anchorMin"], f["anchorMax"] = [ax, ay], [ax, ay]
    f["anchoredPosition"] = r3([px + (pivot[0] - 0.5) * size[0], py + (pivot[1] - 0.5) * size[1]])


def _walk(o, mode, modes):
    for child in o.get("children", []):
        f = _rect_fields(child)
        if f is None:
            continue
        own = modes.get("%s/%s" % (o.get("name"), child.get("name")), modes.get(child.get("name"), mode))
        if _is_container(f):
            _walk(child, own, modes)
        elif _is_authored_point(f):
            _pin(f, own)


def fit(canvas, modes=None, default="edges"):
    """Fits `canvas` (a root canvas object) in place; `modes` names containers that are laid out otherwise."""
    for c in canvas.get("components", []):
        if c.get("class") == "Canvas":
            c.setdefault("fields", {}).update({"uiScaleMode": "ScaleWithScreenSize",
                                               "referenceResolution": [int(REFERENCE[0]), int(REFERENCE[1])],
                                               "screenMatchMode": "Expand"})
    _walk(canvas, default, modes or {})
    return canvas
