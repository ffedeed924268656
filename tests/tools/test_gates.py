"""The gates of the street plan (tools/worldgen/gates.py): hold lines on every lane of the traffic that passes
a gate, short of it the way the cars come, and the rules that keep a gate's volume clear of the junctions and
of the loops' turns."""

import json
import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WORLDGEN = os.path.normpath(os.path.join(HERE, "..", "..", "tools", "worldgen"))
sys.path.insert(0, WORLDGEN)
sys.path.insert(0, os.path.dirname(WORLDGEN))
import city  # noqa: E402
import gates  # noqa: E402
import generate  # noqa: E402

with open(os.path.join(WORLDGEN, "world.json"), encoding="utf-8") as f:
    WORLD = json.load(f)

# Two streets along x crossed by two along z, 300 m apart; a gate on the first street.
DESC = {"streets": {"width": 14, "alongX": [{"z": 0, "from": -100, "to": 400}],
                    "alongZ": [{"x": 0, "from": -100, "to": 100}, {"x": 300, "from": -100, "to": 100}]},
        "buses": [{"maxSpeed": 100}]}
JUNCTIONS = {"West": (0, 0), "East": (300, 0)}


def gate(at, on=("West", "East")):
    return {"name": "Barrier", "on": list(on), "at": at, "kind": "swing", "value": 80}


class HoldLines(unittest.TestCase):
    def test_a_line_on_each_lane_short_of_the_gate_the_way_its_cars_come(self):
        plan = city.Plan(DESC)
        loops = [{"street": 0, "cars": 4}]
        for on, at, expected in [
            (("West", "East"), 150, [((149.0, -city.LANE), 90.0), ((151.0, city.LANE), 270.0)]),
            (("East", "West"), 150, [((151.0, city.LANE), 270.0), ((149.0, -city.LANE), 90.0)]),
        ]:
            with self.subTest(on=on):
                p, yaw = gates.where(gate(at, on), JUNCTIONS)
                lines = [((round(q[0], 3), round(q[1], 3)), round(y, 3))
                         for q, y in gates.hold_lines(plan, loops, p, yaw)]
                self.assertEqual(lines, expected)
                # Each stands on a loop lane: the way it faces, the right-hand lane.
                pts, _ = plan.loop_points(loops[0])
                self.assertTrue({round(q[1], 3) for q, _ in lines} <= {round(z, 3) for _, z in pts})

    def test_no_lines_where_no_traffic_passes(self):
        plan = city.Plan(DESC)
        p, yaw = gates.where(gate(150), JUNCTIONS)
        self.assertEqual(gates.hold_lines(plan, [], p, yaw), [])
        # A loop that turns round before it reaches the gate.
        self.assertEqual(gates.hold_lines(plan, [{"street": 0, "to": 120, "cars": 2}], p, yaw), [])

    def test_every_gate_of_the_world_holds_the_cars_of_both_lanes(self):
        scene, _ = generate.build(WORLD)
        objs = {o.get("name"): o for o in scene["objects"]}
        for g in WORLD["gates"]:
            with self.subTest(g["name"]):
                lines = objs[g["name"] + "HoldLines"]["children"]
                self.assertEqual(len(lines), 2)
                zone = g["name"][0].lower() + g["name"][1:] + "Zone"
                for line in lines:
                    comps = {c["class"]: c for c in line["components"]}
                    self.assertEqual(comps["GateTrafficLine"]["fields"]["gate"], zone)
                    self.assertTrue(comps["BoxCollider"]["fields"]["isTrigger"])


class MovingParts(unittest.TestCase):
    def test_closed_they_lie_across_the_road_and_open_out_of_its_way(self):
        """Closed, a gate's moving part spans the carriageway from its kerb; the barrier arm swings up about
        its local z (a positive turn takes local +x towards +y) and the railing slides out past the kerb."""
        scene, _ = generate.build(WORLD)
        objs = {o.get("id"): o for o in scene["objects"]}
        J = {k: tuple(v) for k, v in WORLD["junctions"].items()}
        h = WORLD["streets"]["width"] / 2
        for g in WORLD["gates"]:
            with self.subTest(g["name"]):
                gid = g["name"][0].lower() + g["name"][1:]
                frame, zone = objs[gid], objs[gid + "Zone"]
                part = next(c for c in frame["children"] if c.get("id") == gid + "Part")
                shape = next(c for c in part["components"] if c["class"] == "MeshShape")["fields"]
                barrier = next(c for c in zone["components"] if c["class"] == "GateStopBarrier")["fields"]
                p, yaw = gates.where(g, J)
                fx, _, fz = frame["transform"]["position"]
                a = math.radians(frame["transform"]["rotation"][1])
                right = (math.cos(a), -math.sin(a))  # where the frame's local +x points

                def across(local_x):
                    """How far right of the street's middle (the way of the gate) a point of local x lies."""
                    wx, wz = fx + right[0] * local_x, fz + right[1] * local_x
                    r = math.radians(yaw)
                    return (wx - p[0]) * math.cos(r) - (wz - p[1]) * math.sin(r)

                cx, half = shape["center"][0], shape["size"][0] / 2
                ends = sorted([across(cx - half), across(cx + half)])
                self.assertLess(ends[0], -h + 1.0, "the closed part reaches the far kerb")
                self.assertGreater(ends[1], h - 1.0, "it starts at the near kerb")
                if barrier["isGateStoper"]:
                    self.assertGreater(cx * math.sin(math.radians(barrier["Value"])), 0, "the arm swings up")
                if barrier["isRailingGate"]:
                    opened = sorted([across(cx - half + barrier["Value"]), across(cx + half + barrier["Value"])])
                    self.assertGreater(opened[0], h, "the open railing stands clear of the carriageway")


class GateRules(unittest.TestCase):
    def test_the_world_keeps_them(self):
        plan = city.Plan(WORLD)
        J = {k: tuple(v) for k, v in WORLD["junctions"].items()}
        gates.check(plan, WORLD["traffic"]["loops"], WORLD["gates"], J)

    def test_broken_gates_are_refused(self):
        plan = city.Plan(DESC)
        loops = [{"street": 0, "cars": 4}]
        cases = [
            ("a volume reaching into a junction", [gate(40)], loops, "reaches into the junction"),
            ("a loop turning round inside the volume", [gate(150)], [{"street": 0, "to": 170, "cars": 2}],
             "turns round inside"),
            ("off the streets", [dict(gate(150), on=["West", "North"])], loops, "stands on no street"),
        ]
        for name, gs, ls, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(city.LayoutError, message):
                    gates.check(plan, ls, gs, dict(JUNCTIONS, North=(0, 300)))
        gates.check(plan, loops, [gate(150)], JUNCTIONS)


if __name__ == "__main__":
    unittest.main()
