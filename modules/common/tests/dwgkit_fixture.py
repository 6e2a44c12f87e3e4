#!/usr/bin/python3
"""Writes one drawing as text DXF and as binary DXF (releases 12 and 2000, with handles): layers,
application names, three blocks (one with an attribute definition), entities of every kind
the CAD drawing import converts, an insert with attributes and extended data.

Usage: dwgkit_fixture.py FOLDER  (writes drawing.dxf, drawing_bin.dxf, drawing2000.dxf and
drawing2000_bin.dxf there)
"""
import os
import sys

import ezdxf


def build(version):
    doc = ezdxf.new(version)
    doc.layers.add("WALLS", color=1)
    doc.layers.add("ROADS", color=3)
    doc.appids.add("SURVEY")
    doc.appids.add("PLOTTER")

    tree = doc.blocks.new("TREE", base_point=(1, 2))
    tree.add_circle((1, 2), 0.5)
    tree.add_line((1, 1.5), (1, 0))
    house = doc.blocks.new("HOUSE", base_point=(0, 0))
    house.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], close=True)
    house.add_attdef("OWNER", (0.5, 0.5), text="nobody", dxfattribs={"prompt": "Owner?", "height": 0.25})
    gate = doc.blocks.new("GATE", base_point=(-1, 0.5))
    gate.add_arc((0, 0), 1.0, 0, 90)

    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS"})
    line.set_xdata("SURVEY", [(1000, "north wall"), (1003, "ROADS"), (1040, 2.5), (1010, (1, 2, 3))])
    msp.add_point((3, 4), dxfattribs={"layer": "ROADS"})
    msp.add_circle((5, 5), 2.0)
    msp.add_arc((6, 6), 1.5, 30, 120, dxfattribs={"layer": "ROADS"})
    msp.add_text("Main Street", dxfattribs={"insert": (2, 8), "height": 1.2, "rotation": 15, "layer": "ROADS"})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_polyline2d([(0, 0, 0, 0, 0.5), (5, 0, 0, 0, 0), (5, 5, 0, 0, -1)], format="xyseb",
                       dxfattribs={"layer": "WALLS"})
    msp.add_blockref("TREE", (20, 20), dxfattribs={"xscale": 2, "yscale": 3, "rotation": 45})
    house_ref = msp.add_blockref("HOUSE", (30, 10))
    house_ref.add_attrib("OWNER", "J. Smith", (30.5, 10.5))
    gate_ref = msp.add_blockref("GATE", (40, 0))
    gate_ref.set_xdata("PLOTTER", [(1000, "pen 2")])
    return doc


def main():
    folder = sys.argv[1]
    # Release 12 binary files give group codes in one byte, later ones in two.
    for version, name in (("R12", "drawing"), ("R2000", "drawing2000")):
        doc = build(version)
        doc.saveas(os.path.join(folder, name + ".dxf"))
        doc.saveas(os.path.join(folder, name + "_bin.dxf"), fmt="bin")


if __name__ == "__main__":
    main()
