"""The street plan's layout rules (tools/worldgen/city.py): the world passes them, and plans that break them
are refused with a message naming the rule."""

import copy
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WORLDGEN = os.path.normpath(os.path.join(HERE, "..", "..", "tools", "worldgen"))
sys.path.insert(0, WORLDGEN)
sys.path.insert(0, os.path.dirname(WORLDGEN))
import city  # noqa: E402
import generate  # noqa: E402

with open(os.path.join(WORLDGEN, "world.json"), encoding="utf-8") as f:
    WORLD = json.load(f)


def small_world(**changes):
    """Two streets crossing at (0, 0), one ending there in a T at (200, 0), and one route."""
    desc = {
        "streets": {"width": 14, "alongX": [{"z": 0, "from": -150, "to": 200}],
                    "alongZ": [{"x": 0, "from": -150, "to": 300}, {"x": 200, "from": 0, "to": 500}]},
        "buses": [{"maxSpeed": 100}],
    }
    route = {"from": "A", "to": "B", "path": [[0, -150], [0, 0], [200, 0], [200, 300]]}
    route.update(changes)
    return desc, route


def lay_out(desc, route, yaw=0.0):
    plan = city.Plan(desc)
    lay = plan.route(route, yaw, {})
    return plan, [dict(route, layout=lay)]


class WorldLayout(unittest.TestCase):
    def test_the_world_keeps_every_rule(self):
        scene, routes = generate.build(WORLD)
        plan = city.Plan(WORLD)
        turns = [rd["layout"]["turns"] for rd in routes]
        self.assertEqual(len(routes), 16)
        self.assertGreaterEqual(sum(turns) / len(turns), 3.0)
        self.assertTrue(all(t >= 1 for t in turns), turns)
        for rd in routes:
            self.assertGreaterEqual(rd["layout"]["run_out"], plan.run_out_needed, rd["from"] + rd["to"])
        # Braking from 100 km/h at 7 m/s2 takes 55 m; the margin comes on top.
        self.assertAlmostEqual(plan.run_out_needed, 55.1 + city.RUN_OUT_MARGIN, delta=0.1)

    def test_pavements_stop_at_the_crossings_of_every_junction_and_t(self):
        desc, route = small_world()
        plan = city.Plan(desc)
        roads = [r for r, _, _ in plan.carriageways()]
        kinds = [k for _, _, k in plan.carriageways()]
        self.assertEqual(kinds.count("Junction"), 2)
        self.assertEqual(kinds.count("Crossing"), 6, "one on every arm: four at the crossing, two at the T")
        for p in plan.pavements():
            for r in roads:
                self.assertFalse(city.overlap(p, r), (p, r))
        # The T at (200, 0) has no arm to the east: its pavement runs on along the junction's edge.
        self.assertIn((207.0, -7.0, 210.0, 7.0), plan.pavements())

    def test_a_pavement_across_a_carriageway_is_refused(self):
        desc, route = small_world()
        plan, routes = lay_out(desc, route)
        plan.pavements = lambda: [(-20.0, -1.0, 20.0, 1.0)]
        with self.assertRaisesRegex(city.LayoutError, "crosses the carriageway"):
            city.check(plan, routes, [])


class RouteRules(unittest.TestCase):
    def test_turns_are_counted_at_junctions_from_the_way_the_bus_starts(self):
        desc, route = small_world()
        _, routes = lay_out(desc, route, yaw=0.0)  # starting north: right at (0, 0), left at (200, 0)
        self.assertEqual(routes[0]["layout"]["turns"], 2)
        _, routes = lay_out(desc, route, yaw=90.0)  # starting east: a turn more, into the first leg
        self.assertEqual(routes[0]["layout"]["turns"], 3)

    def test_broken_routes_are_refused(self):
        cases = [
            ("never turns", dict(path=[[0, -150], [0, 300]]), "never turns"),
            ("stop near the end of a street", dict(path=[[0, 0], [200, 0], [200, 480]]), "straight road after"),
            ("a leg off the streets", dict(path=[[0, 0], [150, 150]]), "no street runs"),
            ("a turn where no streets cross", dict(path=[[0, -150], [0, -100], [0, 300]]), "not a junction"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                desc, route = small_world(**change)
                with self.assertRaisesRegex(city.LayoutError, message):
                    plan, routes = lay_out(desc, route)
                    city.check(plan, routes, [])

    def test_routes_that_turn_too_seldom_on_average_are_refused(self):
        desc, route = small_world()
        plan, routes = lay_out(desc, route)  # two turns
        with self.assertRaisesRegex(city.LayoutError, "on average"):
            city.check(plan, routes, [])

    def test_a_stop_zone_reaching_into_a_junction_is_refused(self):
        desc, route = small_world(path=[[0, 300], [0, 0], [200, 0], [200, 300]])
        desc["streets"]["alongX"].append({"z": 250, "from": -150, "to": 200})
        plan = city.Plan(desc)
        lay = plan.route(route, 180.0, {})
        # The first slot is 50 m before the end of the leg, on top of the junction at (200, 250).
        with self.assertRaisesRegex(city.LayoutError, "into a junction"):
            city.check(plan, [dict(route, layout=lay)], [])


class TrafficRules(unittest.TestCase):
    def test_loops_keep_to_their_street_and_lanes(self):
        plan = city.Plan(WORLD)
        loops = WORLD["traffic"]["loops"]
        self.assertGreaterEqual(len(loops), 8)
        self.assertGreaterEqual(sum(l["cars"] for l in loops), 14)
        for loop in loops:
            st = plan.loop_street(loop)
            pts, length = plan.loop_points(loop)
            across = {round((z if st.axis == "x" else x) - st.at, 1) for x, z in pts}
            self.assertTrue({-city.LANE, city.LANE} <= across)
            self.assertTrue(all(abs(d) <= city.LANE + 0.01 for d in across))
            self.assertGreater(length, 400)
            # Forward (towards +x or +z) on the right-hand lane: the first stretch of points runs that way.
            (ax, az), (bx, bz) = pts[0], pts[1]
            self.assertGreater(bx - ax if st.axis == "x" else bz - az, 0)

    def test_stop_lines_stand_on_every_lane_into_a_junction_where_loops_cross(self):
        desc, route = small_world()
        loops = [{"street": 0, "cars": 3}, {"axis": "z", "street": 0, "cars": 3}]
        lines = city.Plan(desc).stop_lines(loops)
        self.assertEqual(len(lines), 4)  # the one crossing, four lanes in
        self.assertEqual(sorted(p for p, _, _ in lines),
                         sorted([(-7.5, -city.LANE), (7.5, city.LANE), (city.LANE, -7.5), (-city.LANE, 7.5)]))
        self.assertEqual(sorted(z for _, z, _ in lines), [False, False, True, True])
        # A loop that turns round before the junction crosses nothing there.
        self.assertEqual(city.Plan(desc).stop_lines([loops[0], dict(loops[1], to=-40)]), [])

    def test_a_loop_whose_queue_could_reach_back_into_a_junction_is_refused(self):
        desc, route = small_world()
        plan, routes = lay_out(desc, route)
        city.traffic_is_deadlock_free(plan, [{"street": 0, "cars": 6}])
        # 48.5 m of lane between the junction and the loop's turn hold three cars, not four.
        with self.assertRaisesRegex(city.LayoutError, "queue back .* into a junction"):
            city.traffic_is_deadlock_free(plan, [{"street": 0, "from": -60, "cars": 4}])

    def test_a_route_that_meets_traffic_on_too_few_streets_is_refused(self):
        desc, route = small_world()
        plan, routes = lay_out(desc, route, yaw=90.0)
        z0 = {"axis": "z", "street": 0, "cars": 2}
        city.check(plan, routes, [z0, {"street": 0, "cars": 2}])
        desc["streets"]["alongX"].append({"z": 400, "from": -150, "to": 200})
        with self.assertRaisesRegex(city.LayoutError, "fewer than two streets with traffic"):
            city.check(city.Plan(desc), routes, [z0, {"street": 400, "cars": 2}])

    def test_a_loop_turning_round_at_a_stop_is_refused(self):
        desc, route = small_world()
        plan, routes = lay_out(desc, route, yaw=90.0)  # the stop stands at (200, 250)
        near = {"street": 0, "cars": 2}
        city.check(plan, routes, [near, {"axis": "z", "street": 200, "to": 200, "cars": 2}])
        with self.assertRaisesRegex(city.LayoutError, "turns round at the stop of route A-B"):
            city.check(plan, routes, [near, {"axis": "z", "street": 200, "to": 240, "cars": 2}])

    def test_two_loops_on_one_street_are_refused(self):
        plan = city.Plan(WORLD)
        with self.assertRaisesRegex(city.LayoutError, "share a street"):
            city.check(plan, [], [{"street": 125, "cars": 2}, {"street": 125, "cars": 2}])


if __name__ == "__main__":
    unittest.main()
