#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<target>/) and the inputs that once failed
(regressions/<target>/): small valid files and their known bad variants, made here so that no
binary is kept by hand. Run it again after changing it; the files it writes are committed."""

import gzip
import hashlib
import io
import os
import struct
import sys
import zipfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))


def put(kind, target, name, data):
    folder = os.path.join(ROOT, kind, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    put("corpus", target, name, data)


def regression(target, name, data):
    put("regressions", target, name, data)


def wide(text):
    """The fuzz support's wide form: ASCII as one byte a unit, others as two bytes (15 bits)."""
    out = bytearray()
    for ch in text:
        c = ord(ch)
        if c < 0x80:
            out.append(c)
        else:
            out += bytes([0x80 | ((c >> 8) & 0x7F), c & 0xFF])
    return bytes(out)


# --- XML documents -----------------------------------------------------------------------------
seed("xml_document", "settings.xml",
     '<?xml version="1.0" encoding="UTF-8"?>\n<Settings>\n  <General Name="Demo" Count="3">\n'
     '    <Path>/data/x</Path>\n  </General>\n  <List><Item>1</Item><Item>2</Item></List>\n'
     '</Settings>\n')
seed("xml_document", "utf16.xml", '<?xml version="1.0" encoding="UTF-16"?><a b="&#x20AC;"><!-- c --><b/></a>'
     .encode("utf-16"))
seed("xml_document", "entities.xml", '<!DOCTYPE a [<!ENTITY e "x">]><a>&e;&amp;<?pi data?><![CDATA[<z>]]></a>')
# Saves once wrote control characters that made a file that never loaded again.
regression("xml_document", "control-character-reference.xml", '<a b="&#x1;">&#xFFFE;</a>')
regression("xml_document", "raw-control-character.xml", b'<a>\x01\x0b</a>')

# --- INI profiles ------------------------------------------------------------------------------
seed("profile", "profile.ini", wide(
    "[General]\nName=Demo\nCount=12\nScale=0.25\nColor=255,128,0\nRect=1,2,3,4\nSize=640,480\nOn=yes\n"
    ";comment\n[Empty]\n[Wide \u00e9\u20ac]\nKey = value with spaces \nKey=second\n"))
seed("profile", "no-section.ini", wide("a=1\r\nb\r\n[x\r\n=y\r\n"))

# --- Text and CSV files: first byte picks encoding (low bits) and CSV (0x10), ';' (0x20) -------
TEXT = "Name,Value\n\"quoted, \"\"field\"\"\",1.5\r\n  blank  ,\u00e9\u20ac\n"
seed("text_file", "utf8-detect.txt", bytes([0x00]) + b"\xef\xbb\xbf" + TEXT.encode("utf-8"))
seed("text_file", "csv-utf8.csv", bytes([0x12]) + TEXT.encode("utf-8"))
seed("text_file", "csv-utf16le.csv", bytes([0x14]) + b"\xff\xfe" + TEXT.encode("utf-16-le"))
seed("text_file", "csv-semicolon-utf16be.csv", bytes([0x37]) + TEXT.replace(",", ";").encode("utf-16-be"))
seed("text_file", "cp1252.txt", bytes([0x08]) + "line \u00e9\nsecond\r\n".encode("cp1252"))
seed("text_file", "cp932.txt", bytes([0x09]) + "\u65e5\u672c\nx\n".encode("cp932"))

# --- Zip archives ------------------------------------------------------------------------------
def zip_bytes(method, entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            # A fixed time keeps the written archives the same on every run.
            z.writestr(zipfile.ZipInfo(name, date_time=(2026, 12, 17, 0, 0, 0)), data, compress_type=method)
    return buf.getvalue()


stored = zip_bytes(zipfile.ZIP_STORED, [("t.txt", "hello zip\n")])
seed("zip_archive", "stored.zip", stored)
seed("zip_archive", "deflated.zip", zip_bytes(zipfile.ZIP_DEFLATED, [("a/b.txt", "abc" * 40), ("c.bin", bytes(range(64)))]))


def patched(data, size, method):
    data = bytearray(data)
    central = data.rfind(b"PK\x01\x02")
    struct.pack_into("<I", data, central + 24, size)
    struct.pack_into("<I", data, 22, size)
    if method is not None:
        data[central + 10] = method
        data[8] = method
    return bytes(data)


# Sizes beyond what the entry holds, and unknown methods with huge sizes, once made huge buffers.
for size, method, name in [(5, None, "stored-longer-than-recorded"), (0xC0000000, None, "3GiB"),
                           (0x40000000, None, "beyond-the-stored-bytes"), (838860810, 12, "method-12-huge"),
                           (838860810, 99, "aes-method-huge"), (38, 14, "method-14-small")]:
    regression("zip_archive", name + ".zip", patched(stored, size, method))
regression("zip_archive", "cut-before-end-record.zip", stored[: len(stored) // 2])

# --- gzip ----------------------------------------------------------------------------------------
seed("gzip", "text.gz", gzip.compress(b"gzip member text\n" * 8, mtime=0))
seed("gzip", "empty.gz", gzip.compress(b"", mtime=0))
regression("gzip", "truncated.gz", gzip.compress(b"x" * 4000, mtime=0)[:20])

# --- Images --------------------------------------------------------------------------------------
def png(width, height, colour_type, depth, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp(width, height, bits):
    stride = ((width * bits + 31) // 32) * 4
    palette = b"".join(bytes([i, i, i, 0]) for i in range(1 << bits)) if bits <= 8 else b""
    pixels = bytes((x * 37 + y) & 0xFF for y in range(height) for x in range(stride))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def tiff(width, height):
    pixels = bytes((i * 7) & 0xFF for i in range(width * height * 3))
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, 8 + 0), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 0), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    data_offset = bits_offset + 6
    out = b"II*\x00" + struct.pack("<I", ifd_offset) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        if tag == 273:
            value = data_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    return out + struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8) + pixels


seed("image", "rgb.png", png(4, 3, 2, 8, [bytes(range(12))] * 3))
seed("image", "palette-less-grey.png", png(5, 2, 0, 1, [b"\xa8"] * 2))
seed("image", "rgba.png", png(2, 2, 6, 8, [bytes(range(8))] * 2))
seed("image", "grey8.bmp", bmp(5, 3, 8))
seed("image", "rgb24.bmp", bmp(3, 2, 24))
seed("image", "mono.bmp", bmp(9, 2, 1))
seed("image", "rgb.tif", tiff(3, 2))
seed("image", "one-pixel.gif",
     b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
     b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
bmp_body = bmp(4, 4, 24)[14:]
bmp_body = bmp_body[:8] + struct.pack("<i", 8) + bmp_body[12:]  # an icon's height counts the mask too
icon = (struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 4, 4, 0, 0, 1, 24, len(bmp_body) + 16, 22)
        + bmp_body + bytes(16))
seed("image", "icon.ico", icon)
# The JPEG seeds are real pictures written by the kernel's own encoder (fuzz_image_seeds).
# A 25-byte GIF claiming 24576 x 18176 pixels once made a 1.3 GB picture and decoded every
# missing pixel.
regression("image", "gif-huge-size-no-data.gif",
           b"GIF89a" + struct.pack("<HHBBB", 16, 16, 0x81, 0, 0) + bytes(12)
           + b"," + struct.pack("<HHHHB", 0, 0, 24576, 18176, 0) + b"\x02\x00;")
regression("image", "gif-65535-square.gif",
           b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0, 0, 0)
           + b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02D\x01\x00;")

# --- Number, list and time texts -----------------------------------------------------------------
for i, text in enumerate(["1 2.5 -3e4 0x10 inf nan", "1,2;3 4", "1-5,7,10-12", "(1 2) (3.5,4)", "a;b ; \"c d\"",
                          "2026-12-17 08:30:00", "17.12.2026 08:30:00.125+01:00", "123:45:06.789",
                          "1.7976931348623157e308 4.9e-324 " + "9" * 400]):
    seed("number_text", "text-%d.txt" % i, text)

# --- Path patterns: pattern, NUL, text -----------------------------------------------------------
seed("path_pattern", "star.bin", b"*.txt\x00notes.txt")
seed("path_pattern", "glob-date.bin", b"rain_%y%m%d_%H%M.asc\x00rain_20261217_0830.asc")
seed("path_pattern", "double-star.bin", b"data/**/x?.bin\x00data/a/b/x1.bin")
# A recursive matcher took exponential time on many stars that almost match.
regression("path_pattern", "many-stars.bin", b"*a*a*a*a*a*a*b\x00" + b"a" * 60)
regression("path_pattern", "many-double-stars.bin", b"**a**a**a**a**a**a**b\x00" + b"a/" * 40)

# --- Elevation and land-use tiles: first byte 0 elevation, 1 land use ---------------------------
def dem_tile(width, height, bits):
    head = struct.pack("<IHHHHIhhiii", 0x4D454421, height, width, 10, bits, 0, 120, -5, 0, 0, 1000)
    head += struct.pack("<dddd", 35.0, 35.1, 139.0, 139.1)
    sample = "<H" if bits == 16 else "<I"
    samples = b"".join(struct.pack(sample, 1000 + (i * 13) % 900) for i in range(width * height))
    return b"\x00" + head + samples


def landuse_tile(width, height, classification):
    head = struct.pack("<IHHiI", 0x53554C21, height, width, classification, 0)
    head += struct.pack("<dddd", 35.0, 35.1, 139.0, 139.1)
    return b"\x01" + head + bytes((i * 3) % 17 for i in range(width * height))


seed("tile", "dem-16bit.bin", dem_tile(5, 5, 16))
seed("tile", "dem-32bit.bin", dem_tile(7, 5, 32))
seed("tile", "landuse.bin", landuse_tile(4, 4, 0))
seed("tile", "landuse-glcc.bin", landuse_tile(5, 4, 1000))

# --- Terrain meshes: mode byte, two positions (four doubles, radians), then an elevation tile --------
def terrain_input(mode, positions, width, height, bits, bounds=(0.6, 0.61, 2.4, 2.41)):
    tile = dem_tile(width, height, bits)[1:]
    tile = tile[:32] + struct.pack("<dddd", *bounds) + tile[64:]
    return bytes([mode]) + struct.pack("<dddd", *positions) + tile


seed("terrain_mesh", "textured.bin", terrain_input(0, (0.602, 2.403, 0.608, 2.409), 9, 7, 32))
seed("terrain_mesh", "lit-coloured.bin", terrain_input(4, (0.609, 2.409, 0.601, 2.401), 5, 5, 16))
seed("terrain_mesh", "flat-outside.bin", terrain_input(5, (0.5, 2.0, 0.7, 3.0), 7, 9, 32))
seed("terrain_mesh", "polar.bin", terrain_input(1, (1.566, 1.0, 1.569, 1.005), 5, 7, 32,
                                                 (1.565, 1.5707963267948966, 1.0, 1.01)))
seed("terrain_mesh", "nan-position.bin", terrain_input(3, (float("nan"), 2.405, 0.605, float("inf")), 7, 7, 32))


# --- Legends -------------------------------------------------------------------------------------
PATTERN = ('<legendPattern name=" depth " style="1" valueType="5" unit="m" fieldName="code" boundary="2"'
           ' interpolation="true">%s</legendPattern>')
ITEM = ('<item value="%s" displayText=" label " lineStyle="0,1,255,0,0,255" fillStyle="0,40,255,0,0,255"'
        ' valueClass="0"/>')
seed("legend", "pattern.xml", PATTERN % (ITEM % "0.5" + ITEM % "1" + ITEM % "max"))
seed("legend", "legend.xml", '<r><legend active="1" hasBorders="0">%s%s</legend></r>'
     % (PATTERN % (ITEM % "1"), PATTERN % (ITEM % "min" + ITEM % "2")))

# --- Flood settings and project files ------------------------------------------------------------
seed("flood_settings", "settings.xml",
     '<?xml version="1.0"?>\n<pluvixSettings><settings><dataSet> /d/w.def </dataSet>'
     '<appLogPrefix>day</appLogPrefix><logInterval>30</logInterval><calcTime>7200</calcTime>'
     '<meshSize>10</meshSize><calcInitialState>true</calcInitialState><extraPrecip>1.5</extraPrecip>'
     '</settings><nerim><referenceTime>202001020304</referenceTime><nHours>3</nHours>'
     '<sw>35/0/0 139/0/0</sw><ne>36/30/15 140/0/0</ne></nerim>'
     '<threeLayerParam><layer2Depth>0.5</layer2Depth></threeLayerParam>'
     '<landuse><landuse index="3" roughness="0.5" isSoil="true"/></landuse>'
     '<glcc><landuse index="24" roughness="0.5"/></glcc></pluvixSettings>\n')
with open(os.path.join(ROOT, "..", "flood", "solve", "tests", "cases", "project_roundtrip.xml"), "rb") as f:
    seed("flood_project", "project.xml", f.read())
seed("flood_project", "minimal.xml", "<pluvix><conditions/></pluvix>")

# --- Simulation log file sets: index length, data length (16 bits each), index, data, extension --
# --- Rain grid files -----------------------------------------------------------------------------
def rain_grid(rows, columns, times, frames, magic=0x032F990C, rect=(0.6, 2.4, 0.61, 2.42)):
    out = struct.pack("<II4diiii", magic, 0, *rect, rows, columns, len(times), 0)
    out += struct.pack("<%dq" % len(times), *times)
    for frame in frames:
        out += struct.pack("<%df" % len(frame), *frame)
    return out


seed("rain_grid", "two-frames.bin", rain_grid(2, 3, [212500001200000, 212500001800000],
                                              [[1, 2, 3, -4, 5, 6], [85, 0.5, 0, 10, 20, 30]]))
seed("rain_grid", "three-frames.bin", rain_grid(1, 2, [0, 600000, 1200000], [[0.5, 1], [2, 3], [40, 90]]))
# A header whose counts claim more than the file holds.
regression("rain_grid", "counts-beyond-file.bin", rain_grid(0x7FFFFFFF, 0x7FFFFFFF, [0, 600000], []))
regression("rain_grid", "single-frame.bin", rain_grid(1, 1, [0], [[5]]))
# Frame times whose interval does not fit in 64 bits.
regression("rain_grid", "interval-overflow.bin", rain_grid(2, 3, [-8142295626284656768, 8142647484436635202],
                                                           [[1, 2, 3, -4, 5, 6], [85, 0.5, 0, 10, 20, 30]]))


def log_set(records, record_header_size=88, extension=True, bodies=None, ext_chunks=None, run=None):
    """bodies: the (record header, body) of each record instead of patterned bytes; ext_chunks: the
    extension file's bytes after its header; run: the 48-byte run description."""
    version = 0x01000006
    creation = 1766000000
    data = b"QrvD" + struct.pack("<Iq", version, creation) + struct.pack("<III", 30, 30, record_header_size)
    data += bytes(range(48)) if run is None else run
    index = b"QrvI" + struct.pack("<Iq", version, creation)
    for r in range(records):
        index += struct.pack("<q", len(data))
        if bodies is None:
            data += bytes((r + i) & 0xFF for i in range(record_header_size)) + bytes(30 * 30 * 4)
        else:
            data += bodies[r][0] + bodies[r][1]
    ext = b""
    if extension:
        ext = b"QrvE" + struct.pack("<Iq", version, creation)
        ext += bytes(16 * records) if ext_chunks is None else ext_chunks
    return struct.pack("<HH", len(index), len(data)) + index + data + ext


seed("log_set", "two-records.bin", log_set(2))
seed("log_set", "short-record-headers.bin", log_set(1, 40, extension=False))

# --- Surge data files: header, five UTF-16 strings, frame times, frames of (level, depth, u, v) ---
def surge_file(ny, nx, frames, values_per_cell=4, axis=0.0):
    head = struct.pack("<IiiiiI", 0x1F0944F3, ny, nx, values_per_cell, frames, 0)
    head += struct.pack("<12d", 25, 25, 50, 50, axis, 1 / 298.257222101 if axis else 0, 0.6, 2.4, 0.9999, 0, 0, 0)
    strings = b"".join(("s%d" % k).encode("utf-16-le") + b"\0\0" for k in range(5))
    times = b"".join(struct.pack("<q", 600000 * k) for k in range(frames))
    cells = b"".join(struct.pack("<4f", 1.0 + k, 1001.0 + k, 0.5, -0.25) for k in range(ny * nx))
    return head + strings + times + cells * frames


seed("surge_file", "latlon.gz", gzip.compress(surge_file(2, 3, 2), mtime=0))
seed("surge_file", "tm-plain.bin", surge_file(2, 2, 1, axis=6378137.0))
seed("surge_file", "three-values.bin", surge_file(1, 1, 1, values_per_cell=3))


# --- Domain-boundary sources: sections length (16 bits), block count (32 bits), sections, body ---
def domain_source():
    ground = struct.pack("<iIii", 10, 3608, 0, 0) + struct.pack("<900f", *([1.0] * 900))
    validity = struct.pack("<iIii", 14, 908, 0, 0) + bytes([7] * 900)
    other = struct.pack("<iI", 5, 4) + bytes(4)
    sections = ground + validity + other
    block = struct.pack("<4i", 0, 0, 30, 30) + bytes(900) + struct.pack("<900f", *([0.5] * 900))
    block += struct.pack("<900f", *([1.5] * 900)) + struct.pack("<1800f", *([0.1] * 1800))
    return struct.pack("<HI", len(sections), 1) + sections + block


seed("domain_source", "one-tile.bin", domain_source())
seed("domain_source", "wrong-chunk.bin", struct.pack("<HI", 12, 0) + struct.pack("<iIi", 10, 4, 0))

# --- Datum correction grid: two rows of three cells around 36 N 139.76 E ---------------------------
def datum_grid(rows_with_data):
    first_row, row_count = 2884, 2580
    records, cells, running = b"", b"", 0
    for i in range(row_count):
        if first_row + i in rows_with_data:
            first, last = 3180, 3182
            records += struct.pack("<HHI", first, last, running)
            for c in range(last - first + 1):
                cells += struct.pack("<ff", 1.0e-5 + c * 1e-8, -2.0e-5 if c != 1 else -9999.0)
            running += last - first + 1
        else:
            records += struct.pack("<HHI", 1, 0, 0)
    return b"ODGR" + struct.pack("<III", 1, row_count, running) + records + cells


seed("datum_grid", "two-rows.grid", datum_grid({4320, 4321}))
seed("datum_grid", "empty.grid", datum_grid(set()))

# --- Web-map sources ------------------------------------------------------------------------------
def web_map(zoom, x, y, level, location, tile):
    return bytes([zoom, x, y, level]) + location.encode("ascii") + b"\n" + tile


web_tile = png(256, 256, 2, 8, [bytes((i * 7 + j) & 0xFF for i in range(768)) for j in range(256)])
seed("web_map", "zoom3.bin", web_map(3, 5, 1, 0, "gmt:t:3:http://127.0.0.1:1/t/:%z/%x/%y/%q/%l/%s/%j/%Y%%", web_tile))
seed("web_map", "world.bin", web_map(0, 5, 1, 1, "gmt:w:0:tiles/:%z_%x_%y.png", web_tile))
seed("web_map", "nested.bin", web_map(6, 0, 4, 0, "gmt:a:2:gmt:b:1:x/:%x:%y%", png(4, 3, 2, 8, [bytes(range(12))] * 3)))
seed("web_map", "refused.bin", web_map(2, 9, 4, 1, "gmt:c: 7x:/etc/:%r", b"not an image"))

# --- Scanner ---------------------------------------------------------------------------------------
seed("scan_text", "numbers.txt", "-12 4000000000 -9000000000000 2.5e3 word xyz")
seed("scan_text", "wide.txt", wide("7,1.5 \u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8 \u00e9\u00e9\u00e9"))
seed("scan_text", "bracket.txt", "skip first,42")

# Clipboard text from another program: the size the clipboard reports (two bytes, little-endian),
# then UTF-16 units: a whole line, a size short of the text, a size past it, an odd byte count,
# two lines, and a lone surrogate.
def clipboard(reported, units):
    return bytes([reported & 0xFF, reported >> 8]) + units

seed("clipboard_text", "terminated.bin", clipboard(12, "river\0".encode("utf-16-le")))
seed("clipboard_text", "short-size.bin", clipboard(4, "abcdef".encode("utf-16-le")))
seed("clipboard_text", "size-past-end.bin", clipboard(0xFFFF, "abc".encode("utf-16-le")))
seed("clipboard_text", "odd-bytes.bin", clipboard(5, "ab".encode("utf-16-le") + b"\x41"))
seed("clipboard_text", "two-lines.bin", clipboard(40, "one\r\ntwo\0".encode("utf-16-le")))
seed("clipboard_text", "lone-surrogate.bin", clipboard(6, b"\x00\xd8a\x00\x00\x00"))

# --- Vector tiles --------------------------------------------------------------------------------
def vector_header(version=112):
    return struct.pack("<Iddddi", 0x43655640, 0.1, 0.2, 0.3, 0.4, version)


def vector_points(count, flags=False):
    data = struct.pack("<I", count) + b"".join(struct.pack("<dd", 0.15, 0.35) for _ in range(count))
    if flags:
        data += b"\x01" * count + b"\x00" * ((4 - count % 4) % 4)
    return data


def vector_record(kind_type, flags, piece, header=112, tiles=0, whole=b"", kind=0):
    main = flags & 1
    block = 40 + 8 * tiles if main else 0
    size = header + block + len(piece) + (len(whole) if main else 0)
    head = struct.pack("<IHHII", size, kind_type, kind, flags, header + block)
    head += struct.pack("<dddd", 0.1, 0.3, 0.2, 0.4) + struct.pack("<IIII", 5, 6, 7, 1)
    head += b"\x00" * (header - len(head))
    if main:
        head += struct.pack("<dddd", 0.1, 0.3, 0.2, 0.4)
        head += struct.pack("<IHH", header + block + len(piece), 0, tiles)
        head += b"".join(struct.pack("<II", i, 1) for i in range(tiles))
    return head + piece + (whole if main else b"")


TEXT = struct.pack("<HBBHBB", 2, 1, 0, 100, 0, 0) + "ab".encode("utf-16-le")
seed("vector_tile", "header.vec", vector_header())
seed("vector_tile", "objects.vec", vector_header() + vector_record(1, 0, vector_points(2)) +
     vector_record(3, 0, vector_points(3, True), kind=1) + vector_record(6, 0, TEXT) +
     vector_record(2, 1, vector_points(2), tiles=2, whole=vector_points(4)))
seed("vector_tile", "old.vec", vector_header(84) + vector_record(5, 0, b"CODE" + b"\x00" * 12 + vector_points(3), 84))

# --- Layers: first byte 0 text layer, 1 XML layer, 2 text symbols, 3 XML symbols, 4 layer list ---
seed("layer", "text.bin", b"\x00" + b"1,0,1,0,40,2,0,0,1,000000ff,0000ff00,road\n"
     b"2, 6 , 9 , 3 , 42 , 12 , 0 , 0 , 5 , 0 , 0\n")
seed("layer", "xml.bin", b"\x01" + b'<configuration><layers id="x" name="x"><layer no="1" lineStyle="0,2,1,2,3,4"'
     b' fillStyle="2,41,0,0,0,255" fontType="3" scaleMin="0" scaleMax="100" visible="true">road</layer>'
     b'</layers></configuration>')
seed("layer", "symbols.bin", b"\x02" + b"1,16,16,t.txt\n2,4,100,x.xml\n")
seed("layer", "symbols-xml.bin", b"\x03" + b'<configuration><symbols><symbol no="1" cx="16" cy="16" file="s.txt"/>'
     b'</symbols></configuration>')
seed("layer", "list.bin", b"\x04" + b"[layers]\nroad=t.txt\nrail=x.xml\n[datasetLayers]\nvector.roads=road\n"
     b"[symbols]\nroad=s.txt\n")

# --- Socket stream: lines, long lines and bytes without an end of line -----------------------------
seed("sock_stream", "lines.txt", "HELLO\r\nfirst line\nsecond line that is longer than the buffers\n\nlast")
seed("sock_stream", "binary.bin", bytes(range(256)) * 3)

# --- Desktop texts: shortcut names, versions, variables, message inserts ---------------------------
seed("desktop_text", "shortcut.txt", "Ctrl+Shift+F5")
seed("desktop_text", "version.txt", "3.6.3.0")
seed("desktop_text", "variables.txt", "v${ ver }! ${x} $5 ${unclosed")
seed("desktop_text", "message.txt", "%1 of %2!d!%n%3!5s! %12!I64x! 100%% done%0 rest")
seed("desktop_text", "escape.txt", wide("a\\\"b\\ \u2190"))
# --- Dataset definitions: up to eight CP932 files separated by NUL, "0.def" loaded first ----------
def definitions(*files):
    return b"\x00".join(f.encode("cp932") for f in files)


seed("dataset_definition", "one-set.def", definitions(
    "[metadata]\nname = Photo\ndataType = texture\ncategory = photo\nlevel = 3\nbounds = whole\n"
    "pixels = 256 x 256\nlocation = tiles/photo\nextension = jpg\ncompress = none\n"
    "[datasetAttributes]\ntexture.photo = invisible, overlay\n"))
seed("dataset_definition", "list-of-definitions.def", definitions(
    "[dataset]\n1.def\n2.def\n",
    "[metadataList]\na\nb\n[common]\ndataType = DEM\nlevel = 5\ndirDiv = 10\n"
    "[a]\ncommon = common\nname = A\ncategory = demLevel1\nbounds = 0, 0, 8, 8\nlocation = dem/a\nextension = dem.gz\n"
    "compress = gzip\n[b]\ncommon = common\nname = B\ncategory = demLevel2\nlevel = 6\ntiles = 16 x 8\n",
    "[metadata]\nname = Roads\ndataType = drm\nlevel = 5\nsparse = yes\nsparseMap = m\nbounds = 2, 0, 6, 2\n"
    "[m]\n0 = 2-3\n1 = 5\n[datasetAttributes]\ndrm.unknown = uneditable\n"))
seed("dataset_definition", "japanese-category.def", definitions(
    "[metadata]\nname = \u5730\u5f62\u56f3\ndataType = texture\ncategory = \u5730\u5f62\u56f3\nlevel = 4\n"
    "pixels = 256\nenableLighting = Yes\nacknowledgement = a\\nb\n"
    "[datasetAttributes]\ntexture.\u5730\u5f62\u56f3 = overlay\n"))
# A definition that lists itself, directly or through another, is refused instead of read for ever.
seed("dataset_definition", "lists-itself.def", definitions("[dataset]\n1.def\n", "[dataset]\n0.def\n"))

# --- BMP rows: first byte bit 0 direct stream, bit 1 the whole-file reader ------------------------
for flag, name in [(0, "through-zlib"), (1, "direct"), (2, "whole")]:
    seed("bmp_stream", "rgb24-%s.bmp" % name, bytes([flag]) + bmp(5, 4, 24))
seed("bmp_stream", "grey8-direct.bmp", b"\x01" + bmp(7, 3, 8))
seed("bmp_stream", "gzipped.bmp.gz", b"\x00" + gzip.compress(bmp(6, 5, 24), mtime=0))
seed("bmp_stream", "mono-whole.bmp", b"\x02" + bmp(9, 2, 1))
# A header of 245 MB one-bit rows in a 109-byte file once had a row's buffer allocated in full.
claims = bytearray(bmp(8, 2, 1))
struct.pack_into("<ii", claims, 18, 1962868741, 262144)
regression("bmp_stream", "rows-beyond-the-file-direct.bmp", b"\x01" + bytes(claims))
regression("bmp_stream", "rows-beyond-the-file-zlib.bmp", b"\x00" + bytes(claims))

# --- The gzip file stream: first byte bit 0 direct, the other bits the read size ---------------
seed("gzip_file", "member.gz", b"\x08" + gzip.compress(b"gzip stream text\n" * 20, mtime=0))
seed("gzip_file", "two-members.gz", b"\x02" + gzip.compress(b"first\n", mtime=0) + gzip.compress(b"second\n", mtime=0))
seed("gzip_file", "plain-through-zlib.txt", b"\x04plain bytes are read as they are\n")
seed("gzip_file", "direct.bin", b"\x01" + bytes(range(200)))

# --- Saved views ---------------------------------------------------------------------------------
VIEW = ('<viewParameter location="35.5,139.25,1200" tilt="45" heading="-90" fovy="30"'
        ' textureCategory=" photo " vectorCategory="roads" demLevel="13"%s/>')
seed("saved_view", "layout.xml", '<view paneStyle="2">%s%s</view>'
     % (VIEW % ' surfaceAlpha="0.5" zScale="3"', VIEW % ""))
seed("saved_view", "one-pane.xml", VIEW % ' surfaceAlpha="1" zScale="1"')
seed("saved_view", "stops-at-malformed.xml", '<view paneStyle="x"><viewParameter location="1,2" tilt="a"/>'
     '<viewParameter/><viewParameter/><viewParameter/><viewParameter demLevel="1"/></view>')

# --- Road-network tiles: header, node records, geometry records ---------------------------------
def drm_tile(nodes, geometries):
    """nodes: (key, lat, lon, [(target, geometry index)]); geometries: (a, b, [(lat, lon)])."""
    at = 80
    node_at = []
    for n in nodes:
        node_at.append(at)
        at += 48 + 16 * len(n[3])
    link_offset = at
    geometry_at = []
    for g in geometries:
        geometry_at.append(at)
        at += 56 + 16 * len(g[2])
    b = bytearray(at)
    struct.pack_into("<I", b, 0, 0x204D5244)
    struct.pack_into("<IIII", b, 56, len(nodes), len(geometries), 80, 0)
    struct.pack_into("<I", b, 72, link_offset)
    for (key, lat, lon, links), o in zip(nodes, node_at):
        struct.pack_into("<IIddI", b, o, key, 0, lat, lon, len(links) << 3)
        for k, (target, geometry) in enumerate(links):
            struct.pack_into("<IIII", b, o + 48 + 16 * k, target, 400 << 14, (1 << 8) | (90 << 23),
                             geometry_at[geometry] << 1)
    for (a, bb, points), o in zip(geometries, geometry_at):
        lats = [p[0] for p in points]
        lons = [p[1] for p in points]
        struct.pack_into("<ddddIIIi", b, o + 8, min(lats), min(lons), max(lats), max(lons), a, bb, 0, len(points))
        for p, (lat, lon) in enumerate(points):
            struct.pack_into("<dd", b, o + 56 + 16 * p, lat, lon)
    return bytes(b)


seed("road_tile", "three-nodes.drm", drm_tile(
    [(10, 0.78, 2.36, [(1, 0)]), (11, 0.781, 2.36, [(0, 0), (2, 1)]), (12, 0.782, 2.361, [])],
    [(0, 1, [(0.78, 2.36), (0.7805, 2.3605), (0.781, 2.36)]), (1, 2, [(0.781, 2.36), (0.782, 2.361)])]))
seed("road_tile", "empty.drm", drm_tile([], []))

# --- Tile overlays: kind byte (bit 0 roads, bit 1 flat terrain), terrain bounds, then the tile ------
def overlay_input(kind, bounds, tile):
    return bytes([kind]) + struct.pack("<dddd", *bounds) + tile


def landuse_over(width, height, classification, bounds):
    head = struct.pack("<IHHiI", 0x53554C21, height, width, classification, 0) + struct.pack("<dddd", *bounds)
    return head + bytes((i * 7) % 31 for i in range(width * height))


LANDUSE = (0.61, 0.612, 2.426, 2.428)
seed("tile_overlay", "landuse-inside.bin", overlay_input(0, (0.6105, 0.6115, 2.4265, 2.427),
                                                          landuse_over(4, 4, 100, LANDUSE)))
seed("tile_overlay", "landuse-east-edge-flat.bin", overlay_input(2, (0.611, 0.6115, 2.428, 2.43),
                                                                 landuse_over(5, 4, 1000, LANDUSE)))
seed("tile_overlay", "roads.bin", overlay_input(1, (0.7802, 0.7808, 2.3598, 2.3606), drm_tile(
    [(10, 0.78, 2.36, [(1, 0)]), (11, 0.781, 2.36, [(0, 0)])],
    [(0, 1, [(0.78, 2.36), (0.7805, 2.3605), (0.781, 2.36)])])))

# Vector overlays (kind bit 2, bit 3 extruded): a tile in the kernel's record layout with a line
# with visibility bytes, an area, a building footprint, a name, a name with a mark and a symbol.
def vector_tile_bytes(bounds, objects):
    out = struct.pack("<Idddd", 0x43655640, bounds[0], bounds[1], bounds[2], bounds[3]) + struct.pack("<I", 112)
    for kind_type, kind, layer, data, box in objects:
        head = bytearray(112)
        struct.pack_into("<IHHII", head, 0, 112 + len(data), kind_type, kind, 0, 112)
        struct.pack_into("<dddd", head, 16, box[0], box[1], box[2], box[3])
        struct.pack_into("<IIII", head, 48, 0, 0, layer, 1)
        out += bytes(head) + data
    return out


def vector_points(points, flags=None):
    b = struct.pack("<I", len(points)) + b"".join(struct.pack("<dd", a, o) for a, o in points)
    if flags is not None:
        b += bytes(flags) + bytes((-len(flags)) % 4)
    return b


VT = (0.6105, 0.6115, 2.4265, 2.4275)
VT_RING = [(0.6107, 2.4267), (0.6107, 2.4280), (0.6110, 2.4280), (0.6110, 2.4267)]
VT_BOX = (0.6107, 2.4267, 0.6110, 2.4280)
VT_NAME = struct.pack("<HBBBBBB", 2, 0, 3, 0, 0, 0, 0x0A) + "Ab".encode("utf-16-le")
VT_MARK = struct.pack("<HBBBBBBH", 2, 0, 3, 0, 0, 0, 0x09, 4) + "Ab".encode("utf-16-le")
VT_OBJECTS = [
    (2, 1, 2, vector_points(VT_RING, [1, 0, 1, 1]), VT_BOX),
    (3, 0, 0, vector_points(VT_RING), VT_BOX),
    (4, 0, 0, struct.pack("<HH", 0, 3) + vector_points(VT_RING), VT_BOX),
    (6, 0, 0, VT_NAME, (0.611, 2.427, 0.611, 2.427)),
    (8, 0, 0, VT_MARK, (0.611, 2.427, 0.611, 2.427)),
    (7, 0, 0, struct.pack("<HH", 0, 5), (0.611, 2.427, 0.611, 2.427)),
]
seed("tile_overlay", "vector-plain.bin", overlay_input(4, VT, vector_tile_bytes(VT, VT_OBJECTS)))
seed("tile_overlay", "vector-extruded-flat.bin", overlay_input(4 | 8 | 2, VT, vector_tile_bytes(VT, VT_OBJECTS)))

# --- HTTP answers: first byte bit 0 the file stream, else wininet_download ------------------------
def answer(status, headers, body, reader=0):
    head = "HTTP/1.1 %s\r\n" % status + "".join(h + "\r\n" for h in headers) + "\r\n"
    return bytes([reader]) + head.encode("latin-1") + body


seed("http_answer", "ok-max-age.http", answer("200 OK", ["Content-Length: 5", "Cache-Control: max-age=60",
                                                         "Last-Modified: Wed, 16 Dec 2026 07:00:00 GMT"], b"hello"))
seed("http_answer", "expires.http", answer("200 OK", ["Expires: Thu, 17 Dec 2026 08:00:00 GMT",
                                                      "Cache-Control: public"], b"body until the end"))
seed("http_answer", "chunked.http", answer("200 OK", ["Transfer-Encoding: chunked"], b"4\r\nwiki\r\n0\r\n\r\n"))
seed("http_answer", "gzip-coded.http", answer("200 OK", ["Content-Encoding: gzip"],
                                              gzip.compress(b"decoded by libcurl\n" * 4, mtime=0)))
seed("http_answer", "not-found.http", answer("404 Not Found", ["Content-Length: 3"], b"404"))
seed("http_answer", "redirect.http", answer("302 Found", ["Location: /elsewhere", "Content-Length: 0"], b""))
seed("http_answer", "stream-ok.http", answer("200 OK", ["Content-Length: 11"], b"stream data", 1))
seed("http_answer", "stream-unauthorised.http", answer("401 Unauthorized", ['WWW-Authenticate: Basic realm="x"'],
                                                       b"", 1))
seed("http_answer", "continue-then-ok.http", answer("100 Continue", [], b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"))

# --- Grid data files: first byte bit 0 paddy dams, else mesh values --------------------------------
seed("grid_file", "mesh-2x3.dat", b"\x00" + struct.pack("<iii", 0x701C2337, 2, 3)
     + struct.pack("<6i", 1000, -2500, 0, 7, 123456, -1))
seed("grid_file", "paddy-1x1.dat", b"\x01" + struct.pack("<iii", 0x032F990D, 1, 1) + struct.pack("<i", 500))
seed("grid_file", "empty-grid.dat", b"\x00" + struct.pack("<iii", 0x701C2337, 0, 4))
# Two billion rows of no columns were once read row by row: a 20-byte file took minutes.
regression("grid_file", "two-billion-empty-rows.dat", b"\x01" + struct.pack("<iii", 0x032F990D, 2046885888, 0)
           + b"\x01\x00\x00?")

# --- pvxpeak's CSV files (Shift-JIS): the interpolated file, NUL, the result file ---------------
PEAK_COUNT = "\u6d78\u6c34\u30e1\u30c3\u30b7\u30e5\u6570"
INTERPOLATED = ("5m\u30e1\u30c3\u30b7\u30e5\u30b3\u30fc\u30c9,25m\u30e1\u30c3\u30b7\u30e5\u30b3\u30fc\u30c9,"
                "\u6d78\u6c34\u4f4d,5m\u30e1\u30c3\u30b7\u30e5\u6a19\u9ad8,\u88dc\u9593\u30d5\u30e9\u30b0")
MAXALL = ("\u30e1\u30c3\u30b7\u30e5\u30b3\u30fc\u30c9,\u6a19\u9ad8,\u6d78\u6c34\u6df1,\u6d41\u901f,"
          "P1\u7d4c\u5ea6,P1\u7def\u5ea6,P2\u7d4c\u5ea6,P2\u7def\u5ea6,P3\u7d4c\u5ea6,P3\u7def\u5ea6,"
          "P4\u7d4c\u5ea6,P4\u7def\u5ea6")
interpolated = "%s\r\n3\r\n%s\r\n533945771,53394577,12.50,10.25,1\r\n533945772,53394577,9.0,10.0,0\r\n" \
               "53394578,53394578,3.0,-9999,1\r\n" % (PEAK_COUNT, INTERPOLATED)
corners = ",139.0,35.0,139.1,35.0,139.1,35.1,139.0,35.1"
maxall = "%s\r\n3\r\n%s\r\n533945771,10.25,1.50,0.1%s\r\n533945772,10.0,0.30,0%s\r\n533945779,5,1,0%s\r\n" \
         % (PEAK_COUNT, MAXALL, corners, corners, corners)
seed("peak_csv", "interpolated-and-maxall.csv", (interpolated + "\x00" + maxall).encode("cp932"))
seed("peak_csv", "three-decimals.csv", (interpolated.replace("10.25", "10.255") + "\x00" + maxall).encode("cp932"))

# --- pvxpeak's netCDF file: classic format, "meshcode" (2 x cells) and "depthMax" (cells) ----------
def netcdf(depth_type, depths, heads, tails, extra_dim=None):
    """A CDF-1 file of dimensions "two" and "cell" (and "row" before "cell" when extra_dim), the int
    variable meshcode(two, [row,] cell) and depthMax([row,] cell) of type 3 (short) or 5 (float)."""
    def name(text):
        raw = text.encode()
        return struct.pack(">i", len(raw)) + raw + bytes((4 - len(raw) % 4) % 4)
    cells = len(depths)
    dims = [("two", 2)] + ([("row", extra_dim)] if extra_dim else []) + [("cell", cells // (extra_dim or 1))]
    cell_dims = list(range(1, len(dims)))
    code_bytes = b"".join(struct.pack(">i", v) for v in heads + tails)
    depth_bytes = b"".join(struct.pack(">h" if depth_type == 3 else ">f", v) for v in depths)
    depth_bytes += bytes((4 - len(depth_bytes) % 4) % 4)
    variables = [("meshcode", [0] + cell_dims, 4, code_bytes), ("depthMax", cell_dims, depth_type, depth_bytes)]

    def header(begins):
        out = b"CDF\x01" + struct.pack(">i", 0)
        out += struct.pack(">ii", 10, len(dims)) + b"".join(name(n) + struct.pack(">i", v) for n, v in dims)
        out += struct.pack(">ii", 0, 0)
        out += struct.pack(">ii", 11, len(variables))
        for (n, ids, t, body), begin in zip(variables, begins):
            out += name(n) + struct.pack(">i", len(ids)) + b"".join(struct.pack(">i", i) for i in ids)
            out += struct.pack(">ii", 0, 0) + struct.pack(">iii", t, len(body), begin)
        return out
    size = len(header([0, 0]))
    begins = [size, size + len(variables[0][3])]
    return header(begins) + b"".join(v[3] for v in variables)


heads = [53394577, 53394577, 53394578, 53394579]
tails = [1, 2, 0, 0]
seed("peak_netcdf", "short-depths.nc", netcdf(3, [150, 50, 20, 7], heads, tails))
seed("peak_netcdf", "float-depths.nc", netcdf(5, [1.5, 0.5, 0.2, 0.07], heads, tails))
seed("peak_netcdf", "rows-and-cells.nc", netcdf(3, [150, 50, 20, 7], heads, tails, extra_dim=2))
# 65,024 variables, the first named by 2.9 GB: libnetcdf asks for the name's memory before reading
# it, so the target leaves such headers out (they are the library's).
huge_names = bytearray(netcdf(3, [150, 50, 20, 7], heads, tails))
at = huge_names.index(b"\x00\x00\x00\x0b")
struct.pack_into(">iI", huge_names, at + 4, 0xFE00, 0xAC032EBC)
regression("peak_netcdf", "names-beyond-the-file.nc", bytes(huge_names))

def run_description(latitude, longitude, start=0):
    return struct.pack("<fffiIqddHBB", 10, 10, 10, 60, 3600, start, latitude, longitude, 0, 54, 0)


# --- pvxjournal: a log set with river shapes and dams in its extension file, and projects -----------
def record_header(time, counts):
    """counts: the header's 4-byte counts by position (1 river blocks, 9 river dams, 14 river dams again)."""
    values = [0] * 17
    for k, v in counts.items():
        values[k] = v
    return struct.pack("<qqf", time, time // 2, 1.0) + struct.pack("<17I", *values)


def river_block(river, levels):
    n = len(levels)
    out = struct.pack("<iii", river, n, 0)
    for block in range(4):
        out += b"".join(struct.pack("<f", v + block) for v in levels)
    return out + bytes(range(n))


def river_shapes(river, distances):
    cells = b"".join(struct.pack("<d", d) + bytes(64) for d in distances)
    body = struct.pack("<iii", river, len(distances), 0) + cells
    return struct.pack("<ii", 1, len(body)) + body


dams = struct.pack("<ii", 7, 24) + bytes(range(24))
journal_bodies = [(record_header(60000 * (r + 1), {1: 1, 9: 2, 14: 2}),
                   river_block(3, [1.0 + r, 2.0, 3.0]) + struct.pack("<4f", 1, 2, 3, 4) + struct.pack("<4f", 5, 6, 7, 8))
                  for r in range(2)]
seed("journal_log", "river-and-dams.bin",
     log_set(2, bodies=journal_bodies, ext_chunks=river_shapes(3, [0.0, -10.0, -20.0]) + dams
             + struct.pack("<ii", 4, 12) + struct.pack("<iii", 9, 0, 0) + struct.pack("<ii", 0, 0)))
seed("journal_log", "unknown-chunk.bin",
     log_set(1, bodies=journal_bodies[:1], ext_chunks=struct.pack("<ii", 99, 4) + b"skip" + river_shapes(3, [0.0])))

# Record times far from the start once overflowed the elapsed time of the exports.
far_bodies = [(record_header(-2 ** 63 + 120000, {1: 1, 9: 2, 14: 2}), journal_bodies[0][1])]
regression("journal_log", "record-time-far-before-the-start.bin",
           log_set(1, bodies=far_bodies, run=run_description(0.6, 2.4, 1952900979675763988),
                   ext_chunks=river_shapes(3, [0.0, -10.0, -20.0]) + dams))

PROJECT = ('<?xml version="1.0" encoding="UTF-8"?>\n<pluvix><conditions><riverDams>'
           '<riverDam name="dam" id="4"/><riverDam name="other" id="5"/></riverDams><diffusionalRivers>'
           '<diffusionalRiver riverId="3"><waterGauges><waterGauge stationCode="s1" pointCode="p1" distance="12.5"/>'
           '</waterGauges></diffusionalRiver></diffusionalRivers></conditions></pluvix>\n')
seed("journal_project", "project.xml", PROJECT)
seed("journal_project", "two-dams.xml", PROJECT.replace('name="other"', 'name="dam"'))
seed("journal_project", "wrong-root.xml", "<project/>")

# --- pvxexport's text export: a log set of one record with two plane tiles ---------------------------
def plane_tile(column, row):
    cells = 30 * 30
    out = struct.pack("<iiii", column + 1, row + 1, column + 31, row + 31) + bytes(i % 3 for i in range(cells))
    out += b"".join(struct.pack("<f", (i % 7) * 0.25 - 0.5) for i in range(2 * cells))
    return out + b"".join(struct.pack("<f", (i % 5) * 0.1) for i in range(2 * cells))


seed("export_text", "two-tiles.bin", log_set(1, extension=False, bodies=[
    (record_header(90000, {0: 2}), plane_tile(0, 0) + plane_tile(30, 0))]))
seed("export_text", "empty-record.bin", log_set(1, extension=False, bodies=[(record_header(0, {}), b"")]))


# An origin of 1e91 radians once overflowed the conversion to milliseconds of arc; tile bounds of
# INT32_MIN and a record time far before the start overflowed their differences.
regression("export_text", "origin-beyond-any-angle.bin", log_set(1, extension=False, run=run_description(1e91, 0.5),
                                                                 bodies=[(record_header(0, {}), b"")]))
regression("export_text", "bounds-and-time-at-the-limits.bin", log_set(
    1, extension=False, run=run_description(0.6, 2.4, 10 ** 15),
    bodies=[(record_header(-2 ** 63, {0: 1}), struct.pack("<i", -2 ** 31) + plane_tile(0, 0)[4:])]))

# --- INI files on disk ------------------------------------------------------------------------------
INI = "; settings\r\n[General]\r\nName = \"quoted value\"\r\nCount=0x1F\r\n\r\n[Second]\r\nKey='single'\r\nodd line\r\n"
seed("profile_file", "ansi.ini", INI.encode("cp932"))
seed("profile_file", "utf16.ini", b"\xff\xfe" + (INI + "[\u65e5\u672c]\r\n\u540d\u524d=\u5024\r\n").encode("utf-16-le"))

# --- Settings includes: pointers into the document and hrefs to the file itself ---------------------
seed("xml_inclusion", "pointer.xml", '<settings><parts><part name="a"><v>1</v></part></parts>'
     '<use><include pointer="/settings/parts/part[@name=\'a\']"/></use></settings>')
seed("xml_inclusion", "href-self.xml", '<settings><x><include href="settings.xml" pointer="/settings/y"/></x>'
     '<y><z/></y></settings>')
seed("xml_inclusion", "circular.xml", '<settings><a><include pointer="/settings/b"/></a>'
     '<b><include pointer="/settings/a"/></b></settings>')

# --- URL-cache metadata of the key "k", whose data file "<md5>-data" exists ------------------------
K = hashlib.md5(b"k").hexdigest().upper()
seed("url_cache", "entry.txt", "Rivora URL cache entry 1\nexpire=133900000000000000\nmodified=133800000000000000\n"
     "file=%s-data\nkey=k" % K)
seed("url_cache", "other-digest.txt", "Rivora URL cache entry 1\nexpire=1\nmodified=1\nfile=0123-data\nkey=k")
seed("url_cache", "no-key.txt", "Rivora URL cache entry 1\nexpire=99999999999999999999\nfile=%s-data\n" % K)

# An empty message text after an earlier call left "insufficient buffer" as the last error.
regression("desktop_text", "empty-after-insufficient-buffer.bin", bytes(32) + b"\x00\x90")
# An insert whose width asks for gigabytes.
regression("desktop_text", "huge-insert-width.bin", b" %\xfdof%n%2!563477777x! 1/ne%1 rmst")

# --- pvxexport's input framework: log grids and tiles, project terrains, side tables ----------------
def export_run(flags, mesh=5.0):
    return struct.pack("<fffiIqddHBB", mesh, mesh, mesh, 60, 3600, 0, 0.6, 2.4, flags, 54, 0)


def wet_tile(column, row, swept=False):
    cells = 30 * 30
    out = struct.pack("<iiii", column, row, column + 30, row + 30)
    out += bytes((0x30 if swept and i % 7 == 0 else 0x10) if i % 3 else 0 for i in range(cells))
    out += b"".join(struct.pack("<f", (i % 5) * 0.1) for i in range(cells))
    out += b"".join(struct.pack("<f", 10 + (i % 5) * 0.1) for i in range(cells))
    return out + b"".join(struct.pack("<ff", 0.25, -0.5) for i in range(cells))


def ext_record(kind, body):
    return struct.pack("<iI", kind, len(body)) + body


ground_record = ext_record(10, struct.pack("<ii", 0, 0) + b"".join(
    struct.pack("<f", 100000.0 if i == 0 else 9.5) for i in range(900)))
validity_record = ext_record(14, struct.pack("<ii", 30, 0) + bytes(0 if i % 11 == 0 else 7 for i in range(900)))
grid_bodies = [(record_header(60000 * (r + 10), {0: 2}), wet_tile(0, 0, r == 1) + wet_tile(30, 0)) for r in range(2)]
seed("export_log_grid", "latlon-two-records.bin",
     log_set(2, bodies=grid_bodies, run=export_run(8), ext_chunks=ground_record + validity_record + ext_record(0, b"")))
seed("export_log_grid", "utm-one-record.bin",
     log_set(1, bodies=grid_bodies[:1], run=export_run(0, 10.0), ext_chunks=validity_record + ground_record))
# A record 68 years after the first once made the guideline report every missing day on its way.
# A block whose first cell was zeroed (eight bytes of a real log) once stretched the grid from the
# run's area in zone 54 to the equator: 20 GB asked of every writer.
origin_tile = struct.pack("<ii", 0, 0) + wet_tile(20000, 160000)[8:]
regression("export_log_grid", "block-at-the-origin.bin",
           log_set(1, bodies=[(record_header(600000, {0: 2}), wet_tile(20030, 160000) + origin_tile)],
                   run=export_run(0, 25.0), ext_chunks=ext_record(0, b"")))
regression("export_log_grid", "record-68-years-on.bin",
           log_set(2, bodies=[grid_bodies[0], (record_header((2 ** 31 - 1) * 1000, {}), b"")], run=export_run(8),
                   ext_chunks=ext_record(0, b"")))

TERRAIN_PROJECT = ('<pluvix><conditions><calcDomains><calcDomain valid="True">'
                   '<meshResolution coordMode="0" centerLatitude="0" utmZone="54" meshSize="10" meshOrigin="15 25" '
                   'dims="2 3"><mesh type="terrain" valid="True" data="terrain.dat"/></meshResolution>'
                   '<meshResolution coordMode="1" centerLatitude="35" utmZone="0" meshSize="500" meshOrigin="0 0" '
                   'dims="2 3"><mesh type="terrain" valid="True" data="terrain.dat"/></meshResolution>'
                   '</calcDomain></calcDomains></conditions></pluvix>').encode()
terrain_grid = struct.pack("<iii", 0x701C2337, 2, 3) + struct.pack("<6i", 1000, 2000, -3000, 4000, 5000, 6000)
seed("export_project_terrain", "two-terrains.bin", struct.pack("<H", len(TERRAIN_PROJECT)) + TERRAIN_PROJECT
     + terrain_grid)
seed("export_project_terrain", "short-grid.bin", struct.pack("<H", len(TERRAIN_PROJECT)) + TERRAIN_PROJECT
     + terrain_grid[:20])

seed("export_side_tables", "stations.csv", "破堤点No,名称,緯度,経度,a,b\r\nst1,one,1,2,3,4\r\nshort,1\r\n".encode("cp932"))
seed("export_side_tables", "metadata.csv", "title,main,流域\r\na,b,c,d,e\r\nx\r\n".encode("cp932"))
# --- pvxexport's log input: breach sections in the extension file, records with river parts -------
def breach_section(kind, definitions):
    size = 33 if kind == 15 else 25
    body = struct.pack("<i", 3)
    for lat, lon, distance, bank in definitions:
        body += struct.pack("<ddd", lat, lon, distance) + bytes(size - 25) + bytes([bank])
    return struct.pack("<iI", kind, len(body)) + body


def event_record(time, tiles, blocks, channels, units, breaches):
    """blocks: cell counts of river blocks; channels: value counts; units: connector values;
    breaches: the breach lengths of 28-byte status entries."""
    head = record_header(time, {0: len(tiles), 1: len(blocks), 4: len(channels), 5: units, 12: len(breaches)})
    body = b"".join(tiles)
    body += b"".join(struct.pack("<iIi", 3, n, 0) + bytes(17 * n) for n in blocks)
    body += b"".join(struct.pack("<I", n) + bytes(4 * n) for n in channels)
    body += bytes(4 * units) + b"".join(struct.pack("<d", b) + bytes(20) for b in breaches)
    return head, body


event_sections = (breach_section(11, [(0.62, 2.44, 12500.0, 1), (0.62, 2.45, 300.0, 0)])
                  + struct.pack("<iI", 10, 8) + bytes(8) + breach_section(15, [(0.63, 2.44, 4000.0, 1)])
                  + struct.pack("<iI", 0, 0))
seed("log_event", "breach-in-second-record.bin", log_set(2, ext_chunks=event_sections, bodies=[
    event_record(60000, [plane_tile(0, 0)], [2], [3, 0], 2, [-1.0, -1.0]),
    event_record(120000, [plane_tile(0, 0), plane_tile(30, 0)], [1, 4], [1], 1, [-1.0, 0.0, 2.5])]))
seed("log_event", "status-beyond-definitions.bin", log_set(1, ext_chunks=breach_section(11, []), bodies=[
    event_record(60000, [], [], [], 0, [1.0])]))

# --- 3-D models: header, blocks with their group streams, image table, pictures, part table --------
def model_file(blocks, images, parts):
    """blocks: (layout, vertex count, floats, [(mode, part, indices)]); parts: (image, flags)."""
    out = bytearray(struct.pack("<HHIIII", 0x5044, 0, 0, 0, 0, len(blocks)) + bytes(4 * len(blocks)))
    for b, (layout, count, floats, groups) in enumerate(blocks):
        at = len(out)
        struct.pack_into("<I", out, 20 + 4 * b, at)
        words = sum(3 + len(g[2]) for g in groups)
        out += struct.pack("<IIII", layout, count, words, 0) + struct.pack("<%df" % len(floats), *floats)
        struct.pack_into("<I", out, at + 12, len(out))
        for mode, part, indices in groups:
            out += struct.pack("<III", mode, len(indices), part) + struct.pack("<%dI" % len(indices), *indices)
    struct.pack_into("<I", out, 8, len(out))
    table = len(out)
    out += struct.pack("<I", len(images)) + bytes(8 * len(images))
    for i, picture in enumerate(images):
        struct.pack_into("<II", out, table + 4 + 8 * i, len(out), len(picture))
        out += picture + bytes(-len(picture) % 4)
    struct.pack_into("<I", out, 12, len(out))
    out += struct.pack("<I", len(parts))
    for image, flags in parts:
        out += struct.pack("<I16f f I 4B f", image, *([1.0] * 4 + [0.8] * 4 + [0.0] * 4 + [0.0] * 4), 10.0, flags,
                           4, 5, 4, 3, 0.5)
    return bytes(out)


seed("model", "triangle.gmo", model_file([(0, 3, [0, 0, 0, 1, 0, 0, 0, 1, 0], [(6, 0, [0, 2, 1])])], [], [(0xFFFFFFFF, 8)]))
seed("model", "textured-quad.gmo", model_file(
    [(4, 4, [c for x, y in ((0, 0), (1, 0), (1, 1), (0, 1)) for c in (x, y, 0, 0, 0, 1, x, y)],
      [(8, 0, [0, 3, 2, 1]), (1, 5, [0, 1])]),
     (6, 1, [9, 9, 9], []),
     (5, 1, [0.5] * 12, [(0, 0, [0])])],
    [bmp(2, 2, 24)], [(0, 0x100B), (7, 2)]))

# --- The transport route file: records of an id, a point count and the points --------------------
def route_record(kind, points):
    return struct.pack("<iI", kind, len(points)) + b"".join(struct.pack("<ddd", *p) for p in points)


seed("route_file", "three-kinds.bin",
     route_record(189, [(0.6, 2.4 + i * 3e-6, 10.0 + i) for i in range(4)])
     + route_record(190, [(0.6, 2.40002 + i * 3e-6, 12.0 + 8 * (i % 2)) for i in range(5)])
     + route_record(191, [(0.6 + i * 3e-6, 2.40004, 14.0) for i in range(3)])
     + route_record(7, [(0.6, 2.40006, 14.0)]))
seed("route_file", "cut-and-huge-count.bin",
     route_record(7, [(0.6, 2.4, 1.0), (0.6, 2.4 + 1e-5, 2.0)]) + struct.pack("<iI", 190, 0xFFFFFFFF)
     + struct.pack("<ddd", 0.6, 2.40002, 3.0) + struct.pack("<dd", 0.6, 2.40003))


# --- pvxexport's maximum-log caches: a 256-byte header, then ground cells and maxima per grid -----
def max_cache(has_data=True, magic=0x56DA0076, rows=1, columns=1, cells=None):
    arc = 3.141592653589793 / 180 / 3600
    header = struct.pack("<IiiiiI", magic, 0, 0, 30, 30, 1)
    header += struct.pack("<10d", 0.6227, 2.4393, 50.0, 50.0, 50.0, 50.0, 25.0, 25.0, 1525.0, 1525.0)
    header += struct.pack("<IIII", 0, 0, 0, 0) + bytes([1 if has_data else 0, 0]) + bytes(6)
    for divisions in (200, 40):
        dlat, dlon = 30.0 / divisions * arc, 45.0 / divisions * arc
        header += struct.pack("<6diiB", dlat, dlon, 0.6227, 2.4393, 0.6227 + rows * dlat, 2.4393 + columns * dlon,
                              -1, divisions, 0) + bytes(7)
    assert len(header) == 256
    body = b""
    count = rows * columns if cells is None else cells
    if has_data:
        for _ in range(2):
            body += struct.pack("<iifiiffB", 3, 4, 12.5, 2, 3, 0.25, 0.5, 1).ljust(32, b"\0") * count
            body += (struct.pack("<4f2i4i4iBB", 0.7, 1.2, 0.3, -0.4, 10, 20, 10, 12, 15, 18, 40, 35, 30, 25, 1, 255)
                     .ljust(60, b"\0")) * count
    return header + body


seed("max_log_cache", "two-by-three.bin", max_cache(rows=2, columns=3))
seed("max_log_cache", "two-by-three.gz", gzip.compress(max_cache(rows=2, columns=3), mtime=0))
seed("max_log_cache", "header-only.bin", max_cache(has_data=False))
seed("max_log_cache", "cut-grids.bin", max_cache(rows=2, columns=3)[:400])
seed("max_log_cache", "huge-claim.bin", max_cache(rows=100000, columns=100000, cells=1))
seed("max_log_cache", "wrong-magic.bin", max_cache(magic=0x56DA0077))

# --- pvxexport's MCC result folders: location.ini, domain.dat, a time file, maxvalue_2D.dat,
# DZone.asc and bp.ini, NUL-separated ----------------------------------------------------------------
def columns(*fields):
    return "".join("%10s" % f for f in fields)


def mcc_folder(location=None, domain=None, times=None, maxima=None, zones=None):
    crlf = "\r\n"
    location = location or ("[Location]\r\nXLLCORNER=139.75\r\nYLLCORNER=35.5\r\nNCOLS=3\r\nNROWS=2\r\n"
                             "CELLSIZE=50\r\n")
    domain = domain or crlf.join([columns(1, 1, 1, "10.000", 1), columns(2, 2, 1, "11.000"),
                                  columns(3, 3, 1, "12.000", 0), columns(4, 1, 2, "13.000")]) + crlf
    times = times or ("\r\n         3\r\n" + crlf.join([
        columns(1, "10.000", "0.500", "10.500", "0.300", "0.400"),
        columns(2, "11.000", "0.005", "11.005", "", "0.100"),
        columns(4, "13.000", "", "", "", "")]) + crlf)
    maxima = maxima or (columns("", "Hmax", "UVmax", "HUV2max", "tst", "tmax", "t50cm", "t30cm", "t5cm", "t1cm",
                                "t50cm_ela", "umax", "vmax") + crlf
                        + columns(1, "0.500", "0.500", "0.000", "30.4", "30.5", "120.0", "130.0", "140.0", "150.0",
                                  "60.0", "0.300", "0.400") + crlf
                        + columns(2, "0.005", "0.200", "0.000", "10.0", "10.0", "50.0", "0.0", "0.0", "0.0",
                                  "80.0") + crlf)
    zones = zones or ("NCOLS 3\r\nNROWS 2\r\nXLLCORNER 139.75\r\nYLLCORNER 35.5\r\nDX 0.000625\r\n"
                      "DY 0.000416666666666667\r\nNODATA_VALUE -1\r\n1 0 -1\r\n3 -5 257\r\n")
    bp = ("[BP]\r\n破堤点座標_緯度=35.501\r\n破堤点座標_経度=139.751\r\n名称_basename=右岸12.5km\r\n"
          "レイヤー名_basename=R12_5\r\nbreakpoint_position_name=破堤点A\r\nシンボルマーク番号=3\r\n")
    parts = [location, domain, times, maxima, zones]
    return b"\0".join([p.encode("ascii") for p in parts] + [bp.encode("cp932")])


seed("mcc_folder", "three-by-two.bin", mcc_folder())
seed("mcc_folder", "zones-by-centre.bin", mcc_folder(zones=(
    "ncols 3\r\nnrows 2\r\nxllcenter 139.7503125\r\nyllcenter 35.5002083333333\r\nCELLSIZE 50\r\n"
    "BYTEORDER LSBFIRST\r\nNODATA_VALUE 9\r\n9 1 2\r\n0 0 1\r\n")))
seed("mcc_folder", "repeated-id.bin", mcc_folder(domain=columns(1, 1, 1, "1.0") + "\r\n" + columns(1, 2, 1, "2.0")
                                                 + "\r\n"))
seed("mcc_folder", "row-out-of-range.bin", mcc_folder(domain=columns(1, 1, 3, "1.0") + "\r\n"))
# Six lines claiming 8000 x 8000 cells beside an empty domain once drove the reader to 2.5 GB
# before it failed.
regression("mcc_folder", "grid-without-its-domain.bin", mcc_folder(
    location="[Location]\r\nXLLCORNER=139.75\r\nYLLCORNER=35.5\r\nNCOLS=8000\r\nNROWS=8000\r\nCELLSIZE=5\r\n",
    domain="\r\n"))

# --- River state files of a calculation run: the engine target's stored state (the same river) --
with open(os.path.join(ROOT, "corpus", "river_state", "after-a-minute.bin"), "rb") as f:
    river_state = f.read()
# An even first byte gets the river's own head put before the rest; an odd one is read as it is.
seed("river_state_file", "state-behind-the-head.bin", b"\x00" + river_state)
seed("river_state_file", "state-one-byte-over.bin", b"\x00" + river_state + b"\x00")
seed("river_state_file", "head-of-another-river.bin", b"\x01ZENV" + struct.pack("<iq", 3, 200) + bytes(16) + river_state)

# --- pvxsolve's real-time inputs: observation files and radar rain tiles --------------------------
seed("water_level_file", "two-points.xml",
     '<product><prodIdInfo><stationCode>S1</stationCode></prodIdInfo>'
     '<point errorCode="0" pointCode="P1"><observation><waterLevel errorCode="0">1.25</waterLevel>'
     '</observation></point><point errorCode="0" pointCode="P2"><observation>'
     '<waterLevel errorCode="2">3</waterLevel></observation></point><point errorCode="0">'
     '<observation><waterLevel errorCode="0">x</waterLevel></observation></point></product>')
seed("water_level_file", "no-station-code.xml", "<product><point/></product>")


def palette_tile(width=480, height=480):
    """An 8-bit palette PNG with rain codes in the cells of the targets' area (stored rows 60-79,
    columns 80-99 counted from the south-west)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = []
    for y in range(height):
        row = bytearray(width)
        r = height - 1 - y
        if 60 <= r < 80:
            for c in range(80, min(100, width)):
                row[c] = (r * 7 + c) % 256
        rows.append(b"\x00" + bytes(row))
    plte = b"".join(bytes([255 - k, (7 * k) & 255, 100]) for k in range(256))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", plte) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


seed("radar_tile", "observed.bin", b"\x00" + palette_tile())
seed("radar_tile", "narrow.bin", b"\x00" + palette_tile(240))
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
    info = zipfile.ZipInfo("121192-000403-0010-20260701091000.png", (2026, 7, 1, 9, 10, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, palette_tile())
seed("radar_tile", "forecast.bin", b"\x01" + buffer.getvalue())

# --- the sky's catalogue resources: one byte of star units, the star resource, the figures ---------
def galaxy_input(stars, named, figures):
    """stars: (ra hours, dec, brightness) records; figures: the words of the figure resource."""
    star_bytes = struct.pack("<IIII", 0xCC00AA0F, len(stars), 0, named)
    star_bytes += b"".join(struct.pack("<I24s", i, b"Star") for i in range(named))
    star_bytes += b"".join(struct.pack("<ff4Bf", ra, dec, 200, 220, 255, 0, v) for ra, dec, v in stars)
    star_bytes += bytes(-len(star_bytes) % 16)
    return bytes([len(star_bytes) // 16]) + star_bytes + struct.pack("<%di" % len(figures), *figures)


seed("galaxy_data", "two-figures.bin", galaxy_input(
    [(6.75, -16.7, -1.46), (6.4, -52.7, -0.74), (14.26, 19.2, -0.05), (5.0, 20.0, 4.5)], 1,
    [2, 1, 3, 0, -1, 1, 2, 1, 2, 2, 3]))
seed("galaxy_data", "stars-only.bin", galaxy_input([(1.0, 2.0, 5.0), (3.0, 4.0, 1.0)], 0, []))
regression("galaxy_data", "counts-beyond-data.bin", galaxy_input([(1.0, 2.0, 5.0)], 0, [1000000, 7, 99999]))

# --- compound point labels: a mode byte (code page, offset form), then the text's bytes ---------------
seed("compound_points_text", "cp932.bin", b"\x00" + "\u6771\u4eac\u99c5 Tokyo".encode("cp932"))
seed("compound_points_text", "cp932-half-character.bin", b"\x04" + "\u5927\u962a".encode("cp932")[:3])
seed("compound_points_text", "utf8.bin", b"\x01" + "Sapporo \u672d\u5e4c".encode("utf-8"))
seed("compound_points_text", "utf8-ill-formed.bin", b"\x05\xe6\x9c\xc0\x80\xff")
seed("compound_points_text", "cp1252.bin", b"\x02Caf\xe9 \x80")
seed("compound_points_text", "embedded-nul.bin", b"\x03Naha\x00\x93\x8c")

# --- a meshed icon set's cache: one byte of 8-byte index units, "index.bin", one cell file -------
def icon_index(icon_count, entries, magic=0x1873FB24, bounds=(0.1, 0.2, 0.3, 0.4), entry_count=None):
    body = struct.pack("<ii4dii", magic, 1, *bounds, icon_count, len(entries) if entry_count is None else entry_count)
    return body + b"".join(struct.pack("<ii", i, limit) for i, limit in entries)


def icon_cell(next_serial, serials, magic=0x1873FB24, tail=b""):
    body = struct.pack("<iii", magic, 1, next_serial)
    body += b"".join(struct.pack("<iiiihhidd", 3199, 1599, 0, s, 1, 1, 1000, 0.0001, -0.0001) for s in serials)
    return body + tail


def icon_cache(index, cell):
    index += bytes(-len(index) % 8)
    return bytes([len(index) // 8]) + index + cell


seed("meshed_icon_cache", "two-icons.bin", icon_cache(icon_index(2, [(1, 1000), (2, 500)]), icon_cell(2, [0, 1])))
seed("meshed_icon_cache", "empty-cell.bin", icon_cache(icon_index(0, []), icon_cell(0, [])))
regression("meshed_icon_cache", "huge-entry-count.bin",
           icon_cache(icon_index(5, [(1, 10), (2, 20)], entry_count=0x7FFFFFFF), icon_cell(0, [0, 3])))
regression("meshed_icon_cache", "nan-bounds-partial-record.bin",
           icon_cache(icon_index(1, [], bounds=(float("nan"), 0, 0, 0)), icon_cell(1, [0], tail=b"\xab" * 17)))

# The xplanet star catalogue and constellation outlines (the converter reads the same text as
# both): four stars and two outline segments.
seed("galaxy_source", "stars-and-arcs.txt",
     '#    Dec      RA   Mag         Name  BSN\n'
     '-16.7161  6.7525 -1.46 "  9Alp CMa" 2491\n'
     '-52.6958  6.3992 -0.72 "   Alp Car" 2326\n'
     ' 19.1825 14.2610 -0.04 " 16Alp Boo" 5340\n'
     ' -8.2017  5.2423  0.12 " 19Bet Ori" 1713\n')
seed("galaxy_source", "arcs.txt",
     '-16.7161  6.7525 -52.6958  6.3992 # CMa Alpha,Car Alpha\n'
     ' 19.1825 14.2610  -8.2017  5.2423 # Boo Alpha,Ori Beta\n')


# The 3-D view's landmark file: a permanent landmark, a hidden one with a radius and dates, a
# comment, a line of eleven numbers and names that leave the model folder.
seed("landmark_file", "lists-and-dates.txt",
     "# name, list, id, lat d m s ms, lon d m s ms, height, heading, radius, dates\n"
     "tower.gmo, 0, 1, 35,41,22,500, 139,41,30,0, 10, 45\n"
     ":hall.gmo, 2, 7, -0,30,0,0, 139,0,0,0, 0, 0, 300, 2020/1/1, 2020/2/1, 2021/1/1, 2021/2/1\n"
     "short.gmo, 0, 1, 35,0,0,0, 139,0,0,0, 10\n"
     "../up.gmo, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0\n/abs.gmo, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0\n")
seed("landmark_file", "long-line.txt", "#" + "-" * 4200 + "x.gmo, 1, 2, 1,0,0,0, 2,0,0,0, 0, 0\n")


# Icon images as icon resources hold them (the user interface's icons): an info header with the
# height of colour and mask rows together, the palette, the colour rows and the AND mask; the
# top-left pixel masked out.
def icon_image(bits, width=4, height=4, palette=None):
    palette = palette or []
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, len(palette), 0)
    stride = ((bits * width + 31) // 32) * 4
    rows = b""
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            if bits == 24:
                row[3 * x:3 * x + 3] = bytes([0, 200, 0])
            elif bits == 32:
                row[4 * x:4 * x + 4] = bytes([255, 0, 0, 128])
            elif bits == 8:
                row[x] = (x + y) % 2
            elif bits == 4:
                row[x // 2] |= ((x + y) % 2) << (4 if x % 2 == 0 else 0)
            else:
                row[x // 8] |= ((x + y) % 2) << (7 - x % 8)
        rows += bytes(row)
    mask_stride = ((width + 31) // 32) * 4
    mask = b"".join(bytes([0x80 if y == height - 1 else 0]) + bytes(mask_stride - 1) for y in range(height))
    return header + b"".join(struct.pack("<BBBB", *c) for c in palette) + rows + mask


seed("icon_image", "masked24.bin", icon_image(24))
seed("icon_image", "alpha32.bin", icon_image(32))
seed("icon_image", "palette8.bin", icon_image(8, palette=[(0, 0, 0, 0), (255, 255, 255, 0)]))
seed("icon_image", "palette4.bin", icon_image(4, 5, 3, palette=[(0, 0, 255, 0), (0, 255, 0, 0)]))
seed("icon_image", "mono1.bin", icon_image(1, 9, 2, palette=[(0, 0, 0, 0), (255, 255, 255, 0)]))


# --- Menu templates and icon groups of module resources --------------------------------------------

def menu_template(items):
    """The header, then per item (flags, id or None for a popup, text) the flags, the id and the UTF-16 text."""
    out = bytearray(struct.pack("<HH", 0, 0))
    for flags, ident, text in items:
        out += struct.pack("<H", flags)
        if ident is not None:
            out += struct.pack("<H", ident)
        out += text.encode("utf-16-le") + b"\0\0"
    return bytes(out)


seed("menu_template", "help.bin", menu_template([(0x90, None, "ヘルプ(&H)"), (0x80, 57664, "バージョン情報(&A)...")]))
seed("menu_template", "file_and_view.bin",
     menu_template([(0x10, None, "&File"), (0, 40001, "&Open"), (0, 0, ""), (0x81, 40002, "&Save"),
                    (0x90, None, "&View"), (0x10, None, "&Zoom"), (0x80, 40010, "&In"), (0x88, 40011, "&Grid")]))
regression("menu_template", "popup_never_closed.bin", menu_template([(0x90, None, "&File"), (0, 40001, "&Open")]))


def icon_group(entries, image):
    """The directory's length, the directory over (side, bits, id) entries, then one image."""
    directory = struct.pack("<HHH", 0, 1, len(entries))
    for side, bits, ident in entries:
        directory += struct.pack("<BBBBHHIH", side % 256, side % 256, 0, 0, 1, bits, len(image), ident)
    return struct.pack("<H", len(directory)) + directory + image


seed("icon_group", "two_sizes.bin", icon_group([(16, 32, 1), (256, 32, 2)], icon_image(32)))
seed("icon_group", "one_masked.bin", icon_group([(4, 24, 1)], icon_image(24)))
regression("icon_group", "count_beyond_bytes.bin", icon_group([(16, 32, 1)], b"")[:2] + struct.pack("<HHH", 0, 1, 9))


# --- Shapefile sets (three 16-bit lengths: .shp, .shx, .dbf; the .atr takes the rest) ----------

def shp_header(words, code=9994, version=1000, shape_type=3):
    return struct.pack(">i20xi", code, words) + struct.pack("<ii", version, shape_type) + bytes(64)


def shp_set(records, shape_type=3):
    body, index = b"", b""
    for number, (type_, content) in enumerate(records, 1):
        content = struct.pack("<i", type_) + content
        index += struct.pack(">ii", (100 + len(body)) // 2, len(content) // 2)
        body += struct.pack(">ii", number, len(content) // 2) + content
    return (shp_header((100 + len(body)) // 2, shape_type=shape_type) + body,
            shp_header((100 + len(index)) // 2, shape_type=shape_type) + index)


def shp_parts(parts, points, zs=None):
    out = bytes(32) + struct.pack("<ii", len(parts), len(points))
    out += b"".join(struct.pack("<i", p) for p in parts)
    out += b"".join(struct.pack("<dd", x, y) for x, y in points)
    if zs is not None:
        out += struct.pack("<dd", min(zs), max(zs)) + b"".join(struct.pack("<d", z) for z in zs)
    return out


def dbf(fields, rows):
    length = 1 + sum(n for _, _, n in fields)
    out = struct.pack("<4BiHH20x", 3, 126, 12, 19, len(rows), 32 + 32 * len(fields) + 1, length)
    for name, kind, n in fields:
        out += name.encode().ljust(11, b"\0") + kind.encode() + bytes(4) + bytes([n]) + bytes(15)
    out += b"\x0d"
    for row in rows:
        out += b" " + b"".join(v.encode().ljust(n, b" ") for v, (_, _, n) in zip(row, fields))
    return out + b"\x1a"


def shp_input(shp, shx, table, atr=b""):
    return struct.pack("<HHH", len(shp), len(shx), len(table)) + shp + shx + table + atr


ring = [(0, 0), (10, 0), (10, 10), (0, 10), (0, 0)]
hole = [(2, 2), (4, 2), (4, 4), (2, 4), (2, 2)]
main_file, index_file = shp_set([(3, shp_parts([0, 2], [(1, 2), (3, 4), (5, 6), (7, 8)])),
                                 (5, shp_parts([0, 5], hole + ring)),
                                 (1, struct.pack("<dd", 135.5, 35.25)),
                                 (13, shp_parts([0], [(1, 1), (2, 2)], [0, 5])),
                                 (15, shp_parts([0], ring, [3] * 5))])
table = dbf([("KIND", "C", 4), ("VALUE", "N", 8)], [["a", "   12.5"], ["b", "1"], ["a", "2"], ["b", "3"], ["c", "4"]])
style = (b"[DefaultAttributes]\r\nlineWidth=9\r\nparticularAttributeName=KIND\r\n"
         b"[KIND]\r\ncount=3\r\nvalue0=a\r\nlineColor0=1,2,3,4\r\nvalue1=\r\nvalue2=b\r\n")
seed("shapefile_set", "mixed_with_styles.bin", shp_input(main_file, index_file, table, style))
seed("shapefile_set", "sequential_no_table.bin", shp_input(main_file, b"", b""))
points_main, points_index = shp_set([(1, struct.pack("<dd", 1, 2)), (8, bytes(32) + struct.pack("<i", 0))], 1)
seed("shapefile_set", "points.bin", shp_input(points_main, points_index, dbf([("N", "C", 3)], [["x"], ["y"]])))
# A record whose point count is 2^31-1, and one whose content length is -4.
huge = bytearray(main_file)
struct.pack_into("<i", huge, 100 + 8 + 4 + 32 + 4, 0x7FFFFFFF)
regression("shapefile_set", "huge_point_count.bin", shp_input(bytes(huge), index_file, b""))
stuck = bytearray(main_file)
struct.pack_into(">i", stuck, 100 + 4, -4)
regression("shapefile_set", "content_length_minus_4.bin", shp_input(bytes(stuck), b"", b""))

# --- Laser point text (first byte: the .def length) -------------------------------------------------

lp_def = (b"[Settings]\r\ncsType=0\r\nzone=0\r\nindices0=1\r\nindices1=0\r\nindices2=2\r\n"
          b"indices3=-1\r\nindices4=-1\r\nindices5=-1\r\n")
seed("lp_data", "with_definition.bin", bytes([len(lp_def)]) + lp_def + b"135.1, 35.2, 10\n135.2 35.3 2000\n")
seed("lp_data", "asked.bin", b"\0x y z\n-12000 35000 12.5 1 2 3\n1 2\n1e999 1 1\n")
seed("lp_data", "colours.bin", b"\0" + b"1 2 3 4 5 6\n" * 3)

# --- The address search's database (a whole SQLite file) -------------------------------------------

def address_database(rows):
    """A small address database: the five tables of the address search with the rows given as SQL,
    in pages of 512 bytes, written by Python's SQLite and read back as bytes."""
    import sqlite3
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "address.db")
        db = sqlite3.connect(path)
        db.executescript(
            "PRAGMA page_size = 512; PRAGMA journal_mode = OFF;"
            "CREATE TABLE ADDR0 (CODE0 TEXT, NAME TEXT, READ TEXT);"
            "CREATE TABLE ADDR1 (CODE1 TEXT, NAME TEXT, READ TEXT);"
            "CREATE TABLE ADDR2 (CODE1 TEXT, CODE2 TEXT, NAME TEXT, READ TEXT);"
            "CREATE TABLE ADDR3 (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, NAME TEXT, READ TEXT);"
            "CREATE TABLE ADDR (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, LEVEL INTEGER, LAT REAL, LON REAL);"
            "INSERT INTO ADDR0 VALUES ('13', 'Tokyo', 'TOKYO');"
            "INSERT INTO ADDR1 VALUES ('13101', 'Chiyoda', 'CHIYODA'), ('13104', 'Shinjuku', 'SHINJUKU');"
            "INSERT INTO ADDR2 VALUES ('13104', '001', 'Nishi-Shinjuku', 'NISHI');"
            "INSERT INTO ADDR3 VALUES ('13104', '001', '001', '1-chome', 'ICCHOME');"
            "INSERT INTO ADDR VALUES ('13104', '001', '', 1, 35.69, 139.692), ('13104', '001', '001', 2, 35.6895, 139.6917);"
            + rows)
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()


seed("address_database", "tokyo.db", address_database(
    "INSERT INTO ADDR VALUES ('13101', '', '', 0, 35.694, 139.753), ('13104', '', '', 0, 35.6938, 139.7034);"))
# A city whose longitude 1e999 SQLite reads as an infinity, and a town off the globe: the search
# once moved the view there.
regression("address_database", "city_longitude_1e999.db", address_database(
    "INSERT INTO ADDR VALUES ('13101', '', '', 0, 35.694, 1e999), ('13104', '', '', 0, '-1e999', 95),"
    " ('13104', '002', '', 1, 91, 139.7);"))

print("corpora written under", ROOT, file=sys.stderr)
