"""The product's source files as the tree checks read them: tests, test data, benchmarks,
fuzz targets, hidden folders and build trees left out."""
import os

NOT_PRODUCT = {"tests", "testdata", "bench", "fuzz", "build"}


def product_files(root, top, suffixes):
    """The files under `top` (relative to `root`) ending in one of `suffixes`, sorted."""
    out = []
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
        dirnames[:] = sorted(d for d in dirnames if d not in NOT_PRODUCT and not d.startswith("."))
        for name in sorted(filenames):
            if name.endswith(suffixes):
                out.append(os.path.relpath(os.path.join(dirpath, name), root))
    return out


def top_folders(root, build=None):
    """The tree's top folders but hidden ones and build trees (they hold a CMakeCache.txt)."""
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top.startswith(".") or not os.path.isdir(path) or top in NOT_PRODUCT:
            continue
        if os.path.exists(os.path.join(path, "CMakeCache.txt")):
            continue
        if build and os.path.realpath(path) == os.path.realpath(build):
            continue
        yield top
