#!/usr/bin/env python3
"""Writes a small flash-card package (.apkg, .colpkg) from a JSON description, for the tests.

    make_package.py DESCRIPTION.json OUT.apkg

The description: "schema" 11 (note types and decks as JSON in col) or 18 (tables of their own,
protobuf configs, the collation unicase, collection.anki21b compressed by the zstd command); "note_types",
"decks", "notes", and optionally "cards" (else one per template, or per cloze number, of each
note) and "revlog". "placeholder" adds the one-note collection.anki2 that newer packages carry
beside their real collection; "member" names the member to write instead of the schema's own;
"ver" writes another version into col than the schema (a collection that lies about it);
"extra_members" adds members of other names ({"name": "text"}).
"""
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import zipfile

SCHEMA_11 = """
create table col (id integer primary key, crt integer, mod integer, scm integer, ver integer,
  dty integer, usn integer, ls integer, conf text, models text, decks text, dconf text, tags text);
"""
SCHEMA_18 = """
create table col (id integer primary key, crt integer, mod integer, scm integer, ver integer,
  dty integer, usn integer, ls integer, conf text, models text, decks text, dconf text, tags text);
create table notetypes (id integer primary key, name text not null collate unicase,
  mtime_secs integer, usn integer, config blob);
create table fields (ntid integer, ord integer, name text collate unicase, config blob,
  primary key (ntid, ord));
create table templates (ntid integer, ord integer, name text collate unicase,
  mtime_secs integer, usn integer, config blob, primary key (ntid, ord));
create table decks (id integer primary key, name text collate unicase, mtime_secs integer,
  usn integer, common blob, kind blob);
create unique index idx_notetypes_name on notetypes (name);
create unique index idx_decks_name on decks (name);
"""
COMMON = """
create table notes (id integer primary key, guid text, mid integer, mod integer, usn integer,
  tags text, flds text, sfld text, csum integer, flags integer, data text);
create table cards (id integer primary key, nid integer, did integer, ord integer, mod integer,
  usn integer, type integer, queue integer, due integer, ivl integer, factor integer,
  reps integer, lapses integer, left integer, odue integer, odid integer, flags integer,
  data text);
create table revlog (id integer primary key, cid integer, usn integer, ease integer, ivl integer,
  lastIvl integer, factor integer, time integer, type integer);
create table graves (usn integer, oid integer, type integer);
"""


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def proto_bytes(number, data):
    data = data.encode() if isinstance(data, str) else data
    return varint(number << 3 | 2) + varint(len(data)) + data


def proto_varint(number, value):
    return varint(number << 3) + varint(value)


def unicase(a, b):
    a, b = a.lower(), b.lower()
    return (a > b) - (a < b)


def cloze_numbers(fields):
    return sorted({int(n) for f in fields for n in re.findall(r"\{\{c(\d+)::", f)}) or [1]


def default_cards(description):
    types = {t["id"]: t for t in description["note_types"]}
    first_deck = description["decks"][0]["id"] if description["decks"] else 1
    cards = []
    for note in description["notes"]:
        kind = types.get(note["mid"])
        if kind is None:
            continue
        ords = ([n - 1 for n in cloze_numbers(note["fields"])] if kind.get("cloze")
                else range(len(kind["templates"])))
        for ord_ in ords:
            cards.append({"id": note["id"] * 10 + ord_, "nid": note["id"],
                          "did": note.get("deck", first_deck), "ord": ord_})
    return cards


def write_database(path, description, schema, version):
    db = sqlite3.connect(path)
    db.create_collation("unicase", unicase)
    db.executescript((SCHEMA_11 if schema == 11 else SCHEMA_18) + COMMON)
    if schema == 11:
        models = {}
        for t in description["note_types"]:
            models[str(t["id"])] = {
                "id": t["id"], "name": t["name"], "type": 1 if t.get("cloze") else 0,
                "flds": [{"name": f, "ord": i} for i, f in enumerate(t["fields"])],
                "tmpls": [{"name": m["name"], "ord": i, "qfmt": m["qfmt"], "afmt": m["afmt"]}
                          for i, m in enumerate(t["templates"])],
                "css": ""}
        decks = {str(d["id"]): {"id": d["id"], "name": d["name"]} for d in description["decks"]}
        models_text = description.get("models_json", json.dumps(models))
        db.execute("insert into col values (1, 0, 0, 0, ?, 0, 0, 0, '{}', ?, ?, '{}', '{}')",
                   (version, models_text, json.dumps(decks)))
    else:
        db.execute("insert into col values (1, 0, 0, 0, ?, 0, 0, 0, '', '', '', '', '')",
                   (version,))
        for t in description["note_types"]:
            config = proto_varint(1, 1) if t.get("cloze") else b""
            db.execute("insert into notetypes values (?, ?, 0, 0, ?)", (t["id"], t["name"], config))
            for i, f in enumerate(t["fields"]):
                db.execute("insert into fields values (?, ?, ?, x'')", (t["id"], i, f))
            for i, m in enumerate(t["templates"]):
                config = proto_bytes(1, m["qfmt"]) + proto_bytes(2, m["afmt"])
                db.execute("insert into templates values (?, ?, ?, 0, 0, ?)",
                           (t["id"], i, m["name"], config))
        for d in description["decks"]:
            db.execute("insert into decks values (?, ?, 0, 0, x'', x'')",
                       (d["id"], d["name"].replace("::", "\x1f")))
    for note in description["notes"]:
        db.execute("insert into notes values (?, ?, ?, 0, 0, ?, ?, ?, 0, 0, '')",
                   (note["id"], "g%d" % note["id"], note["mid"], note.get("tags", ""),
                    "\x1f".join(note["fields"]), note["fields"][0]))
    for card in description.get("cards") or default_cards(description):
        db.execute("insert into cards values (?, ?, ?, ?, 0, 0, ?, ?, 0, 0, 0, 0, 0, 0, 0, ?, 0, '')",
                   (card["id"], card["nid"], card["did"], card["ord"], card.get("type", 0),
                    card.get("queue", 0), card.get("odid", 0)))
    for row in description.get("revlog", []):
        db.execute("insert into revlog values (?, ?, 0, ?, ?, 0, ?, ?, ?)",
                   (row["id"], row["cid"], row["ease"], row.get("ivl", 1),
                    row.get("factor", 2500), row.get("time", 4000), row.get("type", 0)))
    db.commit()
    db.close()


PLACEHOLDER = {
    "note_types": [{"id": 1, "name": "Basic", "fields": ["Front", "Back"],
                    "templates": [{"name": "Card 1", "qfmt": "{{Front}}",
                                   "afmt": "{{FrontSide}}<hr id=answer>{{Back}}"}]}],
    "decks": [{"id": 1, "name": "Default"}],
    "notes": [{"id": 1, "mid": 1, "fields": [
        "Please update to the latest version to import this package.", ""]}],
}


def database_bytes(description, schema, version):
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "collection")
        write_database(path, description, schema, version)
        with open(path, "rb") as db:
            return db.read()


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        description = json.load(f)
    schema = description.get("schema", 11)
    version = description.get("ver", schema)
    member = description.get("member", "collection.anki21b" if schema == 18 else "collection.anki21")
    data = database_bytes(description, schema, version)
    if member.endswith("anki21b"):
        data = subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE,
                              check=True).stdout
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as package:
        if description.get("placeholder"):
            package.writestr("collection.anki2", database_bytes(PLACEHOLDER, 11, 11))
        package.writestr(member, data)
        package.writestr("media", "{}")
        for name, text in description.get("extra_members", {}).items():
            package.writestr(name, text)


if __name__ == "__main__":
    main()
