"""The settings page in the real window: the agreement gate, the save and what it stores."""
import os

from harness.disk import read_json
from harness.texts import text


def flow_agreement_and_save(app):
    """the agreement is accepted through its gate; the settings save stores every field"""
    app.open("/settings")
    gate = app.element("[role=dialog]")
    app.click(app.element("label", text("en", "legal.accept"), within=gate))
    accept = app.element("button", text("en", "legal.acceptButton"), within=gate)
    app.wait_for("the accept button to be enabled", "return !arguments[0].disabled", accept)
    app.click(accept)
    app.wait_for("the gate to close", "return !document.querySelector('[role=dialog]')")
    config = read_json(os.path.join(app.config_dir, "config.json"))
    assert config["eulaAccepted"], config

    folder = os.path.join(app.home, "Channels")
    os.makedirs(folder)
    app.type(app.element("input[name=baseFolder]"), folder)
    app.click(app.element("button[type=submit]"))
    app.element("[role=status]", text("en", "settings.saved"))
    config = read_json(os.path.join(app.config_dir, "config.json"))
    assert config["baseFolder"] == folder, config
    app.shoot_looks("settings", "/settings")
