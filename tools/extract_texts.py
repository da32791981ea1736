#!/usr/bin/env python3
"""Moves every inline UI Text of the scene files into the text table scenes/text/en.json.

Each `"text": "..."` of a Text component becomes `"text": "@text:KEY"`. A text used in one scene gets the
key SCENE.OBJECT (the id of its object); the same text in several scenes gets one shared key,
common.OBJECT. Keys already in the table are kept. Run `wardfive fmt scenes` afterwards.

    tools/extract_texts.py [SCENES_DIR]
"""
import collections
import glob
import json
import os
import sys

PREFIX = "@text:"


def walk(objects):
    for o in objects:
        yield o
        yield from walk(o.get("children", []))


def text_slots(scene):
    """(object, holder dict, text) of every inline Text text of a scene."""
    for o in walk(scene.get("objects", [])):
        for c in o.get("components", []):
            if c.get("type") != "Text":
                continue
            for holder in (c, c.get("fields", {})):
                t = holder.get("text")
                if isinstance(t, str) and t and not t.startswith("@"):
                    yield o, holder, t


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "scenes"
    table_path = os.path.join(root, "text", "en.json")
    table = {"comment": "Every text a player reads, keyed by id; a scene field takes one as \"@text:KEY\". "
                        "A translation is text/CODE.json with the same keys (`--lang CODE`).", "texts": {}}
    if os.path.exists(table_path):
        table = json.load(open(table_path, encoding="utf-8"))
    texts = table["texts"]
    by_text = {v: k for k, v in texts.items()}

    files = {}
    for f in sorted(glob.glob(os.path.join(root, "*.json"))):
        d = json.load(open(f, encoding="utf-8"))
        if isinstance(d, dict) and "objects" in d:
            files[f] = d

    scenes_of = collections.defaultdict(set)
    ids_of = collections.defaultdict(collections.Counter)
    for f, d in files.items():
        for o, _, t in text_slots(d):
            scenes_of[t].add(d.get("scene", os.path.basename(f)[:-5]))
            ids_of[t][o.get("id") or o.get("name", "text")] += 1

    def free(key):
        n, k = 1, key
        while k in texts:
            n += 1
            k = f"{key}{n}"
        return k

    for f, d in files.items():
        scene = d.get("scene", os.path.basename(f)[:-5])
        for o, holder, t in text_slots(d):
            key = by_text.get(t)
            if key is None:
                if len(scenes_of[t]) > 1:
                    key = free("common." + ids_of[t].most_common(1)[0][0])
                else:
                    key = free(f"{scene}.{o.get('id') or o.get('name', 'text')}")
                texts[key] = t
                by_text[t] = key
            holder["text"] = PREFIX + key
        with open(f, "w", encoding="utf-8") as out:
            json.dump(d, out, ensure_ascii=False)

    os.makedirs(os.path.dirname(table_path), exist_ok=True)
    with open(table_path, "w", encoding="utf-8") as out:
        json.dump(table, out, ensure_ascii=False)


if __name__ == "__main__":
    main()
