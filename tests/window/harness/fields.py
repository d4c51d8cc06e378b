"""The interface kit's fields as a user reads them: the message under a field, and the picture
chooser's state."""

# A kit field names its message through aria-describedby.
MESSAGE_SCRIPT = """const id = arguments[0].getAttribute('aria-describedby');
    const message = id && document.getElementById(id);
    return message ? message.textContent : ''"""

PICTURE_SCRIPT = """const input = document.querySelector(`input[type=file][name="${arguments[0]}"]`);
    const group = input && input.closest('[role=group]');
    if (!group) return null;
    const message = group.querySelector('.text-error-500');
    const preview = group.querySelector('img');
    return { input, files: input.files.length, message: message ? message.textContent : '',
             preview: preview ? preview.getAttribute('src') : null,
             removed: !!group.querySelector('input[type=hidden]') }"""


def field_message(app, field):
    """The error or the hint under a text field."""
    return app.run(MESSAGE_SCRIPT, field)


def picture_field(app, name):
    """The picture chooser whose file input is named `name`: {input, files, message, preview,
    removed}, once it is on the page."""
    return app.wait_for(f"the picture field {name}", lambda: app.run(PICTURE_SCRIPT, name))

LABELLED_SCRIPT = """const label = [...document.querySelectorAll('label')]
        .find((label) => label.textContent.replace(/\\s+/g, ' ').trim() === arguments[0]);
    return label ? (label.control || document.getElementById(label.htmlFor)) : null"""


def labelled(app, label):
    """The field whose label's text is `label`, once it is on the page."""
    return app.wait_for(f"the field labelled {label!r}", lambda: app.run(LABELLED_SCRIPT, label))
