#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into OUT/<target>/, from tests/data and from tags
and lines built here the way the test fixtures build them."""
import hashlib
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def header(version, flags, size):
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(size)


def frame22(fid, data):
    return fid + struct.pack(">I", len(data))[1:] + data


def frame23(fid, data, flags=0):
    return fid + struct.pack(">IH", len(data), flags) + data


def frame24(fid, data, flags=0):
    return fid + syncsafe(len(data)) + struct.pack(">H", flags) + data


def tag(version, frames, padding=0, flags=0, extended=b""):
    body = extended + frames + bytes(padding)
    return header(version, flags, len(body)) + body


def unsync(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] == 0 or data[i + 1] >= 0xE0):
            out.append(0)
    return bytes(out)


def trailer(title=b"", artist=b"", album=b"", year=b"", comment=b"", track=None, genre=255):
    def field(b, n):
        return b[:n].ljust(n, b"\0")
    if track is None:
        tail = field(comment, 30)
    else:
        tail = field(comment, 28) + b"\0" + bytes([track])
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + tail + bytes([genre])


AUDIO = bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(range(60))
LATIN = b"\0Caf\xe9 \x80uro"
UTF16 = b"\x01\xff\xfeA\0\xe9\0=\xd8\x00\xde"  # "Aé" and a surrogate pair
UTF16BE = b"\x02\0A\0B"
UTF8 = b"\x03Gr\xc3\xbc\xc3\x9fe \xe2\x82\xac"
COMM = b"\0eng" + b"desc\0text"

FRAMES23 = (frame23(b"TIT2", LATIN) + frame23(b"TPE1", UTF16) + frame23(b"TALB", UTF16BE)
            + frame23(b"TRCK", b"\x003/12") + frame23(b"TYER", b"\x001999")
            + frame23(b"TCON", b"\x00(17)Rock") + frame23(b"COMM", COMM))
FRAMES24 = (frame24(b"TIT2", UTF8) + frame24(b"TPE1", LATIN) + frame24(b"TALB", UTF16)
            + frame24(b"TRCK", b"\x007") + frame24(b"TDRC", b"\x032001-05-06")
            + frame24(b"TCON", b"\x00Jazz") + frame24(b"COMM", COMM))
FRAMES22 = (frame22(b"TT2", LATIN) + frame22(b"TP1", UTF16) + frame22(b"TAL", b"\0Album")
            + frame22(b"TRK", b"\x0005") + frame22(b"TYE", b"\x001987")
            + frame22(b"TCO", b"\x00(3)") + frame22(b"COM", COMM))


def tag_length(data):
    if data[:3] != b"ID3" or len(data) < 10:
        return 0
    return 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])


def data_files():
    for name in sorted(os.listdir(DATA)):
        if name.endswith(".mp3"):
            with open(os.path.join(DATA, name), "rb") as f:
                yield name, f.read()


def id3v2_seeds():
    for _, data in data_files():
        # The tag and a little audio: the rest of a file only slows the fuzzer down.
        yield data[:tag_length(data) + 64]
    yield tag(3, FRAMES23, 16) + AUDIO
    yield tag(4, FRAMES24, 16) + AUDIO
    yield tag(2, FRAMES22, 16) + AUDIO
    yield header(3, 0x80, 0) + AUDIO  # empty unsynchronised tag
    body = unsync(frame23(b"TIT2", b"\0\xff\xfe\xff\x00x") + frame23(b"TPE1", UTF16))
    yield header(3, 0x80, len(body)) + body + AUDIO
    body = frame24(b"TIT2", unsync(b"\0\xff\xe0\xff"), 0x0002) + frame24(b"TPE1", LATIN)
    yield header(4, 0x80, len(body)) + body + AUDIO
    yield tag(3, FRAMES23, 0, 0x40, struct.pack(">IHI", 6, 0, 0)) + AUDIO
    yield tag(3, FRAMES23, 0, 0x40, struct.pack(">IHII", 10, 0x8000, 0, 0x12345678)) + AUDIO
    yield tag(4, FRAMES24, 0, 0x40, syncsafe(6) + b"\x01\x00") + AUDIO
    yield tag(4, FRAMES24, 0, 0x10) + b"3DI\x04\0\x10" + syncsafe(len(FRAMES24)) + AUDIO  # footer
    yield tag(3, frame23(b"TIT2", LATIN, 0x0080) + frame23(b"TPE1", b"\x05" + LATIN, 0x0020))
    yield tag(4, frame24(b"TIT2", b"\0\0\0\x05" + LATIN, 0x0001) + frame24(b"TPE1", LATIN, 0x0040))
    yield tag(2, FRAMES22, 0, 0x40)  # compressed 2.2 tag
    yield tag(3, b"TIT2\x80\0\0\x05\0\0\0abcd")  # size with its top bit set
    yield tag(3, b"".join(frame23(b"TXXX", b"\0") for _ in range(300)) + FRAMES23)
    yield tag(3, frame23(b"TIT2", b"\0" + b"x" * 300) + frame23(b"APIC", bytes(5000)) + FRAMES23)
    yield header(3, 0, 0x0FFFFFFF) + AUDIO  # a tag claiming more than the file
    yield header(5, 0, 20) + bytes(20)
    yield b"ID3\x03\0"


def id3v1_seeds():
    for _, data in data_files():
        yield data[-200:]
    yield AUDIO + trailer(b"Title", b"Artist", b"Album", b"1999", b"Comment", None, 17)
    yield AUDIO + trailer(b"T\xe9l\x80", b"A" * 30, b"B" * 30, b"2001", b"c" * 28, 7, 147)
    yield trailer(track=0, genre=148)
    yield b"TAG" + bytes(124) + b"\xff"
    yield b"TAG"


def ape(items, with_header):
    def block(is_header):
        flags = (0x80000000 if with_header else 0) | (0x20000000 if is_header else 0)
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 1, flags) + bytes(8)
    return (block(True) if with_header else b"") + items + block(False)


def lyrics(text):
    body = b"LYRICSBEGIN" + b"LYR" + b"%05d" % len(text) + text
    return body + b"%06d" % len(body) + b"LYRICS200"


def appended(frames):
    head = header(4, 0x10, len(frames))
    return head + frames + b"3DI" + head[3:]


def tag_contents_seeds():
    yield from id3v2_seeds()
    yield from id3v1_seeds()
    head = tag(3, FRAMES23, 8)
    v1 = trailer(b"Old", b"Artist")
    picture = b"\0image/png\0\x03\xff\xfeC\0\0\0" + bytes(range(200))
    yield tag(3, frame23(b"APIC", picture) + FRAMES23) + AUDIO
    yield tag(2, frame22(b"PIC", b"\0PNG\x03Cover\0" + bytes(100))) + AUDIO
    yield tag(4, frame23(b"TIT2", b"\0" + b"ABCD0123" * 40) + frame23(b"APIC", picture)) + AUDIO
    for tail in [ape(b"i" * 67, True), v1 + ape(b"i" * 67, True), lyrics(b"la") + v1,
                 lyrics(b"la") + ape(b"i" * 10, False) + v1, appended(FRAMES24) + v1,
                 ape(b"i" * 20, True) + appended(FRAMES24), v1 + v1]:
        yield head + AUDIO + tail
    yield head + tag(3, FRAMES23) + AUDIO + v1  # a second tag right behind the first


NAMES = [
    "/music/01 - Artist - Title.mp3", "Artist - Title.mp3", "[03] Artist - Title.mp3",
    "Artist [Album] - 07 - Title.MP3", "/a.mp3/b", "no extension", "-x.mp3", "--.mp3",
    "/m/ - - .mp3", "0x1F - $ff - Title.mp3", "2147483648 - A.mp3", "a]b[c]d-e.mp3",
    "/music/\u00c9t\u00e9 - \u00e7a.mp3", "line\nbreak - x.mp3", ".mp3", "a.mp3.mp3",
]


def name_seeds():
    for name, _ in data_files():
        yield ("/music/" + name).encode()
    for name in NAMES:
        yield name.encode("utf-8")
    yield b"/music/\xff\xfe - \xc3( - t.mp3"


LINES = [
    b"/music/a.mp3\x01Artist\x02Title\x03Album\x04Rock\x055",
    b"/music/b.mp3\x01\x02\x03\x04\x050",
    b"/music/c.mp3\x01A\x02T\x03B\x04G\x0512",
    b"/music/d.mp3", b"\x01\x02\x03\x04\x05", b"x\x05\x04\x03\x02\x01", b"p\x01a\x05$1F",
    b"p\x01a\x02t\x03b\x04g\x05 -7", b"p\x01a\x02t\x03b\x04g\x05999999999999",
]


def list_line_seeds():
    yield from LINES


def list_text_seeds():
    yield b"\r\n".join(LINES) + b"\r\n"
    yield b"\n".join(LINES)
    yield b"\r".join(LINES) + b"\r\r\n\n"
    yield LINES[0] + b"\r\n\0" + LINES[1]
    yield b""
    yield b"\r\n\r\n\r"


def naming_seeds():
    fields = [b"Title", b"Artist", b"Album", b"3"]
    for pattern in [b"%1 - %3 - %0", b"%0", b"%2/%1\\%0", b"%3%3%3", b"%%1%", b"..", b"%1 %1 %1"]:
        yield b"\0".join([pattern] + fields)
    yield b"\0".join([b"%1 - %0", b"a/b:c*d?e\"f<g>h|i", b" ..", b"%0%1", b"x"])
    yield b"\0".join([b"%0", b"...", b".", b"..", b"-1"])
    yield b"\0".join([b"%1 - %0", "\u00c9t\u00e9".encode(), b"\xff\xfe", b"", b"$10"])


def codec_seeds():
    yield b"Caf\xe9 \x80\x81\x8d\x8f\x90\x9d\x9f\xa0\xff"
    yield b"\xff\xfeA\0\xe9\0=\xd8\x00\xde\x00\xd8"
    yield b"\xfe\xff\0A\xd8=\xde\0\xdc\0"
    yield b"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xff"
    yield "\u00a0\u00ff\u0100\ufeff\ufffd".encode()
    yield b"\0\0\xff"


def framed(payload):
    """A journal record: its mark, the payload's size and FNV-1a hash, the payload, a line end."""
    value = 0xcbf29ce484222325
    for byte in payload:
        value = ((value ^ byte) * 0x100000001b3) & 0xffffffffffffffff
    return b"SWJ1 %d %016x\n" % (len(payload), value) + payload + b"\n"


def journal_run_seeds():
    yield b"run 1800000000 move 0 /r\nmv /a%0a /r/b 12 -3 0 abcdef"
    yield b"run 1800000000 move 0 2f72\nmv 2f610a 2f722f62 12 -3 0000000000000000 0000000000abcdef"
    yield (b"run 1 save 7\nrw /m/a+b%2b /m/c%25d 1234 1700000000123456789 1 ffffffffffffffff"
           b" abc-3+def-4 - 99 0 42")
    yield b"run 5 undo 0\nmv /x+y /z 0 0 0 0\nmv 6d2f72 /q 1 2 3 4"
    # Whole journals: framed records, a run with its id, group and folders, its "done" record
    # with a file not moved and one renamed, and a damaged stretch between them.
    run = (b"run 7 move 0 /r\nid 0123456789abcdef\ngroup fedcba9876543210\ndir /r/A\n"
           b"mv /a.mp3 /r/A/a.mp3 1 2 3 4\nmv /b.mp3 /r/A/b.mp3 1 2 3 4")
    done = b"done 0123456789abcdef\nnot 1\nat 0 /r/A/a+(1).mp3"
    yield framed(run) + framed(done)
    yield framed(run) + b"garbage line\n" + framed(done) + framed(run)[:20]


TARGETS = {
    "id3v2_reader_fuzz": id3v2_seeds, "id3v1_reader_fuzz": id3v1_seeds,
    "file_name_fuzz": name_seeds, "list_line_fuzz": list_line_seeds,
    "list_text_fuzz": list_text_seeds, "naming_fuzz": naming_seeds, "codecs_fuzz": codec_seeds,
    "journal_run_fuzz": journal_run_seeds, "tag_contents_fuzz": tag_contents_seeds,
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fuzz_seeds.py OUT")
    for target, seeds in TARGETS.items():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for seed in seeds():
            name = hashlib.sha1(seed).hexdigest()
            with open(os.path.join(folder, name), "wb") as f:
                f.write(seed)


if __name__ == "__main__":
    main()
