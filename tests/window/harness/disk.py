"""What the program left on disk, read as a user's other tools would read it."""
import json
import os


def read_json(path):
    with open(path, encoding="utf-8-sig") as file:
        return json.load(file)


def names(folder):
    """The names in a folder, sorted; the leftovers of unfinished writes among them."""
    return sorted(os.listdir(folder))
