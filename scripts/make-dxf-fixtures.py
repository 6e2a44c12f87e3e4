#!/usr/bin/python3
"""Writes the DXF import module's larger fixtures with ezdxf (Debian python3-ezdxf) into
testdata/dxf/ezdxf/ and has GDAL's ogrinfo (Debian gdal-bin) read each one as a check that
another reader takes it. Run it again after changing a drawing; the files are kept in the tree
so the tests need neither tool."""
import os
import subprocess
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "testdata", "dxf", "ezdxf")


def layers(path):
    # Layers with colours and line types, and the entities the reader converts on them.
    doc = ezdxf.new("R12")
    doc.layers.new("ROADS", dxfattribs={"color": 1, "linetype": "DASHED"})
    doc.layers.new("WATER", dxfattribs={"color": 5, "linetype": "CONTINUOUS"})
    hidden = doc.layers.new("HIDDEN", dxfattribs={"color": 3, "linetype": "DOT"})
    hidden.off()
    msp = doc.modelspace()
    msp.add_line((100, 200), (300, 200), dxfattribs={"layer": "ROADS"})
    msp.add_line((300, 200), (300, 450.5), dxfattribs={"layer": "ROADS"})
    msp.add_polyline2d([(500, 500), (600, 500), (600, 600)], close=True, dxfattribs={"layer": "WATER"})
    msp.add_polyline2d([(10, 10), (20, 15), (30, 10), (40, 15)], dxfattribs={"layer": "WATER"})
    msp.add_point((550, 550), dxfattribs={"layer": "WATER"})
    msp.add_point((12.25, 800.75), dxfattribs={"layer": "HIDDEN"})
    msp.add_text("MILL", dxfattribs={"layer": "NAMES", "height": 5, "insert": (120, 210)})
    msp.add_text("FORD", dxfattribs={"layer": "NAMES", "height": 2.5, "insert": (310, 330), "rotation": 90})
    msp.add_circle((700, 700), 25, dxfattribs={"layer": "WATER"})
    doc.saveas(path)


def blocks(path):
    # A named block inserted with attributes, an anonymous block inserted twice, extended data,
    # and a block that inserts one defined after it.
    doc = ezdxf.new("R12")
    doc.appids.new("SURVEY")
    door = doc.blocks.new("DOOR", base_point=(1, 1))
    door.add_line((1, 1), (3, 1))
    door.add_line((3, 1), (3, 4))
    door.add_attdef("NUMBER", (1, 0), dxfattribs={"height": 0.5})
    anon = doc.blocks.new_anonymous_block("U")
    anon.add_line((0, 0), (10, 0))
    anon.add_point((5, 5))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("LATER", (2, 2))
    later = doc.blocks.new("LATER")
    later.add_line((0, 0), (0, 7))
    msp = doc.modelspace()
    ref = msp.add_blockref("DOOR", (100, 100), dxfattribs={"layer": "DOORS"})
    ref.add_attrib("NUMBER", "12", (100, 99))
    msp.add_blockref(anon.name, (200, 300), dxfattribs={"layer": "PARTS"})
    msp.add_blockref(anon.name, (400, 300), dxfattribs={"layer": "PARTS", "rotation": 90})
    msp.add_blockref("OUTER", (50, 50), dxfattribs={"layer": "PARTS"})
    line = msp.add_line((0, 0), (5, 5), dxfattribs={"layer": "SURVEYED"})
    line.set_xdata("SURVEY", [(1000, "A12"), (1000, "checked")])
    doc.saveas(path)


def with_extents(make):
    # ezdxf leaves the header's extents at +-1e20, its "none"; the drawings give real ones.
    def write(path):
        make(path)
        doc = ezdxf.readfile(path)
        msp = doc.modelspace()
        msp.dxf.extmin = (0, 0, 0)
        msp.dxf.extmax = (1000, 1000, 0)
        doc.saveas(path)
    return write


FIXTURES = {"layers.dxf": with_extents(layers), "blocks.dxf": with_extents(blocks)}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in FIXTURES.items():
        path = os.path.join(OUT, name)
        make(path)
        # Another reader must take the drawing.
        result = subprocess.run(["ogrinfo", "-ro", "-al", "-so", path], capture_output=True, text=True)
        if result.returncode != 0 or "Feature Count" not in result.stdout:
            sys.exit("ogrinfo could not read %s:\n%s%s" % (path, result.stdout, result.stderr))
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
