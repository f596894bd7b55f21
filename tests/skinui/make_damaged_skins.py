#!/usr/bin/env python3
"""Makes the damaged skin archives the tests embed: one cut off before its directory, one
whose first file has its data changed. make_damaged_skins.py <skin.zip> <truncated> <damaged>"""
import sys

skin = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(skin[: len(skin) // 2])
damaged = bytearray(skin)
# The first entry's data starts after its 30-byte header and its name.
name_length = damaged[26] | (damaged[27] << 8)
extra_length = damaged[28] | (damaged[29] << 8)
start = 30 + name_length + extra_length
for i in range(start + 2, start + 12):
    damaged[i] ^= 0x5A
open(sys.argv[3], "wb").write(bytes(damaged))
