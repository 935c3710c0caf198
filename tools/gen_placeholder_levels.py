#!/usr/bin/env python3
"""Writes the placeholder level scenes (assets/scenes/levelNNN.yaml) and the scene list.

A placeholder is a figure stand-in on a ground with the level's controller, a camera
tagged MainCamera and a generic solution (lift the figure and drop it). Files that no
longer start with the placeholder marker are real levels and are never overwritten.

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


def figure(x):
    # Limbs as (name, mesh, material, position, rotation, scale), relative to the figure.
    parts = [
        ("Pelvis", "capsule", "dummyYellow", (0, 1.05, 0), (0, 0, 90), (0.3, 0.2, 0.3)),
        ("Torso", "capsule", "dummyYellow", (0, 1.45, 0), (0, 0, 0), (0.36, 0.26, 0.26)),
        ("Head", "sphere", "dummyYellow", (0, 2.0, 0), (0, 0, 0), (0.34, 0.38, 0.34)),
        ("Mark", "sphere", "dummyMark", (0, 2.02, -0.16), (0, 0, 0), (0.12, 0.12, 0.05)),
        ("UpperArm.L", "capsule", "dummyYellow", (-0.34, 1.52, 0), (0, 0, -20), (0.11, 0.18, 0.11)),
        ("LowerArm.L", "capsule", "dummyBlack", (-0.44, 1.18, 0), (0, 0, -8), (0.1, 0.17, 0.1)),
        ("UpperArm.R", "capsule", "dummyYellow", (0.34, 1.52, 0), (0, 0, 20), (0.11, 0.18, 0.11)),
        ("LowerArm.R", "capsule", "dummyBlack", (0.44, 1.18, 0), (0, 0, 8), (0.1, 0.17, 0.1)),
        ("UpperLeg.L", "capsule", "dummyYellow", (-0.14, 0.72, 0), (0, 0, 0), (0.14, 0.22, 0.14)),
        ("LowerLeg.L", "capsule", "dummyBlack", (-0.14, 0.26, 0), (0, 0, 0), (0.12, 0.22, 0.12)),
        ("UpperLeg.R", "capsule", "dummyYellow", (0.14, 0.72, 0), (0, 0, 0), (0.14, 0.22, 0.14)),
        ("LowerLeg.R", "capsule", "dummyBlack", (0.14, 0.26, 0), (0, 0, 0), (0.12, 0.22, 0.12)),
    ]
    lines = [
        "  - name: Dummy",
        f"    position: [{x}, 0, 0]",
        "    children:",
    ]
    for name, mesh, mat, pos, rot, scale in parts:
        lines += [
            f"      - name: {name}",
            f"        position: [{pos[0]}, {pos[1]}, {pos[2]}]",
            f"        rotation: [{rot[0]}, {rot[1]}, {rot[2]}]",
            f"        scale: [{scale[0]}, {scale[1]}, {scale[2]}]",
            "        components:",
            f"          - MeshRenderer: {{ mesh: {mesh}, material: {mat} }}",
        ]
    return lines


def level(number):
    # A little variety so consecutive placeholders are told apart at a glance.
    x = [0, -0.6, 0.6][number % 3]
    ground = GROUNDS[number % 2]
    name = f"level{number:03d}"
    lines = [
        MARKER,
        f"scene: {name}",
        "objects:",
        "  - name: Main Camera",
        "    tag: MainCamera",
        "    position: [0, 2.4, -8]",
        "    rotation: [8, 0, 0]",
        "    components:",
        "      - Camera: { fieldOfView: 60 }",
        "  - name: Sun",
        "    rotation: [50, -30, 0]",
        "    components:",
        "      - Light: { shadows: 2 }",
        "      - Environment: {}",
        "  - name: Ground",
        "    tag: ground",
        "    components:",
        f"      - MeshRenderer: {{ mesh: plane, material: {ground} }}",
        "  - name: Back Wall",
        "    position: [0, 5, 5]",
        "    rotation: [-90, 0, 0]",
        "    components:",
        "      - MeshRenderer: { mesh: plane, material: wall }",
    ]
    lines += figure(x)
    lines += [
        "  - name: Break Particles",
        "    active: false",
        f"    position: [{x}, 1.6, 0]",
        "    components:",
        "      - ParticleSystem: { looping: false, duration: 0.5, emissionRate: 0, burstCount: 40,"
        " startSpeed: [3, 6], startSize: [0.08, 0.18], gravityModifier: 0.6,"
        " startColor: [1, 0.8, 0.1, 1], endColor: [1, 0.4, 0.1, 0], sprite: 3, additive: 0.6 }",
        "  - name: Level",
        "    components:",
        "      - LevelManager: { breakParticles: { ref: \"Break Particles\" } }",
        "solution:  # lift the figure and drop it",
        "  - { t: 0.5, down: [0.50, 0.45] }",
        "  - { t: 0.9, move: [0.50, 0.90] }",
        "  - { t: 1.3, up: true }",
        "",
    ]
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
