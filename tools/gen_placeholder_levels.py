#!/usr/bin/env python3
"""Writes the placeholder level scenes (assets/scenes/levelNNN.yaml) and the scene list.

A placeholder is the figure (assets/prefabs/figure.yaml) alone in a yard with everything
a level needs: the camera, the play-area walls, the drag controller with its line, the
break particles and the level's controller, and a generic solution (lift the figure and
slam it down) that wins it, so the whole loop autoplays. Files that no longer start with
the placeholder marker are real levels and are never overwritten.

    tools/gen_placeholder_levels.py            # every level that is still a placeholder
    tools/gen_placeholder_levels.py 6 7 8      # only these numbers
"""
import pathlib
import sys

MARKER = "# placeholder level: tools/gen_placeholder_levels.py writes this file"
LEVELS = 70
ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "assets" / "scenes"

GROUNDS = ["groundChecks", "ground"]
# Back wall tints, so consecutive placeholders are told apart at a glance.
TINTS = [None, "[0.96, 0.82, 0.72, 1]", "[0.76, 0.90, 0.82, 1]", "[0.82, 0.80, 0.94, 1]", "[0.95, 0.86, 0.72, 1]"]

# The camera sees the figure's plane (z = 0) from 10 units: half-height 10 * tan(28 deg)
# on the 540 x 960 window; screen points below are normalised, origin bottom-left.
CAMERA_Y = 3.2
HALF_HEIGHT = 10 * 0.5317094
HALF_WIDTH = HALF_HEIGHT * 540 / 960


# The play area: boundaryWall puts the side walls at the screen edges and the top wall
# under the interface bar, a limb's radius in, measured at the nearest depth the figure
# can reach; the front and back limits keep it within DEPTH_REACH of its own depth.
# The floor fills the bottom of the screen, so nothing of the figure lies there.
DEPTH_REACH = 0.6
LIMB_RADIUS = 0.13     # the chest's, the thickest limb
INTERFACE_BAR = 340    # canvas units: the level label, the buttons and SHOP


def play_area(depth_reach=DEPTH_REACH):
    walls = [("Left Wall", "leftWall", "[-3, 5, 0]", "[-0.5, 0, 0]", "[1, 30, 8]", ""),
             ("Right Wall", "rightWall", "[3, 5, 0]", "[0.5, 0, 0]", "[1, 30, 8]", ""),
             ("Top Wall", "topWall", "[0, 8, 0]", "[0, 0.5, 0]", "[20, 1, 8]",
              f", interfaceBarHeight: {INTERFACE_BAR}"),
             ("Front Limit", "frontWall", f"[0, 5, {-depth_reach}]", "[0, 0, -0.5]", "[20, 30, 1]", ""),
             ("Back Limit", "backWall", f"[0, 5, {depth_reach}]", "[0, 0, 0.5]", "[20, 30, 1]", "")]
    lines = []
    for name, tag, pos, center, size, extra in walls:
        radius = "" if tag in ("frontWall", "backWall") else f", limbRadius: {LIMB_RADIUS}"
        lines += [
            f"  - name: {name}",
            f"    tag: {tag}",
        ]
        if tag in ("frontWall", "backWall"):
            lines.append("    layer: Ignore Raycast")  # rays (the line's end, lasers) pass through
        lines += [
            f"    position: {pos}",
            "    components:",
            f"      - BoxCollider: {{ center: {center}, size: {size} }}",
            f"      - boundaryWall: {{ depthReach: {depth_reach}{radius}{extra} }}",
        ]
    return lines


PLAY_AREA = play_area()


def screen(x, y):
    return (round(0.5 + x / (2 * HALF_WIDTH), 3), round(0.5 + (y - CAMERA_Y) / (2 * HALF_HEIGHT), 3))


FRAME = 1 / 60
# A quick human flick: 7 screen heights per second, under the 8 the validator allows.
SLAM_SPEED = 7.0


def stroke(t0, y0, y1, speed):
    # A finger moving straight up or down from y0 to y1, starting at t0: one point a
    # frame, so the pointer never jumps. Returns [(t, y)], the first point after t0.
    duration = abs(y1 - y0) / speed
    n = max(1, round(duration / FRAME))
    return [(t0 + duration * i / n, y0 + (y1 - y0) * i / n) for i in range(1, n + 1)]


def slam(x, start):
    # Lift the figure by its chest, hold it up, then slam it into the ground below where
    # it stood with a fast downward flick.
    sx, chest = screen(x, 1.4)
    lift = [(0.0, "down", chest), (0.1, "move", 0.45), (0.2, "move", 0.60), (0.3, "move", 0.75)]
    lines = [f"  - {{ t: {start + t:.2f}, {kind}: [{sx:.3f}, {y:.2f}] }}" for t, kind, y in lift]
    flick = stroke(0.0, 0.75, 0.05, SLAM_SPEED)
    begin = 1.12 - flick[-1][0]  # the flick lands 1.12 s after the grab
    lines += [f"  - {{ t: {start + begin + t:.3f}, move: [{sx:.3f}, {y:.3f}] }}" for t, y in flick]
    return lines + [f"  - {{ t: {start + 1.4:.2f}, up: true }}"]


def solution(x):
    # The landing breaks it. A figure that survives a slam stands up again where it
    # stood, so a second slam follows; after a win it only shakes the pieces.
    return ["solution:  # lift the figure and slam it down, twice"] + slam(x, 0.5) + slam(x, 3.0)


def level(number):
    x = [0, -0.6, 0.6][number % 3]
    ground = GROUNDS[number % 2]
    tint = TINTS[number % len(TINTS)]
    wall_color = f", color: {tint}" if tint else ""
    name = f"level{number:03d}"
    lines = [
        MARKER,
        f"scene: {name}",
        "objects:",
        "  - name: Main Camera",
        "    tag: MainCamera",
        f"    position: [0, {CAMERA_Y}, -10]",
        "    components:",
        "      - Camera: { fieldOfView: 56 }",
        "      - ChangeCamFOV: { minHeight: 960, maxHeight: 2340, minFieldOfView: 56, maxFieldOfView: 66 }",
        "      - ShakeCameraZo: { enabled: false, shakeDuration: 0.5, shakeIntensity: 0.15 }",
        "  - name: Sun",
        "    rotation: [50, -30, 0]",
        "    components:",
        "      - Light: { shadows: 2, intensity: 1.05 }",
        "      - Environment: { vignette: 0.3 }",
        "  - name: Ground",
        "    tag: ground",
        "    components:",
        "      - BoxCollider: { center: [0, -0.5, 0], size: [40, 1, 40] }",
        "    children:",
        f"      - {{ name: Floor, scale: [4, 1, 4], components: [MeshRenderer: {{ mesh: plane, material: {ground} }}] }}",
        "  - name: Back Wall",
        "    position: [0, 0, 4]",
        "    components:",
        "      - BoxCollider: { center: [0, 10, 0.5], size: [40, 20, 1] }",
        "    children:",
        "      - { name: Face, position: [0, 10, 0], rotation: [-90, 0, 0], scale: [4, 1, 2],"
        f" components: [MeshRenderer: {{ mesh: plane, material: wall{wall_color} }}] }}",
        "      - { name: Skirting, position: [0, 0.15, -0.05], scale: [40, 0.3, 0.1],"
        " components: [MeshRenderer: { mesh: box, material: darkSteel }] }",
    ]
    lines += PLAY_AREA
    lines += [
        "  - prefab: figure",
        "    name: Dummy",
        f"    position: [{x}, 0, 0]",
        "  - name: Controller",
        "    components:",
        "      - NearestJointPicker: {}",
        "      - forcePointZo: { mainCamera: { ref: \"Main Camera\" }, puppet: { ref: \"Dummy/Puppet\" }, dampingFactor: 2.5 }",
        "    children:",
        "      - name: Line",
        "        components:",
        "          - LineRenderer: { startWidth: 0.07, endWidth: 0.04, startColor: \"#FFFFFF\", endColor: \"#FFFFFFB3\" }",
        "  - name: Break Particles",
        "    active: false",
        f"    position: [{x}, 0.6, 0]",
        "    components:",
        "      - ParticleSystem: { looping: false, duration: 0.5, emissionRate: 0, burstCount: 60,"
        " startSpeed: [3, 7], startSize: [0.08, 0.2], gravityModifier: 0.6,"
        " startColor: [1, 0.85, 0.2, 1], endColor: [1, 0.4, 0.1, 0], sprite: 3, additive: 0.6 }",
        "  - name: Level",
        "    components:",
        "      - LevelManager: { breakParticles: { ref: \"Break Particles\" } }",
    ]
    lines += solution(x)
    lines.append("")
    return "\n".join(lines)


def is_placeholder(path):
    if not path.exists():
        return True
    with path.open() as f:
        return f.readline().rstrip("\n") == MARKER


def write_scene_list():
    names = ["splash", "Gameplay"] + [f"level{n:03d}" for n in range(1, LEVELS + 1)]
    text = "# Build order: the splash first, then the persistent Gameplay scene, then the levels.\nscenes:\n"
    text += "".join(f"  - {n}\n" for n in names)
    (SCENES / "scenes.yaml").write_text(text)


def main(argv):
    numbers = [int(a) for a in argv] or range(1, LEVELS + 1)
    SCENES.mkdir(parents=True, exist_ok=True)
    written = 0
    for n in numbers:
        if not 1 <= n <= LEVELS:
            sys.exit(f"level number {n} is outside 1..{LEVELS}")
        path = SCENES / f"level{n:03d}.yaml"
        if is_placeholder(path):
            path.write_text(level(n))
            written += 1
    write_scene_list()
    print(f"wrote {written} placeholder level(s) and scenes.yaml")


if __name__ == "__main__":
    main(sys.argv[1:])
