"""What the program left on disk, read as a user's other tools would read it."""
import json
import os


def read_json(path):
    with open(path, encoding="utf-8-sig") as file:
        return json.load(file)


def names(folder):
    """The names in a folder, sorted; the leftovers of unfinished writes among them."""
    return sorted(os.listdir(folder))


def find_file(folder, name):
    """The path of the first file called `name` under `folder`, or None."""
    for root, _, files in os.walk(folder):
        if name in files:
            return os.path.join(root, name)
    return None


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()
