"""The driver's cab of a bus: windscreen and side windows, dashboard with the speed dial and the
warning lights, the steering wheel, the front door leaf, the mirrors, and the driver's eye.

All of it is one object, "Cab", a child of the bus placed at the front face of its body (z = 0 there,
the cab reaching back along -z); generate.py moves it to each bus's own front. The cab stays in the
scene inside the bus's body; CabView switches the body off while the driving camera shows the cabin
view from "DriverEye". Used by generate.py.
"""

from genlib import obj, r3

INTERIOR = [0.22, 0.23, 0.26]
TRIM = [0.1, 0.1, 0.12]
CEILING = [0.68, 0.68, 0.7]
GLASS = [0.6, 0.78, 0.9, 0.1]
FRAME = [0.16, 0.16, 0.18]

# The driver's eye, in the cab's space, and the cabin view's field of view (degrees, vertical).
EYE = [-0.7, 2.2, -1.35]
EYE_PITCH = 6
CABIN_FOV = 72


def _shape(shape, size, color, center=(0, 0, 0), rotation=None, unlit=False):
    fields = {"shape": shape, "size": r3(size), "center": r3(center), "color": r3(color)}
    if rotation:
        fields["rotation"] = r3(rotation)
    if unlit:
        fields["unlit"] = True
    return {"class": "MeshShape", "fields": fields}


def _part(name, pos, size, color, shape="Box", oid=None, rot=None, comps=None, children=None, unlit=False):
    return obj(name, oid, pos=pos, rot=rot, comps=[_shape(shape, size, color, unlit=unlit)] + (comps or []),
               children=children)


def _shell():
    """Windscreen, pillars, roof, side walls and windows (the right front is the door's)."""
    return [
        _part("Windscreen", [0, 2.08, -0.02], [2.36, 1.48, 0.02], GLASS),
        _part("PillarLeft", [-1.21, 2.08, -0.06], [0.07, 1.56, 0.1], FRAME),
        _part("PillarRight", [1.21, 2.08, -0.06], [0.07, 1.56, 0.1], FRAME),
        _part("Header", [0, 2.97, -0.07], [2.5, 0.3, 0.14], FRAME),
        _part("Ceiling", [0, 3.1, -1.5], [2.5, 0.06, 3.0], CEILING),
        _part("Floor", [0, 0.12, -1.5], [2.44, 0.05, 3.0], TRIM),
        _part("WallLeft", [-1.22, 0.72, -1.5], [0.06, 1.25, 3.0], INTERIOR),
        _part("WallLeftTop", [-1.22, 2.95, -1.5], [0.06, 0.3, 3.0], INTERIOR),
        _part("WindowLeft", [-1.23, 2.08, -1.5], [0.02, 1.45, 2.9], GLASS),
        _part("WallRight", [1.22, 0.72, -2.08], [0.06, 1.25, 1.85], INTERIOR),
        _part("WallRightTop", [1.22, 2.95, -1.5], [0.06, 0.3, 3.0], INTERIOR),
        _part("WindowRight", [1.23, 2.08, -2.08], [0.02, 1.45, 1.85], GLASS),
        _part("DoorPillar", [1.2, 1.45, -1.18], [0.08, 2.6, 0.08], FRAME),
    ]


def _dashboard():
    """The dashboard, and on its pod the speed dial with its needle and the three warning lights.

    The pod faces the driver: its face is its local +Y, its top edge its local +Z.
    """
    lamps = [("SeatBeltLamp", "cabSeatBeltLamp", -0.01), ("HandbrakeLamp", "cabHandbrakeLamp", 0.065),
             ("EngineLamp", "cabEngineLamp", 0.14)]
    lamp_objs = [_part(name, [x, 0.035, 0.02], [0.055, 0.01, 0.055], [0.18, 0.18, 0.2], "Cylinder", oid=oid,
                       unlit=True) for name, oid, x in lamps]
    needle = obj("Needle", "cabNeedle", pos=[0, 0.012, 0], comps=[
        _shape("Box", [0.014, 0.008, 0.095], [0.95, 0.15, 0.1], center=[0, 0, 0.042], unlit=True),
        {"class": "Speedometer", "fields": {"vehicle": "root", "maxSpeed": 100, "minAngle": -120,
                                            "maxAngle": 120}}])
    dial = _part("SpeedDial", [-0.17, 0.035, 0], [0.22, 0.01, 0.22], [0.92, 0.92, 0.9], "Cylinder", unlit=True,
                 children=[needle, _part("Hub", [0, 0.014, 0], [0.03, 0.01, 0.03], TRIM, "Cylinder")])
    pod = _part("InstrumentPod", [-0.3, 1.66, -0.35], [0.56, 0.06, 0.27], [0.05, 0.05, 0.06], oid="cabPod",
                rot=[-50, 0, 0], comps=[{"class": "CabWarningLights", "fields": {
                    "vehicle": "root", "seatBeltLamp": "cabSeatBeltLamp", "handbrakeLamp": "cabHandbrakeLamp",
                    "engineLamp": "cabEngineLamp"}}], children=[dial] + lamp_objs)
    return [_part("Dashboard", [0, 1.1, -0.45], [2.44, 0.5, 0.85], TRIM), pod]


def _steering_wheel():
    """The wheel on its column, which leans forward and down into the dashboard; the wheel turns about
    the column (its local Z). A bright mark on the rim's top shows how far it is turned."""
    wheel = obj("SteeringWheel", "cabSteeringWheel", comps=[
        _shape("Wheel", [0.045, 0.46, 0.46], [0.08, 0.08, 0.08], rotation=[0, 90, 0]),
        {"class": "CabSteeringWheel", "fields": {"vehicle": "root", "ratio": 12}}], children=[
        _part("Spoke", [0, -0.05, -0.01], [0.42, 0.035, 0.03], [0.15, 0.15, 0.16]),
        _part("SpokeLow", [0, -0.13, -0.01], [0.035, 0.16, 0.03], [0.15, 0.15, 0.16]),
        _part("TopMark", [0, 0.21, -0.03], [0.06, 0.045, 0.03], [0.95, 0.75, 0.2], unlit=True),
    ])
    return obj("SteeringColumn", "cabSteeringColumn", pos=[EYE[0], 1.66, -0.72], rot=[37, 0, 0], comps=[
        _shape("Cylinder", [0.07, 0.5, 0.07], TRIM, center=[0, 0, 0.27], rotation=[90, 0, 0])], children=[wheel])


def _door():
    """The front door leaf at the right front, moving as the bus's own door leaf moves."""
    return obj("CabDoor", "cabDoor", pos=[1.18, 0.15, -0.06], comps=[
        {"class": "DoorLeafMirror", "fields": {"source": "frontDoor"}}], children=[
        _part("DoorPanel", [0, 0.5, -0.55], [0.06, 1.0, 1.08], [0.3, 0.3, 0.34]),
        _part("DoorGlass", [0, 1.8, -0.55], [0.02, 1.56, 1.0], GLASS),
        _part("DoorTop", [0, 2.6, -0.55], [0.06, 0.07, 1.08], FRAME),
        _part("DoorEdgeFront", [0, 1.3, -0.03], [0.06, 2.6, 0.06], FRAME),
        _part("DoorEdgeBack", [0, 1.3, -1.07], [0.06, 2.6, 0.06], FRAME),
    ])


def _mirrors():
    """The outside mirrors, on arms from the front corners, their faces towards the driver."""
    def mirror(name, arm, post, head):
        return obj(name, children=[
            _part("Arm", arm[0], arm[1], FRAME),
            _part("Post", post[0], post[1], FRAME),
            _part("Head", head, [0.22, 0.42, 0.05], FRAME, children=[
                _part("Glass", [0, 0, -0.03], [0.18, 0.37, 0.01], [0.62, 0.72, 0.8], unlit=True)]),
        ])

    return [
        mirror("MirrorLeft", ([-1.4, 2.45, 0.05], [0.3, 0.04, 0.04]), ([-1.55, 2.45, 0.2], [0.04, 0.04, 0.32]),
               [-1.55, 2.1, 0.35]),
        mirror("MirrorRight", ([1.35, 2.45, 0.05], [0.2, 0.04, 0.04]), ([1.45, 2.45, 0.42], [0.04, 0.04, 0.76]),
               [1.5, 2.1, 0.8]),
    ]


def cab(front):
    """The cab object, `front` ahead of the bus's middle."""
    eye = obj("DriverEye", "driverEye", pos=EYE, rot=[EYE_PITCH, 0, 0])
    return obj("Cab", "cab", pos=[0, 0, r3(front)], children=[eye] + _shell() + _dashboard() + [
        _steering_wheel(), _door()] + _mirrors())


def bus_components():
    """What the bus itself carries for its cab: CabView, which hides the body (and the seated driver,
    whose eyes the camera is) in the cabin view."""
    return [{"class": "CabView", "fields": {"camera": "drivingCam", "body": "root", "hiddenInCab": ["seatedDriver"]}}]


def camera_fields():
    """The driving camera's cabin view: from the driver's eye, a little wider."""
    return {"cabinPoint": "driverEye", "cabinFieldOfView": CABIN_FOV}


def instance_overrides(length):
    """Per bus: the cab at the front of its body; the warning lights read the cabin's controls."""
    return {"cab": {"transform": {"position": r3([0, 0, length / 2])}},
            "cabPod": {"fields": {"CabWarningLights": {"seatBelt": "seatBeltButton",
                                                       "handBrake": "handbrakeButton"}}}}
