"""The city's street plan: a grid of streets with junctions, the routes through it, and what stands along it.

world.json gives the streets ("streets": straight streets along x and along z), each route's turns ("path":
the junctions it goes through, from the departure city to the arrival city) and the traffic loops (city
blocks). From them this module lays out

  - the carriageways between junctions, the junction squares, the zebra crossings on every arm of a
    junction, the pavements along the streets that stop at the crossings, and pavement corners;
  - where each route's destination stop stands (on its last leg, one slot per route arriving the same way)
    and the route's waypoints;
  - street lamps, trees and buildings that keep clear of the streets and stops;
  - the traffic loops: up and down streets on the right-hand lane each way, round at the streets' dead ends
    (or where a loop says), so no two loops ever share a lane; where two loops cross, stop lines at the
    junction take turns, and cars wait at the gates' arms until the gates stand open (gates.py; see
    traffic_is_deadlock_free for why no loop of cars ever waits on each other).

check() holds the layout rules; generate.py runs it on every build, so generate.py --check fails on a plan
that breaks them. Python 3 standard library only.
"""

import math

LANE = 4.9  # where cars drive: near the kerb of the right-hand half, leaving the middle to the bus
PAVEMENT = 3.0  # the pavement's width beside the carriageway
CROSSING = 4.0  # the zebra crossing's depth along the street
KERB = 0.15  # the pavement's height
# The bus's full brake (the vehicle package's default) and the straight road a stop needs after it beyond the
# braking distance from the fleet's top speed.
BRAKE_DECELERATION = 7.0
RUN_OUT_MARGIN = 25.0
# Where destination stops stand, as distances before the arrival junction: one slot per route arriving
# along the same leg in the same direction.
ARRIVAL_SLOTS = [50.0, 90.0, 130.0, 170.0, 210.0]
MIN_TURNS_AVERAGE = 3.0
LAMP_SPACING = 60.0
ASPHALT = [0.24, 0.24, 0.26]
JUNCTION_ASPHALT = [0.25, 0.25, 0.27]
PAVING = [0.68, 0.67, 0.63]
# A clear day: a blue sky that pales to the horizon, a warm sun high in the south-west, soft ambient light
# and a light haze that takes the far end of the streets.
SKY_ZENITH = [0.30, 0.52, 0.86]
DAYLIGHT = {"skybox": "DaySky", "ambientColor": [0.62, 0.66, 0.72], "ambientIntensity": 0.48,
            "sunColor": [1.0, 0.95, 0.84], "sunIntensity": 0.85, "sunRotation": [48, 35, 0],
            "fog": True, "fogColor": [0.70, 0.78, 0.90], "fogDensity": 0.0021}


class LayoutError(Exception):
    pass


# --- small geometry (x right, z forward; yaw in degrees about y) ------------------------------------------

def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz)) % 360.0


def fwd(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def right(yaw):
    a = math.radians(yaw)
    return (math.cos(a), -math.sin(a))


def local_to_world(pos, yaw, lx, lz):
    f = fwd(yaw)
    r = right(yaw)
    return (pos[0] + r[0] * lx + f[0] * lz, pos[1] + r[1] * lx + f[1] * lz)



def _unit(dx, dz):
    L = math.hypot(dx, dz)
    return (round(dx / L), round(dz / L))


class Street:
    """A straight street: along x at `at` = z, or along z at `at` = x, from `lo` to `hi`."""

    def __init__(self, axis, at, lo, hi):
        self.axis, self.at, self.lo, self.hi = axis, float(at), float(lo), float(hi)
        self.nodes = []  # positions along the street where other streets cross it

    def point(self, s):
        return (s, self.at) if self.axis == "x" else (self.at, s)

    def along(self, p):
        return p[0] if self.axis == "x" else p[1]

    def holds(self, p, tol=0.01):
        across = p[1] if self.axis == "x" else p[0]
        return abs(across - self.at) < tol and self.lo - tol <= self.along(p) <= self.hi + tol


class Plan:
    def __init__(self, desc):
        s = desc["streets"]
        self.width = float(s["width"])
        self.streets = [Street("x", l["z"], l["from"], l["to"]) for l in s["alongX"]]
        self.streets += [Street("z", l["x"], l["from"], l["to"]) for l in s["alongZ"]]
        self.junctions = []
        for a in self.streets:
            if a.axis != "x":
                continue
            for b in self.streets:
                if b.axis == "z" and a.lo <= b.at <= a.hi and b.lo <= a.at <= b.hi:
                    a.nodes.append(b.at)
                    b.nodes.append(a.at)
                    self.junctions.append((b.at, a.at))
        for st in self.streets:
            st.nodes.sort()
        self.junction_set = set(self.junctions)
        self.top_speed = max(b["maxSpeed"] for b in desc["buses"]) / 3.6
        self.run_out_needed = self.top_speed ** 2 / (2 * BRAKE_DECELERATION) + RUN_OUT_MARGIN

    def street_of(self, a, b):
        for st in self.streets:
            if st.holds(a) and st.holds(b):
                return st
        raise LayoutError("no street runs from %s to %s" % (a, b))

    # --- pieces of the street plan, as axis-aligned rectangles (x0, z0, x1, z1) ---

    def carriageways(self):
        """(rect, yaw, kind): the asphalt between junctions (kind "Road"), the junction squares ("Junction")
        and the crossings ("Crossing", stripes across the carriageway)."""
        h = self.width / 2
        out = []
        for st in self.streets:
            cuts = [st.lo] + st.nodes + [st.hi]
            for a, b in zip(cuts[:-1], cuts[1:]):
                s0 = a + (h + CROSSING if a in st.nodes else 0.0)
                s1 = b - (h + CROSSING if b in st.nodes else 0.0)
                if s1 - s0 > 0.5:
                    out.append((self._rect(st, s0, s1, -h, h), self._yaw(st), "Road"))
            for n in st.nodes:
                for side in (-1, 1):
                    edge = n + side * h
                    if not st.lo <= edge + side * CROSSING <= st.hi:
                        continue  # the street ends at this junction (a T): no arm this side
                    out.append((self._rect(st, min(edge, edge + side * CROSSING), max(edge, edge + side * CROSSING),
                                           -h, h), self._yaw(st), "Crossing"))
        for (x, z) in self.junctions:
            out.append(((x - h, z - h, x + h, z + h), 0.0, "Junction"))
        return out

    def pavements(self):
        """Rectangles of pavement: along each side of each street between the junctions' corners, and the
        corner squares at every junction."""
        h = self.width / 2
        out = []
        for st in self.streets:
            cuts = [st.lo] + st.nodes + [st.hi]
            for a, b in zip(cuts[:-1], cuts[1:]):
                s0 = a + (h + PAVEMENT if a in st.nodes else 0.0)
                s1 = b - (h + PAVEMENT if b in st.nodes else 0.0)
                if s1 - s0 > 0.5:
                    for side in (-1, 1):
                        out.append(self._rect(st, s0, s1, side * h, side * (h + PAVEMENT)))
        for (x, z) in self.junctions:
            for sx in (-1, 1):
                for sz in (-1, 1):
                    xa, xb = sorted((x + sx * h, x + sx * (h + PAVEMENT)))
                    za, zb = sorted((z + sz * h, z + sz * (h + PAVEMENT)))
                    out.append((xa, za, xb, zb))
            # A junction with an arm missing (a T): the pavement runs on past it.
            for (dx, dz) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if not self._has_arm((x, z), (dx, dz)):
                    if dx:
                        xa, xb = sorted((x + dx * h, x + dx * (h + PAVEMENT)))
                        out.append((xa, z - h, xb, z + h))
                    else:
                        za, zb = sorted((z + dz * h, z + dz * (h + PAVEMENT)))
                        out.append((x - h, za, x + h, zb))
        return out

    def _has_arm(self, node, d):
        probe = (node[0] + d[0] * (self.width + 1), node[1] + d[1] * (self.width + 1))
        return any(st.holds(probe) for st in self.streets)

    @staticmethod
    def _yaw(st):
        return 90.0 if st.axis == "x" else 0.0

    @staticmethod
    def _rect(st, s0, s1, c0, c1):
        c0, c1 = sorted((st.at + c0, st.at + c1))
        if st.axis == "x":
            return (s0, c0, s1, c1)
        return (c0, s0, c1, s1)

    # --- routes ---

    def route(self, r, departure_yaw, slots_taken):
        """The route's legs, turns, destination stop and run-out. `slots_taken` counts the routes already
        arriving along each leg and direction."""
        path = [tuple(map(float, p)) for p in r["path"]]
        if len(path) < 2:
            raise LayoutError("route %s-%s: a path needs two junctions at least" % (r["from"], r["to"]))
        dirs = []
        for a, b in zip(path[:-1], path[1:]):
            self.street_of(a, b)
            if a == b:
                raise LayoutError("route %s-%s: a leg of no length at %s" % (r["from"], r["to"], a))
            dirs.append(_unit(b[0] - a[0], b[1] - a[1]))
        for p in path[1:-1]:
            if p not in self.junction_set:
                raise LayoutError("route %s-%s: %s is not a junction" % (r["from"], r["to"], p))
        a = math.radians(departure_yaw)
        entry = _unit(math.sin(a), math.cos(a))
        turns = sum(1 for d0, d1 in zip([entry] + dirs[:-1], dirs) if d0 != d1)
        # The stop: on the last leg, its slot's distance before the arrival.
        last_a, last_b = path[-2], path[-1]
        d = dirs[-1]
        key = (last_b, d)
        slot = slots_taken.get(key, 0)
        slots_taken[key] = slot + 1
        if slot >= len(ARRIVAL_SLOTS):
            raise LayoutError("route %s-%s: too many routes arrive along the same leg" % (r["from"], r["to"]))
        back = ARRIVAL_SLOTS[slot]
        stop = (last_b[0] - d[0] * back, last_b[1] - d[1] * back)
        st = self.street_of(last_a, last_b)
        end = st.hi if (d[0] + d[1]) > 0 else st.lo
        zone_half = 13.0
        run_out = abs(end - st.along(stop)) - zone_half
        return {"path": path, "dirs": dirs, "turns": turns, "stop": stop, "dir": d, "street": st,
                "run_out": run_out, "points": path[:-1] + [stop]}

    # --- traffic ---

    def loop_street(self, loop):
        """The street a traffic loop runs on: {"street": z} along x, or {"axis": "z", "street": x} along z."""
        axis = loop.get("axis", "x")
        st = next((s for s in self.streets if s.axis == axis and s.at == float(loop["street"])), None)
        if st is None:
            raise LayoutError("traffic loop: no street along %s at %s" % (axis, loop["street"]))
        return st

    def loop_span(self, loop):
        """Where a loop's cars turn round: 6 m short of the street's ends, or of the loop's own "from"/"to"."""
        st = self.loop_street(loop)
        return float(loop.get("from", st.lo + 6.0)), float(loop.get("to", st.hi - 6.0))

    def loop_points(self, loop):
        """Spline points for a loop up and down a street: forward (towards +x or +z) on the right-hand lane,
        round at the far end, back on the other lane and round at the near end. Returns the points and the
        loop's length."""
        st = self.loop_street(loop)
        lo, hi = self.loop_span(loop)
        # (along, across) in the street's own frame; the right-hand lane going forward lies at -LANE along x
        # and at +LANE along z (the same side, turned with the street).
        right = -LANE if st.axis == "x" else LANE
        pts = []
        n = max(2, int((hi - lo) // 100.0) + 1)
        for k in range(n + 1):
            pts.append((lo + (hi - lo) * k / n, right))
        # Round the far end: a half circle of the lanes' spacing.
        for a in (-60, 0, 60):
            r = math.radians(a)
            pts.append((hi + 4.0 + LANE * math.cos(r) * 0.9, LANE * math.sin(r) * (right / -LANE)))
        for k in range(n + 1):
            pts.append((hi - (hi - lo) * k / n, -right))
        for a in (60, 0, -60):
            r = math.radians(a)
            pts.append((lo - 4.0 - LANE * math.cos(r) * 0.9, LANE * math.sin(r) * (right / -LANE)))
        length = 2 * (hi - lo) + 2 * math.pi * LANE + 16.0
        return [self._at(st, s, c) for s, c in pts], length

    @staticmethod
    def _at(st, s, c):
        return (s, st.at + c) if st.axis == "x" else (st.at + c, s)

    def stop_lines(self, loops):
        """Where traffic of two loops crosses: at every junction both loops' streets run through, a stop line
        on each lane coming in, just short of the junction square. [(pos, alongZ, junction index)]."""
        h = self.width / 2
        spans = [(self.loop_street(l), self.loop_span(l)) for l in loops]
        out = []
        for j, (x, z) in enumerate(self.junctions):
            here = [(st, span) for st, span in spans if st.holds((x, z)) and span[0] < st.along((x, z)) < span[1]]
            if len({st.axis for st, _ in here}) < 2:
                continue
            for st, _ in here:
                n = st.along((x, z))
                right = -LANE if st.axis == "x" else LANE
                # Forward (towards +) on the right-hand lane, backward on the other.
                for side, lane in ((-1, right), (1, -right)):
                    out.append((self._at(st, n + side * (h + 0.5), lane), st.axis == "z", j))
        return out


# How far from a stop zone's middle cars may turn round.
STOP_CLEARANCE = 30.0

# A traffic car's reach: its body (4.4 m) and the front volume ahead of it (to 10.4 m ahead of its centre) --
# cars that wait in a queue stand at most this far apart, centre to centre.
CAR_REACH = 12.6


def traffic_is_deadlock_free(plan, loops):
    """Why traffic never deadlocks, checked on the plan. A car waits only on what is in its front volume: the
    car ahead on its own lane, a closed stop line, the bus, or a car of the crossing street inside a junction.
    Stop lines take turns on one clock with a clearing time between, so a car crosses only while the crossing
    street's cars are held. A car therefore stops inside a junction only if the queue ahead of it reaches back
    from the next stop line (or the loop's turn) over the whole stretch of lane between: that needs more cars
    than the stretch holds. So while every loop has fewer cars than its shortest stretch holds, no car ever
    waits inside a junction, crossing cars never wait on a car that waits, and the waits run only forward
    along each loop's own lane: a queue, never a circle (a loop's whole lane is longer still). Where a loop
    turns round, the turning car's front volume swings back over the lane it came up; a car heading the
    other way never holds another (FrontTrigger), so the car behind and the turning car do not wait on each
    other there either.

    Gates (gates.py) add one more wait: a car waits at a gate's hold line while the gate does not stand open.
    The gate opens in one second for every opener that drives into its volume, and a car held at a gate that
    stands closed and still opens it itself; only an opener leaving the volume closes it again. So a held car
    waits for the gate's motion and for the openers already past the line to drive out of the volume (cars
    driving on ahead of it or on the other lane, or the bus), never for a car that waits on it: the wait ends
    after a few seconds and cannot close a loop. A gate's volume reaches no junction, so a crossing street's
    cars never move the gate. For those seconds a queue behind a gate may reach back into a junction, as a
    queue behind any car that has just stopped; it waits on the gate, which waits on no one behind it.

    Far from the bus the cars drive without the physics (DistantTraffic); they then wait only on the car ahead
    on their own lane and on closed lines, worked out along their path, and a car near the bus waits on a
    distant car ahead on its lane in the same way. Those are waits the argument above already allows, so it
    holds for them too."""
    h = plan.width / 2
    for l in loops:
        st = plan.loop_street(l)
        lo, hi = plan.loop_span(l)
        cuts = [lo] + [n for n in st.nodes if lo < n < hi] + [hi]
        stretches = [b - a - 2 * (h + 0.5) for a, b in zip(cuts[:-1], cuts[1:])]
        shortest = min(stretches)
        if l["cars"] * CAR_REACH >= shortest:
            raise LayoutError("traffic loop on the street along %s at %s: %d cars could queue back over %.0f m "
                              "of lane into a junction" % (st.axis, l["street"], l["cars"], shortest))
    return True


def overlap(a, b, tol=0.01):
    return a[0] < b[2] - tol and b[0] < a[2] - tol and a[1] < b[3] - tol and b[1] < a[3] - tol


def check(plan, routes, loops):
    """The layout rules: raises LayoutError naming the first one broken."""
    roads = [r for r, _, _ in plan.carriageways()]
    for p in plan.pavements():
        for r in roads:
            if overlap(p, r):
                raise LayoutError("a pavement %s crosses the carriageway %s" % (p, r))
    total = 0
    for rd in routes:
        name = "%s-%s" % (rd["from"], rd["to"])
        lay = rd["layout"]
        if lay["turns"] < 1:
            raise LayoutError("route %s never turns at a junction" % name)
        total += lay["turns"]
        if lay["run_out"] < plan.run_out_needed:
            raise LayoutError("route %s: %.0f m of straight road after the stop, %.0f m needed" % (
                name, lay["run_out"], plan.run_out_needed))
        st, stop = lay["street"], lay["stop"]
        for n in st.nodes:
            if abs(st.along(stop) - n) < 13.0 + plan.width / 2 + CROSSING:
                raise LayoutError("route %s: the stop zone reaches into a junction" % name)
        if len(lay["points"]) > 8:
            raise LayoutError("route %s: more than 8 waypoints" % name)
    if routes and total / len(routes) < MIN_TURNS_AVERAGE:
        raise LayoutError("the routes turn %.1f times on average, %.1f wanted" % (total / len(routes),
                                                                                  MIN_TURNS_AVERAGE))
    streets = [plan.loop_street(l) for l in loops]
    if len(set(map(id, streets))) != len(streets):
        raise LayoutError("two traffic loops share a street")
    traffic_is_deadlock_free(plan, loops)
    # Cars turn round clear of the stops: not across the bus's way while passengers step out to the kerb.
    for l in loops:
        st = plan.loop_street(l)
        lo, hi = plan.loop_span(l)
        for rd in routes:
            stop = rd["layout"]["stop"]
            if not st.holds(stop):
                continue
            s = st.along(stop)
            if lo - 9.0 - STOP_CLEARANCE < s < lo + STOP_CLEARANCE or hi - STOP_CLEARANCE < s < hi + 9.0 + STOP_CLEARANCE:
                raise LayoutError("traffic loop on the street along %s at %s turns round at the stop of route %s-%s"
                                  % (st.axis, l["street"], rd["from"], rd["to"]))
    # Traffic in sight: every route drives along at least two streets that cars go up and down.
    for rd in routes if streets else []:
        path = rd["layout"]["path"]
        seen = {id(plan.street_of(a, b)) for a, b in zip(path[:-1], path[1:])} & set(map(id, streets))
        if len(seen) < min(2, len(streets)):
            raise LayoutError("route %s-%s drives along fewer than two streets with traffic" % (rd["from"], rd["to"]))


# --- what stands along the streets ---------------------------------------------------------------------------

def _clear_of(rect, rects, gap):
    grown = (rect[0] - gap, rect[1] - gap, rect[2] + gap, rect[3] + gap)
    return not any(overlap(grown, r) for r in rects)


def street_furniture(plan, stops):
    """Lamps on one pavement and trees on the other, along every street between junctions, clear of the
    stops and of the junction corners: [(kind, (x, z), yaw)], yaw facing the carriageway."""
    h = plan.width / 2
    out = []
    for st in plan.streets:
        cuts = [st.lo] + st.nodes + [st.hi]
        for a, b in zip(cuts[:-1], cuts[1:]):
            s0, s1 = a + (h + PAVEMENT + 6 if a in st.nodes else 4), b - (h + PAVEMENT + 6 if b in st.nodes else 4)
            n = int((s1 - s0) // LAMP_SPACING) + 1
            if s1 <= s0:
                continue
            step = (s1 - s0) / n
            for k in range(n):
                s = s0 + step * (k + 0.5)
                for side, kind, shift in ((1, "Lamp", 0.0), (-1, "Tree", step / 2)):
                    t = s + shift - step / 4
                    if not s0 <= t <= s1:
                        continue
                    off = side * (h + PAVEMENT - 0.7)
                    p = st.point(t)
                    p = (p[0], p[1] + off) if st.axis == "x" else (p[0] + off, p[1])
                    if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 22 for q in stops):
                        continue
                    # Facing the carriageway: towards the street's centre line.
                    yaw = (0.0 if off < 0 else 180.0) if st.axis == "x" else (90.0 if off < 0 else 270.0)
                    out.append((kind, p, yaw))
    return out


def building_lots(plan, stops, area, spacing=26.0):
    """Buildings in rows along the streets: [((x, z), (sx, h, sz))], each clear of the carriageways, the
    pavements and a setback, and of the stops."""
    h = plan.width / 2
    pieces = [r for r, _, _ in plan.carriageways()] + plan.pavements()
    out = []
    x0, z0, x1, z1 = area
    i = 0
    gx = 0
    x = x0
    while x <= x1:
        z = z0
        gz = 0
        while z <= z1:
            sx = 13 + ((gx * 3 + gz) % 3) * 3
            sz = 13 + ((gx + gz * 5) % 3) * 3
            hgt = 9 + ((gx * 7 + gz * 13) % 6) * 4
            rect = (x - sx / 2, z - sz / 2, x + sx / 2, z + sz / 2)
            near = min(abs((z if st.axis == "x" else x) - st.at) for st in plan.streets
                       if st.lo - 20 <= (x if st.axis == "x" else z) <= st.hi + 20)
            if (near < h + PAVEMENT + 30 and _clear_of(rect, pieces, 3.0)
                    and all(math.hypot(x - q[0], z - q[1]) > 32 for q in stops)):
                out.append(((x, z), (sx, hgt, sz)))
                i += 1
            z += spacing
            gz += 1
        x += spacing
        gx += 1
    return out
