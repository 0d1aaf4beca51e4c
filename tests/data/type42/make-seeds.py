#!/usr/bin/env python3
"""Writes the small TrueType fonts that seed the Type 42 converter's fuzz target."""
import os
import struct


def sfnt(tables):
    out = struct.pack('>IHHHH', 0x00010000, len(tables), 0, 0, 0)
    at = 12 + 16 * len(tables)
    body = b''
    for tag, data in tables:
        out += struct.pack('>4sIII', tag, 0, at, len(data))
        padded = data + b'\0' * (-len(data) % 4)
        body += padded
        at += len(padded)
    return out + body


def font(post_format, long_loca=False, cmap12=False):
    glyphs = [bytes(range(8)), bytes(range(12)), bytes(range(6)), bytes(range(4))]
    head = struct.pack('>IIIIHH', 0x00010000, 0x00028000, 0, 0x5F0F3CF5, 0, 2048)
    head += b'\0' * 16 + struct.pack('>hhhh', -100, -200, 1000, 900)
    head += b'\0' * 6 + struct.pack('>hh', 1 if long_loca else 0, 0)
    maxp = struct.pack('>IH', 0x00005000, len(glyphs))
    loca, glyf = b'', b''
    for g in glyphs + [b'']:
        loca += struct.pack('>I', len(glyf)) if long_loca else struct.pack('>H', len(glyf) // 2)
        glyf += g
    post = struct.pack('>I', post_format) + b'\0' * 12 + struct.pack('>II', 100, 200) + b'\0' * 8
    if post_format == 0x00020000:
        post += struct.pack('>H5H', len(glyphs), 0, 36, 258, 259, 147)[:2 + 2 * len(glyphs)]
        post += b'\x05alpha\x04beta'
    if cmap12:
        sub = struct.pack('>HHIII', 12, 0, 16 + 24, 0, 2)
        sub += struct.pack('>III', 0x41, 0x42, 1) + struct.pack('>III', 0x1F600, 0x1F600, 3)
        cmap = struct.pack('>HHHHI', 0, 1, 3, 10, 12) + sub
    else:
        segs = [(0x41, 0x42, 1), (0xB1, 0xB1, 3), (0xFFFF, 0xFFFF, 0)]
        sub = struct.pack('>HHHHHHH', 4, 16 + 8 * len(segs), 0, 2 * len(segs), 0, 0, 0)
        sub += b''.join(struct.pack('>H', e) for s, e, g in segs) + b'\0\0'
        sub += b''.join(struct.pack('>H', s) for s, e, g in segs)
        sub += b''.join(struct.pack('>H', (g - s) & 0xFFFF) for s, e, g in segs)
        sub += b'\0\0' * len(segs)
        cmap = struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub
    name = struct.pack('>HHH', 0, 1, 18) + struct.pack('>6H', 3, 1, 0x409, 6, 8, 0)
    name += 'Seed'.encode('utf-16-be')
    return sfnt([(b'cmap', cmap), (b'glyf', glyf), (b'head', head), (b'loca', loca),
                 (b'maxp', maxp), (b'name', name), (b'post', post)])


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds')
for file, data in [('post2.ttf', font(0x00020000)),
                   ('post1-long-loca.ttf', font(0x00010000, long_loca=True)),
                   ('post3-cmap4.ttf', font(0x00030000)),
                   ('post3-cmap12.ttf', font(0x00030000, cmap12=True))]:
    with open(os.path.join(here, file), 'wb') as f:
        f.write(data)
