#!/usr/bin/python3
"""CAD drawings for the drawing import's tests, written with ezdxf (Debian's python3-ezdxf).

Usage: dwg_fixtures.py FOLDER

Writes into FOLDER:
  site.dxf      a release 12 text DXF: three layers, lines, points, texts, polylines with
                bulges and widths, a circle and an arc, a block with an attribute
                definition inserted twice with attributes, extended data on a line;
  site_bin.dxf  the same drawing as binary DXF.
"""
import sys

import ezdxf


def site():
    doc = ezdxf.new("R12")
    doc.layers.add("Roads", color=1)
    doc.layers.add("Water", color=5)
    doc.layers.add("Names", color=3)
    doc.appids.add("ORBEL")

    tree = doc.blocks.new(name="TREE", base_point=(1, 1))
    tree.add_circle((1, 1), 0.5, dxfattribs={"layer": "0"})
    tree.add_line((1, 0), (1, 2), dxfattribs={"layer": "0"})
    tree.add_attdef("NAME", (1, 2), dxfattribs={"prompt": "Tree name", "height": 0.2}).dxf.text = "oak"

    msp = doc.modelspace()
    road = msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "Roads"})
    road.set_xdata("ORBEL", [(1000, "A12"), (1000, "trunk road")])
    msp.add_line((0, 10), (50, 60), dxfattribs={"layer": "Roads"})
    msp.add_point((12.5, 7.25), dxfattribs={"layer": "Water"})
    msp.add_point((-3, 4), dxfattribs={"layer": "Water"})
    msp.add_text("Mill Lane", dxfattribs={"layer": "Names", "height": 2.5, "insert": (20, 5), "rotation": 30})
    msp.add_text("Pond", dxfattribs={"layer": "Names", "height": 1.5, "insert": (40, 40)})
    # A bend of a half circle, then a straight run; and a closed outline with a bulge.
    bend = msp.add_polyline2d([(0, 20), (10, 20), (20, 20)], dxfattribs={"layer": "Water"})
    bend.vertices[0].dxf.bulge = 1.0
    pond = msp.add_polyline2d([(30, 30), (40, 30), (40, 35), (30, 35)], close=True, dxfattribs={"layer": "Water"})
    pond.vertices[1].dxf.bulge = 0.5
    pond.vertices[3].dxf.bulge = -0.25
    msp.add_circle((70, 70), 5, dxfattribs={"layer": "Water"})
    msp.add_arc((80, 20), 4, 350, 10, dxfattribs={"layer": "Roads"})
    for at, name in (((60, 10), "Ash"), ((65, 12), "Elm")):
        ref = msp.add_blockref("TREE", at, dxfattribs={"layer": "Names", "xscale": 2, "yscale": 2})
        ref.add_attrib("NAME", name, (at[0], at[1] + 2))
    return doc


def main():
    folder = sys.argv[1]
    doc = site()
    doc.saveas(folder + "/site.dxf")
    doc.saveas(folder + "/site_bin.dxf", fmt="bin")


if __name__ == "__main__":
    main()
