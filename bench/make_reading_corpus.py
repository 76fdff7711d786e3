#!/usr/bin/env python3
"""Writes the corpus the readers are checked on against another reader (scripts/compare_mutagen.py).

Three folders under DIR:
  tree/         the generated tree of make_tree.py (same seed, fewer files by default)
  plain_sizes/  ID3v2.4 tags whose frame sizes are stored as plain integers, as one popular player
                writes them: for every frame size from 1 to 4,096 bytes, a title and an album of
                that size made of capitals, of hexadecimal digits or of mixed text, then an artist,
                a comment and a picture; an ID3v1 trailer behind every third file
  end_blocks/   every order of the tags real files carry behind the audio (ID3v1, APEv2 with and
                without header, Lyrics3v2, an appended ID3v2.4 tag with footer), each behind an
                ID3v2.3 tag and alone, and an ID3v2 tag right behind the first

The same seed always gives the same bytes.

usage: make_reading_corpus.py DIR [--files N] [--seed S]
"""

import argparse
import os
import struct
import sys

import make_tree

TEXT_KINDS = {
    "caps": "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "hex": "0123456789ABCDEF0A1B2C3D",
    "mixed": "iTunNORM 0000ABCD Mixed Text, 7F x ",
}
IMAGE = b"\xff\xd8\xff\xe0" + b"JFIF0A1B" * 400


def repeated(piece, length):
    return (piece * (length // len(piece) + 1))[:length]


def plain_frame(frame_id, data):
    # A version 2.4 frame whose size is a plain 32-bit integer: laid out as a version 2.3 one.
    return make_tree.frame(frame_id, data)


def syncsafe_frame(frame_id, data):
    return frame_id.encode("ascii") + make_tree.syncsafe(len(data)) + b"\0\0" + data


def tag(version, body, padding=0, flags=0):
    return b"ID3" + bytes([version, 0, flags]) + make_tree.syncsafe(len(body) + padding) + body + \
        b"\0" * padding


def trailer(title, artist):
    return (b"TAG" + title.ljust(30, b"\0") + artist.ljust(30, b"\0") + b"\0" * 30 + b"1999" +
            b"\0" * 28 + b"\0\x05" + b"\x11")


def plain_size_file(size, kind, audio):
    text = TEXT_KINDS[kind]
    frames = (plain_frame("TIT2", b"\0" + repeated(text, size - 1).encode("ascii")) +
              plain_frame("TALB", b"\0" + repeated(text[3:], size - 1).encode("ascii")) +
              plain_frame("TPE1", b"\0Artist") +
              plain_frame("TRCK", b"\x00" + str(size % 40 + 1).encode() + b"/40") +
              plain_frame("TDRC", b"\x002001-05-06") +
              plain_frame("TCON", b"\x00(17)") +
              plain_frame("COMM", b"\0eng\0Comment") +
              plain_frame("APIC", b"\0image/jpeg\0\x03\0" + IMAGE))
    data = tag(4, frames, 0 if size % 2 else 64) + audio
    if size % 3 == 0:
        data += trailer(b"V1 Title", b"V1 Artist")
    return data


def ape(items, with_header):
    def block(is_header):
        flags = (0x80000000 if with_header else 0) | (0x20000000 if is_header else 0)
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 1, flags) + b"\0" * 8
    return (block(True) if with_header else b"") + items + block(False)


def ape_items():
    # One APEv2 item: value size, flags, key, a zero byte, value.
    return struct.pack("<II", 5, 0) + b"Title\0Hello"


def lyrics(text):
    body = b"LYRICSBEGIN" + b"LYR" + b"%05d" % len(text) + text
    return body + b"%06d" % len(body) + b"LYRICS200"


def appended_tag():
    frames = syncsafe_frame("TIT2", b"\0Appended title")
    header = make_tree.syncsafe(len(frames))
    return b"ID3\x04\x00\x10" + header + frames + b"3DI\x04\x00\x10" + header


def end_block_files(audio):
    v1 = trailer(b"Old title", b"Old artist")
    ape_header = ape(ape_items(), True)
    # 131 bytes: the "TAG" of its header's "APETAGEX" lies 128 bytes before the end.
    ape_131 = ape(ape_items() + b"x" * (67 - len(ape_items())), True)
    ape_bare = ape(ape_items(), False)
    lyr = lyrics(b"la la la")
    app = appended_tag()
    orders = {
        "v1": v1, "ape": ape_header, "ape_without_header": ape_bare, "ape_131": ape_131,
        "ape_v1": ape_header + v1, "ape_without_header_v1": ape_bare + v1,
        "v1_ape": v1 + ape_header, "v1_ape_131": v1 + ape_131,
        "lyrics_v1": lyr + v1, "lyrics_ape_v1": lyr + ape_header + v1,
        "ape_lyrics_v1": ape_bare + lyr + v1, "appended": app, "ape_appended": ape_header + app,
        "v1_appended": v1 + app, "appended_v1": app + v1, "ape_appended_v1": ape_bare + app + v1,
    }
    head = tag(3, make_tree.frame("TIT2", b"\0New title") + make_tree.frame("TPE1", b"\0Band"), 32)
    for name, tail in orders.items():
        yield f"{name}.mp3", head + audio + tail
        yield f"{name}_no_v2.mp3", audio + tail
    older = tag(3, make_tree.frame("TIT2", b"\0Older title") + make_tree.frame("TPE1", b"\0Old"))
    yield "second_id3v2.mp3", head + older + audio + v1


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", help="folder to create the corpus in (made if missing)")
    parser.add_argument("--files", type=int, default=5_000, help="files of the tree (5000)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (1)")
    args = parser.parse_args(argv)
    rng = make_tree.random.Random(args.seed)
    audio = make_tree.audio(rng, 2_000)
    written, _, _ = make_tree.make_tree(os.path.join(args.dir, "tree"), args.files, 200, args.seed)
    sizes = os.path.join(args.dir, "plain_sizes")
    os.makedirs(sizes, exist_ok=True)
    for size in range(1, 4097):
        for kind in TEXT_KINDS:
            write(os.path.join(sizes, f"{size:04d}_{kind}.mp3"), plain_size_file(size, kind, audio))
    blocks = os.path.join(args.dir, "end_blocks")
    os.makedirs(blocks, exist_ok=True)
    count = 0
    for name, data in end_block_files(audio):
        write(os.path.join(blocks, name), data)
        count += 1
    print(f"{written} files in tree/, {4096 * len(TEXT_KINDS)} in plain_sizes/, "
          f"{count} in end_blocks/ under {args.dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
