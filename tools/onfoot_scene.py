#!/usr/bin/env python3
"""Writes the on-foot shooting level of scenes/Mission.json: its "OnFoot" root (the last root) and
the "Rifleman" template. Everything else in the file is left byte for byte as it stands.

    tools/onfoot_scene.py [scenes/Mission.json]
"""
import json
import random
import sys

ROOT = "OnFoot"
C = ROOT + "/Canvas"


def rect(l, t, r, b, anchors=(0, 0, 0, 0)):
    return {"type": "RectLayout", "anchors": list(anchors), "offsets": [l, t, r, b]}


def label(text, size=None, name="Label"):
    t = {"type": "Text", "text": text}
    if size:
        t["fontSize"] = size
    return {"name": name, "components": [{"type": "RectLayout"}, t]}


def hook(target, component, op, *args):
    h = {"target": target, "component": component, "op": op}
    if args:
        h["args"] = list(args)
    return h


def button(name, box, sprite, text, hooks, active=True, tag=None):
    n = {"name": name, "components": [rect(*box), {"type": "Image", "sprite": sprite},
                                      {"type": "Button", "onClick": hooks}],
         "children": [label(text)]}
    if not active:
        n["active"] = False
    if tag:
        n["tag"] = tag
    return n


def icon_button(name, box, sprite, icon, hooks):
    n = button(name, box, sprite, "", hooks)
    n["children"] = [{"name": "Label", "components": [{"type": "RectLayout"},
                                                      {"type": "Image", "sprite": icon, "raycastTarget": False}]}]
    return n


def image(name, box, color=None, sprite=None, anchors=(0, 0, 0, 0), **extra):
    img = {"type": "Image", "raycastTarget": False}
    if color:
        img["color"] = color
    if sprite:
        img["sprite"] = sprite
    img.update(extra)
    return {"name": name, "components": [rect(*box, anchors=anchors), img]}


def text(name, box, value, size=None):
    t = {"type": "Text", "text": value}
    if size:
        t["fontSize"] = size
    return {"name": name, "components": [rect(*box), t]}


def mesh(name, shape, material, position, scale, rotation=None):
    n = {"name": name, "position": position, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": shape, "material": material}]}
    if rotation:
        n["rotation"] = rotation
    return n


def gun_meshes(length, thick=0.07):
    return [mesh("Body", "box", "Enemy_Gun", [0, 0, 0], [thick, thick * 1.4, length]),
            mesh("Grip", "box", "Enemy_Gun", [0, -thick * 1.3, -length / 4], [thick * 0.7, thick * 2, thick])]


def hand_weapon(name, position, ammo, rate, damage, rng, length):
    return {"name": name, "active": False, "position": position,
            "components": [{"type": "AudioSource"},
                           {"type": "FirstPersonKit::Weapon", "ammo": ammo, "fireRate": rate, "damage": damage,
                            "range": rng, "shotSound": "Shot"}],
            "children": gun_meshes(length, 0.035)}


def rifleman():
    return {
        "name": "Rifleman", "tag": "Enemy",
        "components": [
            {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.7, 1.8, 0.7]},
            {"type": "FirstPersonKit::Enemy", "gun": "Rifleman/Gun", "hitPoints": 100, "maxHitPoints": 100,
             "sightRange": 26, "fieldOfView": 110, "turnSpeed": 120, "fireInterval": 1.5, "damage": 8},
        ],
        "children": [
            mesh("Legs", "box", "Enemy_Gun", [0, 0.45, 0], [0.45, 0.9, 0.3]),
            mesh("Body", "capsule", "Enemy_Hard", [0, 1.15, 0], [0.55, 0.4, 0.35]),
            mesh("Head", "sphere", "Enemy_Medium", [0, 1.65, 0], [0.28, 0.3, 0.28]),
            {"name": "Gun", "position": [0.22, 1.2, 0.35], "children": gun_meshes(0.8)},
        ],
    }


def soldier_count(level):
    return 3 + (level - 1) * 9 // 19


def level(n):
    rnd = random.Random(1000 + n)
    kids = []
    count = soldier_count(n)
    for i in range(count):
        # Rows across the far half of the arena, each soldier a few metres from its neighbours.
        x = -27 + (54 / max(1, count - 1)) * i + rnd.uniform(-2, 2) if count > 1 else 0
        z = rnd.uniform(-10, 26)
        s = {"template": "Rifleman", "name": "Soldier %d" % (i + 1), "position": [round(x, 1), 0, round(z, 1)],
             "rotation": [0, rnd.choice([180, 150, 210, 90, 270, 0]), 0]}
        fields = {"hitPoints": 100, "damage": 8 + n // 4, "sightRange": 24 + n // 2}
        if i % 3 == 1:
            fields["patrol"] = [[round(x, 1), 0, round(z, 1)], [round(x + rnd.choice([-6, 6]), 1), 0, round(z, 1)]]
        s["fields"] = {"FirstPersonKit::Enemy": fields}
        kids.append(s)
    return {"name": "Level %d" % n, "active": False, "children": kids}


def player():
    hand = [hand_weapon("Rifle", [0.16, -0.16, 0.65], 90, 6, 34, 120, 0.5),
            hand_weapon("Pistol", [0.18, -0.16, 0.45], 40, 3, 50, 60, 0.2),
            hand_weapon("Shotgun", [0.2, -0.2, 0.55], 0, 1.5, 100, 30, 0.55)]
    return {
        "name": "Player", "position": [0, 0, -30],
        "components": [
            {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6], "moving": True},
            {"type": "FirstPersonKit::Player", "head": ROOT + "/Player/Head", "hitPoints": 100, "maxHitPoints": 100,
             "weapons": [ROOT + "/Player/Head/Rifle", ROOT + "/Player/Head/Pistol"]},
        ],
        "children": [{"name": "Head", "tag": "MainCamera", "position": [0, 1.6, 0],
                      "components": [{"type": "AudioListener"},
                                     {"type": "Camera", "fieldOfView": 60, "nearClip": 0.1, "farClip": 400}],
                      "children": hand}],
    }


def field():
    kids = [{"name": "Ground", "position": [0, 0, 0], "scale": [84, 1, 84],
             "components": [{"type": "MeshRenderer", "mesh": "quad", "material": "Sand"},
                            {"type": "Environment", "sunDirection": [-0.45, -0.75, 0.5], "sunColor": [1, 0.93, 0.8],
                             "skyColor": [0.5, 0.68, 0.9], "groundColor": [0.62, 0.5, 0.34],
                             "fogColor": [0.86, 0.8, 0.68], "fogDensity": 0.008, "fogStart": 45, "fogEnd": 260}]}]
    for name, pos, size in [("North", [0, 2, 39], [80, 4, 2]), ("South", [0, 2, -39], [80, 4, 2]),
                            ("West", [-39, 2, 0], [2, 4, 80]), ("East", [39, 2, 0], [2, 4, 80])]:
        kids.append({"name": name, "position": pos, "scale": size,
                     "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "material": "Wall"}]})
    # Low crates: cover to walk round, under the eye line, so they hide nobody standing.
    for i, (x, z) in enumerate([(-10, -18), (8, -13), (-20, 2), (18, 5), (0, 12), (-7, 24), (24, 22)]):
        kids.append({"name": "Crate %d" % (i + 1), "position": [x, 0.5, z], "scale": [1.6, 1, 1.6],
                     "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "bevelbox",
                                                             "material": "Rock"}]})
    kids.append({"name": "Shotgun", "tag": "Usable", "position": [-1.0, 0.15, -27],
                 "components": [{"type": "BoxCollider", "size": [0.4, 0.3, 1.0]},
                                {"type": "FirstPersonKit::Pickup", "weapon": ROOT + "/Player/Head/Shotgun",
                                 "ammo": 12}],
                 "children": gun_meshes(0.9)})
    return {"name": "Field", "children": kids}


def canvas():
    sh = ROOT + "/ShootingHandler"
    pl = ROOT + "/Player"
    pp = C + "/PausePanel"
    controls = {"name": "Controls", "active": False, "components": [{"type": "RectLayout"}], "children": [
        image("HealthBack", [20, 100, 320, 126], color=[0.15, 0.15, 0.15, 0.8]),
        {"name": "HealthBar", "components": [rect(20, 100, 320, 126),
                                             {"type": "Image", "sprite": "BarHealth", "color": [0.3, 0.85, 0.35],
                                              "raycastTarget": False}],
         "children": [label("Health", 18)]},
        {"name": "EnemiesTxt", "components": [rect(340, 100, 600, 146), {"type": "Image", "sprite": "MessageBox",
                                                                        "raycastTarget": False},
                                              {"type": "Text", "text": "Enemies 0/0"}]},
        {"name": "TimerText", "components": [rect(620, 100, 820, 146), {"type": "Image", "sprite": "MessageBox",
                                                                       "raycastTarget": False},
                                             {"type": "Text", "text": "0/0"}]},
        icon_button("PauseBtn", [850, 100, 940, 160], "ButtonGrey", "Icon_pause",
                    [hook(sh, "ShootingHandler", "PauseResume", 0), hook(pp, "Node", "SetActive", True)]),
        {"name": "Stick", "components": [rect(40, 500, 220, 680), {"type": "Image", "sprite": "Dim"},
                                         {"type": "InputKit::VirtualStick", "knob": C + "/Controls/Stick/Knob"}],
         "children": [{"name": "Knob", "components": [rect(-35, -35, 35, 35, anchors=(0.5, 0.5, 0.5, 0.5)),
                                                      {"type": "Image", "sprite": "ButtonGrey",
                                                       "raycastTarget": False}]}]},
        button("FireBtn", [1110, 530, 1260, 680], "FireButton", "Fire", [hook(pl, "FirstPersonKit::Player", "Fire")]),
        button("WeaponBtn", [960, 580, 1090, 680], "ButtonBlue", "Next Gun",
               [hook(pl, "FirstPersonKit::Player", "SelectNextWeapon")]),
        button("DropBtn", [960, 470, 1090, 560], "ButtonGrey", "Drop",
               [hook(pl, "FirstPersonKit::Player", "DropWeapon")]),
        button("PickBtn", [1110, 400, 1260, 500], "ButtonGreen", "Pick", [hook(pl, "FirstPersonKit::Player", "Pick")],
               active=False),
    ]}
    briefing = {"name": "MissionPanel", "tag": "Hint", "components": [rect(0, 0, 0, 0, anchors=(0, 0, 1, 1)),
                                                                       {"type": "Image", "sprite": "Dim"}],
                "children": [image("Box", [290, 170, 990, 560], sprite="MessageBox"),
                             text("Title", [330, 200, 950, 260], "Mission Briefing", 34),
                             text("Message", [330, 280, 950, 420],
                                  "Enemy soldiers hold the dunes. Kill every one of them before the time runs out.", 24),
                             button("TakeWeaponBtn", [490, 450, 790, 530], "ButtonGreen", "Take Your Weapon",
                                    [hook(pl, "FirstPersonKit::Player", "SelectNextWeapon")])]}

    def panel(name, title, buttons, color):
        return {"name": name, "active": False, "components": [rect(0, 0, 0, 0, anchors=(0, 0, 1, 1)),
                                                              {"type": "Image", "color": color}],
                "children": [image("Frame", [340, 110, 940, 640], sprite="PanelFrame"),
                             text("Title", [380, 150, 900, 220], title, 36)] + buttons}

    rows = [[520, 280, 760, 350], [520, 380, 760, 450], [520, 480, 760, 550]]
    win = panel("WinPanel", "Mission Complete", [
        button("NextBtn", rows[0], "ButtonGreen", "Next", [hook(sh, "ShootingHandler", "NextBtnClicked")]),
        button("RestartBtn", rows[1], "ButtonBlue", "Restart", [hook(sh, "ShootingHandler", "RestartClicked")]),
        button("HomeBtn", rows[2], "ButtonGrey", "Home", [hook(sh, "ShootingHandler", "HomeClicked")])],
        [0, 0, 0, 0.55])
    fail = panel("FailPanel", "Mission Failed", [
        button("RestartBtn", rows[1], "ButtonBlue", "Restart", [hook(sh, "ShootingHandler", "RestartClicked")]),
        button("HomeBtn", rows[2], "ButtonGrey", "Home", [hook(sh, "ShootingHandler", "HomeClicked")])],
        [0.2, 0, 0, 0.6])
    pause = panel("PausePanel", "Game Paused", [
        button("ResumeBtn", rows[0], "ButtonGreen", "Resume",
               [hook(sh, "ShootingHandler", "PauseResume", 1), hook(pp, "Node", "SetActive", False)]),
        button("RestartBtn", rows[1], "ButtonBlue", "Restart", [hook(sh, "ShootingHandler", "RestartClicked")]),
        button("HomeBtn", rows[2], "ButtonGrey", "Home", [hook(sh, "ShootingHandler", "HomeClicked")])],
        [0, 0, 0, 0.55])
    loading = {"name": "Loading", "active": False, "components": [{"type": "RectLayout"},
                                                                  {"type": "Image", "sprite": "Loading_Desert"}],
               "children": [text("Text", [440, 600, 840, 660], "Loading...", 30)]}
    crosshair = {"name": "Crosshair", "components": [rect(-12, -1, 12, 1, anchors=(0.5, 0.5, 0.5, 0.5)),
                                                     {"type": "Image", "color": [1, 1, 1, 0.9], "raycastTarget": False}],
                 "children": [image("Upright", [-1, -12, 1, 12], color=[1, 1, 1, 0.9], anchors=(0.5, 0.5, 0.5, 0.5))]}
    return {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "InputKit::TouchLook"}],
            "children": [crosshair, controls, briefing, win, fail, pause, loading]}


def on_foot():
    handler = {"type": "ShootingHandler", "PickBtn": C + "/Controls/PickBtn", "MissionPanel": C + "/MissionPanel",
               "LevelObj": ROOT + "/Levels", "EnemiesTxt": C + "/Controls/EnemiesTxt", "Controls": C + "/Controls",
               "TimeControllerObj": ROOT + "/TimeController", "WinPanel": C + "/WinPanel",
               "FailPanel": C + "/FailPanel", "Loading": C + "/Loading", "PausePanel": C + "/PausePanel",
               "HealthBar": C + "/Controls/HealthBar"}
    return {"name": ROOT, "active": False, "children": [
        {"name": "ShootingHandler", "components": [handler]},
        {"name": "TimeController", "active": False,
         "components": [{"type": "TimeController", "timeTM": C + "/Controls/TimerText"}]},
        field(),
        player(),
        {"name": "Levels", "children": [level(n) for n in range(1, 21)]},
        canvas(),
    ]}


def indented(value, indent, width=116):
    """JSON laid out two spaces a level, each value on one line where it fits."""
    flat = json.dumps(value)
    if indent + len(flat) <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + indented(v, indent + 2, width)
                 for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + indented(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "scenes/Mission.json"
    lines = open(path).read().split("\n")
    # The on-foot root is the last of "nodes", which closes the file.
    start = next(i for i, line in enumerate(lines)
                 if line.startswith('    {"name": "%s"' % ROOT) or
                 (line == "    {" and lines[i + 1] == '      "name": "%s",' % ROOT))
    end = len(lines) - 1
    while lines[end] != "  ]":
        end -= 1
    lines[start:end] = ["    " + indented(on_foot(), 4)]
    # The template, first of "templates", one block of its own.
    top = lines.index('  "templates": {')
    if lines[top + 1].startswith('    "Rifleman": '):
        stop = next(i for i in range(top + 1, len(lines)) if lines[i] == "    },")
        del lines[top + 1:stop + 1]
    lines.insert(top + 1, '    "Rifleman": ' + indented(rifleman(), 4) + ",")
    open(path, "w").write("\n".join(lines))


if __name__ == "__main__":
    main()
