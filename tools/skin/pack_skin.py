#!/usr/bin/env python3
"""Packs the skin into the zip archive the program carries as a resource: every file of the
given folders at the archive's root, deflated, in name order, with a fixed date so that the
same skin always makes the same archive. pack_skin.py <archive> <folder>..."""
import os
import sys
import zipfile


def main():
    archive, folders = sys.argv[1], sys.argv[2:]
    files = {}
    for folder in folders:
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not name.startswith("."):
                files[name] = path
    with zipfile.ZipFile(archive + ".tmp", "w", zipfile.ZIP_DEFLATED) as zip_file:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=(2019, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(files[name], "rb") as source:
                zip_file.writestr(info, source.read())
    os.replace(archive + ".tmp", archive)


if __name__ == "__main__":
    main()
