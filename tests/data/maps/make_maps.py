#!/usr/bin/env python3
"""Writes the level maps the board tests and the tool's benchmarks use (standard library only).

A map is the game's level map format: four little-endian int32 (W, H, unused, L), then L layers of
H rows of W bytes, row 0 first; a byte 1 marks the centre of a tile. Grid units are half a tile.
Run it again after changing it; the output is committed.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def map_bytes(width, height, tiles, layers=None, unused=0):
    layers = layers if layers is not None else (max(z for _, _, z in tiles) + 1 if tiles else 0)
    grid = bytearray(width * height * layers)
    for x, y, z in tiles:
        grid[z * width * height + y * width + x] = 1
    return struct.pack("<4i", width, height, unused, layers) + bytes(grid)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def turtle():
    """The traditional 144-tile arrangement."""
    tiles = []
    # layer 0, top row first: 12, 8, 10, 12, 12, 10, 8, 12 tiles, each row centred on the 12-row
    for row, count in enumerate([12, 8, 10, 12, 12, 10, 8, 12]):
        y = 14 - 2 * row
        first = 2 + (12 - count)          # the 12-row starts at x = 2
        tiles += [(first + 2 * i, y, 0) for i in range(count)]
    # one tile at the left end and two at the right, half a row between the middle rows
    tiles += [(0, 7, 0), (26, 7, 0), (28, 7, 0)]
    for z, (side, x0, y0) in enumerate([(6, 8, 2), (4, 10, 4), (2, 12, 6)], start=1):
        tiles += [(x0 + 2 * i, y0 + 2 * j, z) for i in range(side) for j in range(side)]
    tiles.append((13, 7, 4))              # the top tile, half over each of the four below
    assert len(tiles) == 144 and len(set(tiles)) == 144
    return map_bytes(29, 15, tiles)


def main():
    write("turtle.map", turtle())
    # two tiles one column apart (not neighbours: neighbours are two columns apart)
    write("two_adjacent.map", map_bytes(2, 1, [(0, 0, 0), (1, 0, 0)]))
    # one layer, one row of eight tiles
    write("row8.map", map_bytes(15, 1, [(2 * i, 0, 0) for i in range(8)]))
    # a small pyramid: 3 x 2 on the table, 2 x 1 above at half offsets, 20 tiles in all with a wall
    pyramid = [(2 * i, 2 * j, 0) for i in range(4) for j in range(3)]
    pyramid += [(1 + 2 * i, 1 + 2 * j, 1) for i in range(3) for j in range(2)]
    pyramid += [(2, 2, 2), (4, 2, 2)]
    write("pyramid.map", map_bytes(7, 5, pyramid, unused=12345))
    # refused maps
    write("odd.map", map_bytes(5, 1, [(0, 0, 0), (2, 0, 0), (4, 0, 0)]))
    write("wide.map", struct.pack("<4i", 37, 1, 0, 1) + b"\x01" * 37)
    write("short.map", map_bytes(4, 1, [(0, 0, 0), (2, 0, 0)], layers=1)[:-1] + b"")
    write("truncated_layers.map", struct.pack("<4i", 4, 1, 0, 3) + b"\x01\x00\x01\x00")
    write("too_many.map", struct.pack("<4i", 36, 12, 0, 1) + b"\x01" * (36 * 12))
    write("header_only.map", struct.pack("<3i", 2, 1, 0))
    write("empty.map", b"")
    write("no_tiles.map", map_bytes(4, 4, [], layers=2))
    # readable maps that no deal can clear: one tile stacked on another
    write("stacked.map", map_bytes(1, 1, [(0, 0, 0), (0, 0, 1)]))


if __name__ == "__main__":
    main()
