#!/usr/bin/env python3
"""Writes a reproducible tree of MP3-like files for timing the search.

The tree has three levels of folders (genre/artist/album), about 1,000 album folders in all, and
spreads the files over them. Each file carries an ID3v2.3 tag (text frames in Latin-1 or UTF-16,
some with padding, some with a comment or picture longer than 250 bytes), a few KiB standing for
audio, and, for about 70 % of the files, an ID3v1 trailer. A few percent of the files do not match
"*.mp3", and some matching ones have the extension in upper or mixed case. The same seed always
gives the same bytes.

usage: make_tree.py DIR [--files N] [--folders N] [--seed S] [--big FILE]
"""

import argparse
import os
import random
import struct
import sys

GENRES = ["Rock", "Pop", "Jazz", "Blues", "Folk", "Electronic", "Classical", "Metal", "Reggae", "Soul"]
WORDS = ["Low", "Tide", "Shore", "Line", "Kestrel", "Night", "Glass", "River", "Stone", "Amber",
         "Echo", "North", "Silver", "Harbour", "Lantern", "Paper", "Winter", "Signal", "Hollow",
         "Cedar", "Fable", "Motion", "Violet", "Drift", "Ember", "Quiet", "Orbit", "Meadow"]
ACCENTED = ["Café", "Señor", "Ångström", "Dvořák", "Łódź", "Øresund", "Mörk", "Żar"]
OTHER_FILES = ["cover.jpg", "folder.jpg", "playlist.m3u", "notes.txt", "album.nfo", "track.flac"]


def syncsafe(value):
    return bytes([(value >> 21) & 0x7F, (value >> 14) & 0x7F, (value >> 7) & 0x7F, value & 0x7F])


def frame(frame_id, data):
    return frame_id.encode("ascii") + struct.pack(">IH", len(data), 0) + data


def text_data(text, utf16):
    if utf16:
        return b"\x01" + b"\xff\xfe" + text.encode("utf-16-le") + b"\x00\x00"
    return b"\x00" + text.encode("latin-1", "replace")


def comment_data(text, utf16):
    if utf16:
        return b"\x01eng" + b"\xff\xfe\x00\x00" + b"\xff\xfe" + text.encode("utf-16-le")
    return b"\x00eng\x00" + text.encode("latin-1", "replace")


def picture_data(rng, size):
    # A picture frame: encoding, MIME type, picture type, empty description, then the image bytes.
    return b"\x00image/jpeg\x00\x03\x00" + b"\xff\xd8" + rng.randbytes(size)


def title(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words))


class Track:
    def __init__(self, rng, genre, artist, album, number):
        self.genre = genre
        self.artist = artist
        self.album = album
        self.number = number
        self.title = title(rng, rng.randint(1, 4))
        if rng.random() < 0.05:
            self.title += " " + rng.choice(ACCENTED)
        self.year = str(rng.randint(1960, 2024))


def id3v2_tag(rng, track):
    texts = track.title + track.artist + track.album
    # About one tag in six is in UTF-16, and every tag with a name Latin-1 cannot hold.
    utf16 = rng.random() < 0.15 or any(ord(c) > 0xFF for c in texts)
    frames = [
        frame("TIT2", text_data(track.title, utf16)),
        frame("TPE1", text_data(track.artist, utf16)),
        frame("TALB", text_data(track.album, utf16)),
        frame("TRCK", text_data(f"{track.number}/{rng.randint(track.number, max(track.number, 20))}", False)),
        frame("TYER", text_data(track.year, False)),
        frame("TCON", text_data(track.genre if rng.random() < 0.7 else f"({GENRES.index(track.genre)})",
                                False)),
    ]
    if rng.random() < 0.1:
        head = frames[:6]
        rng.shuffle(head)
        frames[:6] = head
    roll = rng.random()
    if roll < 0.10:
        # A long comment: more than the 250 bytes a reader keeps of a frame.
        frames.append(frame("COMM", comment_data(" ".join(rng.choice(WORDS) for _ in range(80)),
                                                 utf16)))
    elif roll < 0.40:
        frames.append(frame("COMM", comment_data("Ripped " + track.year, utf16)))
    if rng.random() < 0.08:
        picture = frame("APIC", picture_data(rng, rng.randint(2_000, 60_000)))
        # Most taggers put the picture last; some put it first.
        frames.insert(0 if rng.random() < 0.25 else len(frames), picture)
    body = b"".join(frames)
    padding = rng.choice([0, 0, 0, 256, 1024, 2048]) if rng.random() < 0.5 else 0
    return b"ID3\x03\x00\x00" + syncsafe(len(body) + padding) + body + b"\x00" * padding


def id3v1_trailer(track):
    def field(text, width):
        return text.encode("latin-1", "replace")[:width].ljust(width, b"\x00")

    genre = GENRES.index(track.genre)
    genre_index = [17, 13, 8, 0, 80, 52, 32, 9, 16, 42][genre]
    return (b"TAG" + field(track.title, 30) + field(track.artist, 30) + field(track.album, 30) +
            field(track.year, 4) + field("", 28) + b"\x00" + bytes([track.number % 256]) +
            bytes([genre_index]))


def audio(rng, size):
    # Frame-sync words among noise: enough to look like audio, not a tag.
    chunk = b"\xff\xfb\x90\x64" + rng.randbytes(413)
    return (chunk * (size // len(chunk) + 1))[:size]


def track_file(rng, track):
    data = id3v2_tag(rng, track) + audio(rng, rng.randint(1_024, 6_144))
    if rng.random() < 0.70:
        data += id3v1_trailer(track)
    return data


def file_name(rng, track):
    extension = ".mp3"
    roll = rng.random()
    if roll < 0.03:
        extension = ".MP3"
    elif roll < 0.04:
        extension = ".Mp3"
    return f"{track.number:02d} - {track.artist} - {track.title}{extension}"


def folder_plan(folders):
    """Genre, artist and album counts giving about `folders` album folders."""
    per_level = max(1, round(folders ** (1 / 3)))
    return per_level, per_level, max(1, folders // (per_level * per_level))


def make_tree(root, files, folders, seed):
    rng = random.Random(seed)
    genres, artists, albums = folder_plan(folders)
    leaves = []
    for g in range(genres):
        genre = GENRES[g % len(GENRES)]
        for a in range(artists):
            artist = title(rng, rng.randint(1, 2)) + (" " + rng.choice(ACCENTED) if rng.random() < 0.05 else "")
            for b in range(albums):
                album = title(rng, rng.randint(1, 3))
                path = os.path.join(root, f"{genre} {g:02d}", f"{artist} {a:02d}", f"{album} {b:02d}")
                leaves.append((path, genre, artist, album))
    written = 0
    others = 0
    for index in range(files):
        path, genre, artist, album = leaves[index % len(leaves)]
        os.makedirs(path, exist_ok=True)
        if rng.random() < 0.03:
            name = f"{index:05d} {rng.choice(OTHER_FILES)}"
            with open(os.path.join(path, name), "wb") as out:
                out.write(rng.randbytes(rng.randint(100, 2_000)))
            others += 1
            continue
        track = Track(rng, genre, artist, album, index // len(leaves) + 1)
        name = f"{index:05d} " + file_name(rng, track)
        with open(os.path.join(path, name), "wb") as out:
            out.write(track_file(rng, track))
        written += 1
    return written, others, len(leaves)


def make_big_file(path, seed, size=8 * 1024 * 1024):
    rng = random.Random(seed + 1)
    track = Track(rng, "Rock", "Kestrel", "Shoreline", 7)
    tag = id3v2_tag(rng, track)
    trailer = id3v1_trailer(track)
    with open(path, "wb") as out:
        out.write(tag + audio(rng, size - len(tag) - len(trailer)) + trailer)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", help="folder to create the tree in (made if missing)")
    parser.add_argument("--files", type=int, default=20_000, help="number of files (20000)")
    parser.add_argument("--folders", type=int, default=1_000, help="about this many album folders (1000)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (1)")
    parser.add_argument("--big", metavar="FILE", help="also write one 8 MiB MP3 file here")
    args = parser.parse_args(argv)
    if args.files < 0 or args.folders < 1:
        parser.error("--files must be 0 or more and --folders 1 or more")
    os.makedirs(args.dir, exist_ok=True)
    written, others, leaves = make_tree(args.dir, args.files, args.folders, args.seed)
    print(f"{written} MP3 files and {others} other files in {leaves} album folders under {args.dir}")
    if args.big:
        make_big_file(args.big, args.seed)
        print(f"8 MiB file: {args.big}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
