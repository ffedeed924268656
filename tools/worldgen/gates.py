"""The gates across the streets: where each stands, its opening volume and the traffic's hold lines at it.

A gate (world.json "gates") stands on the street between two junctions, "at" metres from the first. Its
moving part lies across the carriageway from the right-hand kerb; a trigger volume of ZONE centred on it opens
the gate for every vehicle carrying an opener (the bus and the traffic cars) and closes it as one leaves.
On every lane of a traffic loop that passes the gate, a hold line (GateTrafficLine) stands just short of the
moving part: closed while the gate does not stand open, so a car waits at the arm rather than driving through
it, and the cars behind queue up behind it. A held car opens a gate that stands closed and still; see
city.traffic_is_deadlock_free for why a wait at a gate always ends.

check() holds the gates' rules; generate.py runs it on every build. Python 3 standard library only.
"""

import math

import city
from genlib import obj, r3

# The opening volume: across the street, its height, along the street (centred on the gate).
ZONE = [16, 5, 70]
# The hold line's middle, this far short of the gate's moving part; across one lane, 1 m deep, at the height
# of the cars' front volumes and above their bodies (as the junctions' stop lines). A car's front volume
# reaches 2.4 m past its nose, so a car held here stands with its nose some 9 m short of the gate, and a car
# whose front volume has passed the line is through the gate before the line can catch it under the arm.
HOLD = 1.0
LINE_SIZE = [2.8, 0.6, 1.0]
LINE_HEIGHT = 2.4
# Room the loops' cars need to turn round, from the end of their span.
TURN_ROOM = 9.0


def where(gate, junctions):
    """The gate's point on the street and its yaw (the way from the first junction to the second)."""
    a, b = junctions[gate["on"][0]], junctions[gate["on"][1]]
    d = math.hypot(b[0] - a[0], b[1] - a[1])
    t = gate["at"] / d
    p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
    return p, city.yaw_of(b[0] - a[0], b[1] - a[1])


def passing_loops(plan, loops, p):
    """The traffic loops whose cars drive past point p: on its street, within the span they drive."""
    out = []
    for l in loops:
        st = plan.loop_street(l)
        lo, hi = plan.loop_span(l)
        if st.holds(p) and lo < st.along(p) < hi:
            out.append(l)
    return out


def hold_lines(plan, loops, p, yaw):
    """[(pos, yaw)]: a hold line on each lane of a passing loop, short of the gate the way its cars come."""
    if not passing_loops(plan, loops, p):
        return []
    # The right-hand lane of each way: going along yaw it lies to the right, coming back to the left.
    return [(city.local_to_world(p, yaw, city.LANE, -HOLD), yaw), (city.local_to_world(p, yaw, -city.LANE, HOLD), (yaw + 180.0) % 360.0)]


def line_objects(plan, loops, p, yaw, name, zone_id):
    """The scene objects of the gate's hold lines, each waiting for the gate on the object `zone_id`."""
    return [obj("%sHoldLine%d" % (name, k), pos=[q[0], 0, q[1]], rot=[0, r3(y), 0], comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": LINE_SIZE, "center": [0, LINE_HEIGHT, 0]}},
        {"class": "GateTrafficLine", "fields": {"gate": zone_id}}])
        for k, (q, y) in enumerate(hold_lines(plan, loops, p, yaw))]


def check(plan, loops, gates, junctions):
    """The gates' rules: raises city.LayoutError naming the first one broken.

    - A gate stands on a street, and its volume reaches no junction square: only the cars of the gate's own
      street open and close it (a crossing street's cars never drive through it), and no car waits at a gate
      inside a junction.
    - Where a loop passes a gate, its cars turn round clear of the gate's volume.
    """
    h = plan.width / 2
    for g in gates:
        p, _ = where(g, junctions)
        street = next((st for st in plan.streets if st.holds(p)), None)
        if street is None:
            raise city.LayoutError("gate %s stands on no street" % g["name"])
        s = street.along(p)
        for n in street.nodes:
            if abs(s - n) < ZONE[2] / 2 + h:
                raise city.LayoutError("gate %s: its volume reaches into the junction at %s" % (
                    g["name"], street.point(n)))
        for l in passing_loops(plan, loops, p):
            lo, hi = plan.loop_span(l)
            if min(s - lo, hi - s) < ZONE[2] / 2 + TURN_ROOM:
                raise city.LayoutError("gate %s: the traffic loop on the street along %s at %s turns round "
                                       "inside its volume" % (g["name"], street.axis, l["street"]))
