#!/usr/bin/env python3
"""Compares what sorrelwright-cli reads from MP3 files with what mutagen reads from them.

For every *.mp3 file (any case) under the folders given, the six ID3v2 fields the window edits
(title, artist, album, track, year, genre) and what lies behind the audio (an ID3v1 tag, an APEv2
tag) as `sorrelwright-cli show` prints them are compared with mutagen's reading of the same
file. Each difference is put down to one of the program's known rules, to a deliberate change of
how it reads, or counted as a real difference; the counts are printed, and the real differences
listed. Needs mutagen (Debian: python3-mutagen, run with /usr/bin/python3).

usage: compare_mutagen.py CLI FOLDER... [--list N] [--json FILE]
exit status: 0 no real difference, 1 real differences, 2 a usage error
"""

import argparse
import collections
import json
import os
import subprocess
import sys

try:
    from mutagen.apev2 import APEv2
    from mutagen.id3 import ID3, ID3NoHeaderError
    from mutagen.id3._id3v1 import find_id3v1
except ImportError:
    sys.exit("compare_mutagen.py needs mutagen (Debian: python3-mutagen; run /usr/bin/python3)")

FIELDS = ["title", "artist", "album", "track", "year", "genre"]
BATCH = 300
TRIMMED = "".join(chr(c) for c in range(33))

# Why a difference is no fault: the program's own rules, and the deliberate changes to how it
# reads, each with the test that tells it.
RULES = {
    "trim": "rule: values are trimmed of blanks and control characters",
    "cp1252": "rule: Latin-1 texts are read as Windows-1252",
    "track": "rule: the track is the whole number before '/', held as a byte",
    "year": "rule: the year is the start of a recording time",
    "genre_parenthesis": "rule: a genre is what follows its last ')', a number named",
    "cut250": "rule of the earlier reader: a value is its frame's first 250 bytes",
    "genre_values": "deliberate: a number among several genre values is named",
    "v1_before_ape": "deliberate: an ID3v1 tag in front of an APEv2 tag is found",
    "before_appended": "deliberate: the tags in front of an appended ID3v2 tag are found",
    "cut64k": "deliberate: a value is read whole up to 64 KiB",
}


def mp3_files(folders):
    for folder in folders:
        for root, dirs, names in os.walk(folder):
            dirs.sort()
            for name in sorted(names):
                if name.lower().endswith(".mp3"):
                    yield os.path.join(root, name)


def shown(cli, paths):
    """What `show` prints for each path, by path."""
    result = {}
    for start in range(0, len(paths), BATCH):
        batch = paths[start:start + BATCH]
        run = subprocess.run([cli, "show", "--"] + batch, capture_output=True)
        for line in run.stdout.decode("utf-8", "surrogateescape").splitlines():
            item = json.loads(line)
            result[item["path"]] = item
    return result


def joined(frame):
    return "/".join(str(value) for value in frame.text) if frame is not None else ""


def mutagen_reading(path):
    """The six fields and the tags behind the audio as mutagen reads them; None: no reading."""
    reading = {field: "" for field in FIELDS}
    reading["genre_text"] = ""
    try:
        tags = ID3(path, load_v1=False)
    except ID3NoHeaderError:
        tags = None
    except Exception as error:  # a file mutagen refuses
        return None, str(error)
    if tags is not None:
        reading["title"] = joined(tags.get("TIT2"))
        reading["artist"] = joined(tags.get("TPE1"))
        reading["album"] = joined(tags.get("TALB"))
        reading["track"] = joined(tags.get("TRCK"))
        reading["year"] = joined(tags.get("TDRC"))
        genre = tags.get("TCON")
        reading["genre"] = "/".join(genre.genres) if genre is not None else ""
        reading["genre_text"] = joined(genre)
    with open(path, "rb") as file:
        frames, _ = find_id3v1(file)
    behind = set()
    if frames is not None:
        behind.add("ID3v1")
    try:
        APEv2(path)
        behind.add("APEv2")
    except Exception:
        pass
    reading["behind"] = behind
    return reading, None


def whole_number(text):
    """The track of a TRCK text as the program reads it, or None."""
    text = text.strip(TRIMMED).split("/")[0]
    try:
        return int(text, 10)
    except ValueError:
        return None


def cp1252(text):
    """A text of Latin-1 characters as Windows-1252 reads the same bytes."""
    try:
        return text.encode("latin-1").decode("cp1252", "replace")
    except UnicodeEncodeError:
        return text


def why_text(field, ours, theirs):
    """The reason two different text values differ, or None for a real difference."""
    stripped = theirs.strip(TRIMMED)
    if ours == stripped:
        return "trim"
    if ours == cp1252(stripped):
        return "cp1252"
    if field == "year" and len(ours) <= 4 and stripped.startswith(ours):
        return "year"
    if stripped.startswith(ours) and len(ours) < len(stripped):
        if len(ours) >= 32000:
            return "cut64k"
        if 100 <= len(ours) <= 250:
            return "cut250"
    return None


def why_genre(ours, theirs, text):
    """`text`: the genre frame's own text, as mutagen found it."""
    if "/" in theirs and any(value.strip().isdigit() for value in theirs.split("/")):
        return "genre_values"
    if ")" in text:
        return "genre_parenthesis"
    return why_text("genre", ours, theirs)


def why_track(ours, theirs):
    number = whole_number(theirs)
    if number is None:
        return "track" if ours == 0 else None
    return "track" if ours == number % 256 else None


def compare(path, item, reading, tally, real):
    v2 = item["v2"]
    for field in FIELDS:
        ours, theirs = v2[field], reading[field]
        if field == "track":
            number = whole_number(theirs)
            if ours == (number if number is not None else 0):
                tally["same"] += 1
                continue
            why = why_track(ours, theirs)
        elif ours == theirs:
            tally["same"] += 1
            continue
        elif field == "genre":
            why = why_genre(ours, theirs, reading["genre_text"])
        else:
            why = why_text(field, ours, theirs)
        if why is None:
            real.append((path, field, ours, theirs))
        else:
            tally[why] += 1
    kinds = [block["kind"] for block in item["extra"]["end_tags"]]
    ours_behind = set(kinds) & {"ID3v1", "APEv2"}
    if item["v1"]["present"]:
        ours_behind.add("ID3v1")
    # mutagen reads no tag appended behind the audio, nor what stands in front of one.
    appended = "ID3v2" in kinds and ours_behind > reading["behind"]
    if ours_behind == reading["behind"]:
        tally["same"] += 1
    elif appended:
        tally["before_appended"] += 1
    elif "ID3v1" in kinds and "APEv2" in kinds[kinds.index("ID3v1"):] and \
            ours_behind - reading["behind"] == {"ID3v1"}:
        tally["v1_before_ape"] += 1
    else:
        real.append((path, "behind the audio", sorted(ours_behind), sorted(reading["behind"])))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", help="the sorrelwright-cli program")
    parser.add_argument("folders", nargs="+", help="folders of MP3 files")
    parser.add_argument("--list", type=int, default=20, help="real differences listed (20)")
    parser.add_argument("--json", help="also write the counts and differences to this file")
    args = parser.parse_args(argv)
    paths = list(mp3_files(args.folders))
    items = shown(args.cli, paths)
    tally = collections.Counter()
    real = []
    refused = []
    for path in paths:
        reading, error = mutagen_reading(path)
        if reading is None:
            refused.append((path, error))
            continue
        if path not in items:
            real.append((path, "show", "no output", ""))
            continue
        compare(path, items[path], reading, tally, real)
    compared = len(paths) - len(refused)
    print(f"files: {len(paths)} ({compared} compared, {len(refused)} mutagen cannot read)")
    print(f"values compared: {sum(tally.values()) + len(real)} (seven a file: six fields and "
          f"what lies behind the audio)")
    print(f"  the same: {tally['same']}")
    for key, text in RULES.items():
        if tally[key]:
            print(f"  {text}: {tally[key]}")
    print(f"  real differences: {len(real)}")
    for path, field, ours, theirs in real[:args.list]:
        print(f"    {path}: {field}: ours {ours!r}, mutagen {theirs!r}")
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"files": len(paths), "refused": len(refused), "tally": dict(tally),
                       "real": [list(map(str, r)) for r in real]}, out, indent=1)
    return 1 if real else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
