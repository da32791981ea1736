#!/usr/bin/env python3
"""Turns the repeated objects of the scene files into instances of the prefabs in scenes/prefabs/.

An object is an instance of a prefab when its components start with the prefab's component types and its
children start with the prefab's children (same names, same shapes, recursively). The instance keeps its
own header (id, name, tag, active, transform), and every value that differs from the prefab's, or that
the prefab lacks, goes into "set" ("Child/Component.field", "Child.position"); components and children
after the prefab's stay on the instance. A prefab file that exists is used as it is; a missing one is
made from the objects that match it (each value the most common among them, each key one they all have).
Run `wardfive fmt scenes` afterwards, and compare `wardfive dump` of every scene before and after.

    tools/extract_prefabs.py [SCENES_DIR]
"""
import collections
import copy
import glob
import json
import os
import sys

# Prefab name -> (component types, names of the children); the shape of each child is learnt from the
# scenes. Listed composite first: an object takes the first prefab it matches.
PREFABS = [
    ("Player", ["CharacterController", "AudioSource", "FirstPersonControllerNonNameSpace"], ["FirstPersonCharacter"]),
    ("PauseMenuUI", ["RectTransform", "Image"], ["PauseTitle", "Resume", "Title", "Quit"]),
    ("MenuButton", ["RectTransform", "Image", "Button"], ["Label"]),
    ("LoadingScreen", ["RectTransform", "Image"], ["LoadingText"]),
    ("BackToTitleZone", ["BoxCollider", "backTitle", "UIAppear_Panel"], []),
    ("KeyPickupZone", ["BoxCollider", "KEY", "UIAppear_Panel"], []),
    ("PromptZone", ["BoxCollider", "UIAppear_Panel"], []),
    ("CaptionZone", ["BoxCollider", "oneLine"], []),
    ("FadePanel", ["RectTransform", "Image", "Animation", "SceneSwitch"], []),
    ("Overlay", ["RectTransform", "Image", "Animation"], []),
    ("QuitWindow", ["EseGame"], []),
    ("PauseMenu", ["PauseMenu2"], []),
    ("TouchControls", ["OnScreenControls"], []),
    ("Caption", ["RectTransform", "Text"], []),
    ("Wall", ["MeshRenderer", "BoxCollider"], []),
    ("Block", ["MeshRenderer"], []),
    ("Light", ["Light"], []),
    ("Sound", ["AudioSource"], []),
]
HEADER = ["id", "name", "tag", "active", "position", "rotation", "scale"]
META = ("type", "fields", "comment")


def expand(o, pdir):
    """An object with the prefab instances in it written out, as the loader builds them."""
    o = copy.deepcopy(o)
    o["children"] = [expand(c, pdir) for c in o.get("children", [])]
    if not o["children"]:
        del o["children"]
    if "prefab" not in o:
        return o
    t = expand(json.load(open(os.path.join(pdir, o["prefab"] + ".json"), encoding="utf-8")), pdir)
    t.pop("id", None)
    t.pop("comment", None)
    for k, v in o.items():
        if k in ("components", "children"):
            t[k] = t.get(k, []) + v
        elif k not in ("prefab", "set", "comment"):
            t[k] = v
    for key, v in o.get("set", {}).items():
        *steps, last = key.split("/")
        target, field = last.split(".", 1)
        obj = t
        for step in steps:
            obj = next(c for c in obj["children"] if eff_name(c) == step)
        comp = next((c for c in obj.get("components", []) if c.get("type") == target), None)
        if comp is None:
            next(c for c in obj["children"] if eff_name(c) == target)[field] = v
        elif "fields" in comp and (field in comp["fields"] or field not in comp):
            comp["fields"][field] = v
        else:
            comp[field] = v
    return t


def walk(objects):
    for o in objects:
        yield o
        yield from walk(o.get("children", []))


def eff_name(o):
    return o.get("name", o.get("id", "GameObject"))


def shape(o):
    """Component types and children (name, shape) of an object."""
    return ([c.get("type") for c in o.get("components", [])],
            [(eff_name(c), shape(c)) for c in o.get("children", [])])


def matches(o, types, child_shapes):
    ts = [c.get("type") for c in o.get("components", [])]
    kids = o.get("children", [])
    if ts[:len(types)] != types or len(kids) < len(child_shapes):
        return False
    if "prefab" in o:
        return False
    return all((eff_name(k), shape(k)) == cs for k, cs in zip(kids, child_shapes))


def component_keys(c):
    """(key, where) of every value of a component: where is "top" or "fields"."""
    out = [(k, "top") for k in c if k not in META]
    out += [(k, "fields") for k in c.get("fields", {})]
    return out


def get(c, key, where):
    return c[key] if where == "top" else c["fields"][key]


def common(values):
    counts = collections.Counter(json.dumps(v, sort_keys=True) for v in values)
    return json.loads(counts.most_common(1)[0][0])


def refers(v):
    """Whether a value holds a reference: an object ("@id") or a text ("@text:KEY")."""
    if isinstance(v, str):
        return v.startswith("@")
    if isinstance(v, list):
        return any(refers(x) for x in v)
    if isinstance(v, dict):
        return any(refers(x) for x in v.values())
    return False


def learn(members, types, root, nchildren=None):
    """A prefab object made from the objects that match it: `root` is the prefab's name (None for a
    child), `nchildren` how many of the first children it holds (all, for a child)."""
    p = {}
    if root:
        p["name"] = root
    else:
        for k in HEADER[1:]:
            if all(k in m for m in members):
                p[k] = common([m[k] for m in members])
        p["name"] = eff_name(members[0])
    comps = []
    for i, t in enumerate(types):
        cs = [m["components"][i] for m in members]
        keys = set(component_keys(cs[0]))
        for c in cs[1:]:
            keys &= set(component_keys(c))
        comp = {"type": t}
        if any(w == "fields" for k, w in keys):
            comp["fields"] = {}
        for k, where in sorted(keys):
            v = common([get(c, k, where) for c in cs])
            if refers(v):
                continue  # an object of the scene or a text: each instance names its own
            if where == "top":
                comp[k] = v
            else:
                comp["fields"][k] = v
        comps.append(comp)
    if comps:
        p["components"] = comps
    if nchildren is None:
        nchildren = len(members[0].get("children", []))
    kids = []
    for j in range(nchildren):
        ks = [m["children"][j] for m in members]
        kids.append(learn(ks, [c.get("type") for c in ks[0].get("components", [])], None))
    if kids:
        p["children"] = kids
    return p


def diff(template, o, path, sets, extra):
    """Overrides that make `template` into `o`; False when it cannot be said with overrides."""
    prefix = path + "/" if path else ""
    if path:
        for k in HEADER:
            if k in o and o[k] != template.get(k) and not (k == "name" and o[k] == template.get("name")):
                sets[f"{path}.{k}"] = o[k]
            elif k not in o and k in template and k != "name":
                return False
        if "name" not in o and template.get("name") != eff_name(o):
            return False
    tcomps = template.get("components", [])
    for i, tc in enumerate(tcomps):
        c = o["components"][i]
        tkeys = dict(((k, w), get(tc, k, w)) for k, w in component_keys(tc))
        for (k, w) in component_keys(c):
            v = get(c, k, w)
            if (k, w) in tkeys:
                if tkeys[(k, w)] != v:
                    sets[f"{prefix}{tc['type']}.{k}"] = v
            elif (k, "top" if w == "fields" else "fields") in tkeys:
                return False  # the same field in the other place: its load order would change
            else:
                # A field the prefab's component lacks goes where that component keeps its fields.
                if (w == "fields") != ("fields" in tc):
                    return False
                sets[f"{prefix}{tc['type']}.{k}"] = v
        if any((k, w) not in component_keys(c) for k, w in tkeys):
            return False
    if path == "" and extra is not None:
        extra["components"] = o.get("components", [])[len(tcomps):]
    tkids = template.get("children", [])
    for j, tk in enumerate(tkids):
        k = o["children"][j]
        if not diff(tk, k, prefix + eff_name(tk), sets, None):
            return False
    if path == "" and extra is not None:
        extra["children"] = o.get("children", [])[len(tkids):]
    return True


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "scenes"
    pdir = os.path.join(root, "prefabs")
    os.makedirs(pdir, exist_ok=True)
    files = {}
    for f in sorted(glob.glob(os.path.join(root, "*.json"))):
        d = json.load(open(f, encoding="utf-8"))
        if isinstance(d, dict) and "objects" in d:
            files[f] = d

    # The shape of each prefab's children: the most common among the objects with its types and children.
    defs = []
    for name, types, child_names in PREFABS:
        seen, shapes = collections.Counter(), {}
        for d in files.values():
            for o in walk(d["objects"]):
                ts, kids = shape(o)
                if ts[:len(types)] == types and [n for n, _ in kids[:len(child_names)]] == child_names:
                    key = json.dumps(kids[:len(child_names)])
                    seen[key] += 1
                    shapes[key] = kids[:len(child_names)]
        path = os.path.join(pdir, name + ".json")
        if os.path.exists(path):  # an existing prefab: its own children
            defs.append((name, types, shape(expand(json.load(open(path, encoding="utf-8")), pdir))[1]))
        elif seen:
            defs.append((name, types, shapes[seen.most_common(1)[0][0]]))

    def owner(o):
        for name, types, cs in defs:
            if matches(o, types, cs):
                return name, types, cs
        return None

    # Members of each prefab, top-down: an object that becomes an instance is not searched inside.
    members = collections.defaultdict(list)

    def collect(objs):
        for o in objs:
            m = owner(o)
            if m:
                members[m[0]].append(o)
                collect(o.get("children", [])[len(m[2]):])
            else:
                collect(o.get("children", []))

    for d in files.values():
        collect(d["objects"])

    templates = {}
    for name, types, cs in defs:
        path = os.path.join(pdir, name + ".json")
        if os.path.exists(path):
            templates[name] = expand(json.load(open(path, encoding="utf-8")), pdir)
        elif len(members[name]) >= 3:
            templates[name] = learn(members[name], types, name, len(cs))

    made = collections.Counter()

    def convert(objs):
        out = []
        for o in objs:
            m = owner(o)
            if m and m[0] in templates:
                t = templates[m[0]]
                sets, extra = {}, {}
                if diff(t, o, "", sets, extra):
                    inst = {"prefab": m[0]}
                    for k in HEADER:
                        if k in o:
                            inst[k] = o[k]
                    if eff_name(o) != t.get("name"):
                        inst["name"] = eff_name(o)
                    elif "name" in inst:
                        del inst["name"]
                    if "comment" in o:
                        inst["comment"] = o["comment"]
                    if sets:
                        inst["set"] = sets
                    if extra["components"]:
                        inst["components"] = extra["components"]
                    if extra["children"]:
                        inst["children"] = convert(extra["children"])
                    out.append(inst)
                    made[m[0]] += 1
                    continue
            o = dict(o)
            if "children" in o:
                o["children"] = convert(o["children"])
            out.append(o)
        return out

    for f, d in files.items():
        d["objects"] = convert(d["objects"])
        with open(f, "w", encoding="utf-8") as out:
            json.dump(d, out, ensure_ascii=False)
    for name, t in templates.items():
        path = os.path.join(pdir, name + ".json")
        if made[name] and not os.path.exists(path):
            with open(path, "w", encoding="utf-8") as out:
                json.dump(t, out, ensure_ascii=False)
        print(f"{name}: {made[name]} instances")


if __name__ == "__main__":
    main()
