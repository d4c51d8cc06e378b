"""The program's own texts, from its message catalogues, so that a flow checks what a user reads
in either language."""
import functools
import json
import os

I18N = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "i18n"))


@functools.cache
def catalogue(lang):
    with open(os.path.join(I18N, f"{lang}.json"), encoding="utf-8") as file:
        return json.load(file)


def text(lang, key, part="ui", **args):
    """The text of a dotted message key (`imageField.tooBig`) in a language, its `{name}`
    placeholders filled from `args`; `part` "server" for the backend's messages."""
    value = catalogue(lang)[part]
    for name in key.split("."):
        value = value[name]
    for name, argument in args.items():
        value = value.replace("{" + name + "}", str(argument))
    return value
