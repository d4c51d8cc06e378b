"""One run of the real program under WebKitWebDriver, and what a flow does with its page: open a
route in a language and theme, find elements, press and type as a user, choose files, ask the
backend through the page's own `api` scheme, and take screenshots."""
import base64
import contextlib
import os

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.remote.webdriver import WebDriver
from selenium.webdriver.webkitgtk.options import Options
from selenium.webdriver.webkitgtk.service import Service

from .desktop import Desktop
from .system import PATIENCE, isolated_env, shows_crash, start_xvfb, wait_for
from .texts import text

ORIGIN = "app://localhost"

ERROR_TITLES = [text(lang, "errors.errorTitle") for lang in ("en", "uk")]
APP_ERRORS = [text(lang, "common.appError") for lang in ("en", "uk")]

# A hung driver ends the step with an error instead of holding it forever.
RemoteConnection.set_timeout(PATIENCE + 60)


class ProgramOptions(Options):
    """WebKitGTK's options for our program. Selenium adds the capabilities of WebKit's own
    MiniBrowser, which the driver then tries to match: `browserName` "MiniBrowser" refuses the
    session, and `version` and `platform` are legacy names that no W3C driver takes."""

    def __init__(self, program, args):
        super().__init__()
        self.binary_location = program
        for arg in args:
            self.add_argument(arg)

    def to_capabilities(self):
        capabilities = super().to_capabilities()
        for name in ("browserName", "version", "platform"):
            capabilities.pop(name, None)
        return capabilities


# Scripts run in the page. Bodies go to the api scheme as bytes or text: this web view crashes on
# a Blob, a File or a FormData holding one.
API_SCRIPT = """return (async (method, path, json, fields, files) => {
    const headers = {};
    let body;
    if (json !== null) {
        headers['Content-Type'] = 'application/json';
        body = JSON.stringify(json);
    } else if (fields !== null) {
        const boundary = 'MorvaneWindowFlowBoundary';
        const encoder = new TextEncoder();
        const parts = [];
        for (const [name, value] of Object.entries(fields))
            parts.push(encoder.encode(`--${boundary}\\r\\nContent-Disposition: form-data; name="${name}"\\r\\n\\r\\n${value}\\r\\n`));
        for (const [name, file] of Object.entries(files)) {
            parts.push(encoder.encode(`--${boundary}\\r\\nContent-Disposition: form-data; name="${name}"; ` +
                `filename="${file.name}"\\r\\nContent-Type: ${file.type}\\r\\n\\r\\n`));
            parts.push(Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0)), encoder.encode('\\r\\n'));
        }
        parts.push(encoder.encode(`--${boundary}--\\r\\n`));
        body = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
        parts.reduce((at, part) => (body.set(part, at), at + part.length), 0);
        headers['Content-Type'] = `multipart/form-data; boundary=${boundary}`;
    }
    const answer = await fetch(window.morvaneHost.apiBase + path, { method, headers, body });
    const text = await answer.text();
    let value = text;
    try { value = JSON.parse(text); } catch {}
    return { status: answer.status, body: value };
})(...arguments)"""

CHOOSE_FILES_SCRIPT = """const [input, files] = arguments;
    const transfer = new DataTransfer();
    for (const file of files)
        transfer.items.add(new File([Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0))], file.name, { type: file.type }));
    input.files = transfer.files;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new Event('change', { bubbles: true }));
    return input.files.length"""

# The value as a user's edit leaves it: through the native setter, so that React sees the change.
FILL_SCRIPT = """const [field, value] = arguments;
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set;
    setter.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new Event('change', { bubbles: true }));
    return null"""

# Elements matching `css` (inside `within`) whose text is `text`, or holds `part`, when given.
FIND_SCRIPT = """const [css, text, part, within] = arguments;
    const squeeze = (value) => value.replace(/\\s+/g, ' ').trim();
    return [...(within || document).querySelectorAll(css)]
        .filter((element) => text === null || squeeze(element.textContent) === text)
        .filter((element) => part === null || squeeze(element.textContent).includes(part))"""

# The middle of an element scrolled into view, once it keeps its place for two frames: a click
# measured while the page still lays out (a picture arriving) would land beside it.
CENTRE_SCRIPT = """return (async (element) => {
    const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    element.scrollIntoView({ block: 'center', inline: 'center' });
    for (let before = null; ; ) {
        await frames();
        const box = element.getBoundingClientRect();
        if (!box.width || !box.height) return null;
        const centre = [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
        if (before && before[0] === centre[0] && before[1] === centre[1]) return centre;
        before = centre;
    }
})(arguments[0])"""

# Keeps what the page writes to its console as an error (the route error page writes its cause
# there), for a flow's failure; the page is a single-page app, so this lasts until a reload.
CONSOLE_SCRIPT = """if (!window.consoleErrors) {
        window.consoleErrors = [];
        const write = console.error.bind(console);
        console.error = (...values) => {
            window.consoleErrors.push(values.map((value) => value && value.stack ? `${value}\n${value.stack}` : String(value)).join(' '));
            write(...values);
        };
    }
    return null"""

# The route error page, or the alert of an error the page could not name (no flow waits for either).
ERROR_PAGE_SCRIPT = """const [titles, unnamed] = arguments;
    const shown = [...document.querySelectorAll('h1')].some((title) => titles.includes(title.textContent))
        || [...document.querySelectorAll('[role=alert]')].some((alert) => unnamed.includes(alert.textContent.trim()));
    return shown ? window.consoleErrors || [] : null"""

# Whether a field's whole text is selected; fields without a text selection (numbers) say yes.
SELECTED_SCRIPT = """const field = arguments[0];
    return field.selectionStart === null || field.selectionStart === 0 && field.selectionEnd === field.value.length"""

# Notes where the next real click lands: only once its click event has come is the press over
# (a field takes the focus at the button's press, the caret at its release).
CLICK_SCRIPT = """const [element, token] = arguments;
    window.realPress = null;
    document.addEventListener('pointerdown', (event) => { window.realPress = token; }, { capture: true, once: true });
    document.addEventListener('click', (event) => {
        window.realClick = { token, inside: element.contains(event.target),
                             target: event.target.outerHTML.slice(0, 120), trusted: event.isTrusted };
    }, { capture: true, once: true });
    return null"""

CLICK_SEEN_SCRIPT = "return window.realClick && window.realClick.token === arguments[0] && window.realClick"

# How long a real click may take to reach the page before it counts as lost: under heavy load
# the web view has given a press without its click, the pointer's hover shown (a user clicks again).
LOST_CLICK_SECONDS = 30

FRAMES_SCRIPT = "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))"


def file_spec(name, data, type):
    return {"name": name, "type": type, "data": base64.b64encode(data).decode()}


class App:
    """The program as a user has it: its window and page, its home and folders."""

    def __init__(self, driver, env, desktop, shots, drag_source, program):
        self.driver = driver
        self.program = program
        self.env = env
        self.home = env["HOME"]
        self.config_dir = os.path.join(env["XDG_CONFIG_HOME"], "com.morvane.studio")
        self.data_dir = os.path.join(env["XDG_DATA_HOME"], "com.morvane.studio")
        self.desktop = desktop
        self.shots = shots
        self.drag_source = drag_source
        self.clicks = 0

    # The page.

    def run(self, script, *args):
        """Runs a script in the page; a promise it returns is awaited. A web process that died
        under it is named as such: the driver only says that it could not parse the result."""
        try:
            return self.driver.execute_script(script, *args)
        except WebDriverException as error:
            if self.web_process_crashed():
                raise RuntimeError(f"the web process crashed under the script {script.strip()[:120]!r}") from error
            raise

    def web_process_crashed(self):
        with open(os.path.join(self.home, "driver.log"), errors="replace") as log:
            return shows_crash(log.read())

    def open(self, route="/", lang="en", theme="light"):
        """Opens a route of the interface in a language and theme, as stored by the page itself."""
        if not self.driver.current_url.startswith(ORIGIN + "/"):
            self.driver.get(ORIGIN + "/")
        self.run("localStorage.setItem('lang', arguments[0]); localStorage.setItem('theme', arguments[1])", lang, theme)
        self.driver.get(ORIGIN + route)
        self.run(CONSOLE_SCRIPT)
        self.element("header")

    def route(self):
        """The page's path and query."""
        return self.run("return location.pathname + location.search")

    def wait_for(self, what, condition, *args, pause=0.2, patience=PATIENCE):
        """Waits until `condition` holds: a callable, or a script run with `args` in the page.
        The route error page ("Something went wrong") or an unnamed error's alert ("Application
        error") ends the wait at once, with what the page wrote to its console."""
        check = condition if callable(condition) else lambda: self.run(condition, *args)

        def holds():
            value = check()
            if not value:
                errors = self.run(ERROR_PAGE_SCRIPT, ERROR_TITLES, APP_ERRORS)
                if errors is not None:
                    raise AssertionError(f"the error page instead of {what}: {errors}")
            return value
        return wait_for(what, holds, pause=pause, patience=patience)

    def find_all(self, css, text=None, within=None, part=None):
        return self.run(FIND_SCRIPT, css, text, part, within)

    def find(self, css, text=None, within=None, part=None):
        found = self.find_all(css, text, within, part)
        return found[0] if found else None

    def element(self, css, text=None, within=None, part=None):
        """The first element matching `css` whose text is `text` (or holds `part`), once it is there."""
        what = css + (f" with the text {text!r}" if text is not None else "") + (f" holding {part!r}" if part else "")
        return self.wait_for(what, lambda: self.find(css, text, within, part))

    def text(self, element):
        return self.run("return arguments[0].textContent.replace(/\\s+/g, ' ').trim()", element)

    def value(self, element):
        return self.run("return arguments[0].value", element)

    def idle(self):
        """Waits until the router has no navigation in flight (the progress bar is still)."""
        self.wait_for("the page to settle",
                      "return document.readyState === 'complete' && !document.querySelector('.fixed.animate-pulse')")

    # Input.

    def press(self, element):
        """Presses a button or link through the page (an untrusted click)."""
        self.run("arguments[0].click(); return null", element)

    def screen_point(self, element):
        """Where the middle of `element` is on the screen, scrolled into view first."""
        window = self.driver.get_window_rect()
        centre = self.run(CENTRE_SCRIPT, element)
        assert centre, f"{self.run('return arguments[0].outerHTML.slice(0, 200)', element)} is not shown"
        return window["x"] + centre[0], window["y"] + centre[1]

    def click(self, element, closes_window=False):
        """Clicks `element` with the real pointer, as a user does (a trusted click), and waits
        until the page has had the click; fails when the click landed on something else. A click
        that closes the window leaves no page to ask."""
        point = self.screen_point(element)
        self.clicks += 1
        self.run(CLICK_SCRIPT, element, self.clicks)
        self.desktop.click(*point)
        if closes_window:
            return
        try:
            landed = self.wait_for("the click's event", CLICK_SEEN_SCRIPT, self.clicks, patience=LOST_CLICK_SECONDS)
        except TimeoutError:
            pressed = self.run("return window.realPress === arguments[0]", self.clicks)
            print(f"a real click at {point} gave no click event in {LOST_CLICK_SECONDS} s (its press "
                  f"{'came' if pressed else 'did not come'}), the pointer over {self.desktop.window_under_pointer()} "
                  f"and the page's {self.desktop.windows()}: moved off and clicked again", flush=True)
            self.desktop.move(0, 0)
            self.desktop.click(*point)
            landed = self.wait_for("the click's event", CLICK_SEEN_SCRIPT, self.clicks)
        assert landed["inside"] and landed["trusted"], f"the click at {point} landed elsewhere: {landed}"

    def type(self, element, text):
        """Replaces the text of a field by typing it with real keys, once the field has the focus."""
        self.click(element)
        self.wait_for("the field's focus", "return document.activeElement === arguments[0]", element)
        # On a busy machine a ctrl+a can come to nothing; it is given again until all is selected.
        self.desktop.key("ctrl+a")
        self.wait_for("the field's text to be selected", lambda: self.run(SELECTED_SCRIPT, element) or self.desktop.key("ctrl+a"))
        self.desktop.type(text)
        try:
            self.wait_for(f"the typed text {text!r}", lambda: self.value(element) == text)
        except TimeoutError:
            raise TimeoutError(f"typed {text!r}, but the field holds {self.value(element)!r}") from None

    def fill(self, element, value):
        """Sets a field's value as a paste would, past the field's own length limit too."""
        self.run(FILL_SCRIPT, element, value)

    def choose_files(self, input_element, *files):
        """Puts files, given as (name, bytes, MIME type), into a file input as a chooser would.
        Under the driver no file chooser opens, so the files are made in the page from their bytes."""
        self.run(CHOOSE_FILES_SCRIPT, input_element, [file_spec(*file) for file in files])

    # The window, as the window manager has it.

    def main_window(self):
        windows = self.desktop.windows()
        assert len(windows) == 1, f"one window named Morvane: {windows}"
        return windows[0]

    def close_and_cancel(self, window):
        """Closes the window from the window manager while the page has something to lose, and
        answers the question it asks first with Cancel."""
        self.desktop.close_window(window)
        dialog = self.element("[role=dialog]")
        assert self.text(dialog).startswith(text("en", "video.leaveConfirm")), self.text(dialog)
        self.click(self.element("button", text("en", "common.cancel"), within=dialog))
        self.wait_for("the question to close", "return !document.querySelector('[role=dialog]')")

    # The backend, through the page.

    def api(self, method, path, json=None, fields=None, files=None):
        """Asks the backend through the page's api scheme; gives {status, body}. `fields` and
        `files` ({name: (file name, bytes, type)}) make a multipart body."""
        if files and fields is None:
            fields = {}
        sent = {name: file_spec(*file) for name, file in (files or {}).items()}
        return self.run(API_SCRIPT, method, path, json, fields, sent)

    def accept_agreement(self):
        if not self.driver.current_url.startswith(ORIGIN + "/"):
            self.driver.get(ORIGIN + "/")
        version = self.api("GET", "/settings")["body"]["eulaVersion"]
        answer = self.api("PUT", "/settings/eula", json={"version": version})
        assert answer["status"] == 204, f"accepting the agreement answered {answer}"

    def use_channels_folder(self, name="Channels"):
        """A fresh channels folder in the home, stored in the settings, the agreement accepted."""
        self.accept_agreement()
        folder = os.path.join(self.home, name)
        os.makedirs(folder, exist_ok=True)
        answer = self.api("PUT", "/settings", json={"baseFolder": folder})
        assert answer["status"] == 200, f"setting the channels folder answered {answer}"
        return folder

    # Screenshots.

    def shot(self, name, whole=True):
        """A screenshot of the window, or with `whole` of the whole page: the window grows to the
        page's height for it (the driver shoots only what the window shows). Two frames are
        waited for first, since a shot taken right after a change can show the frame before it."""
        window = self.driver.get_window_rect()
        if whole:
            height = min(max(self.run("return document.documentElement.scrollHeight"), window["height"]), 3900)
            self.resize(window["width"], height)
        self.run(FRAMES_SCRIPT)
        path = os.path.join(self.shots, name + ".png")
        self.driver.save_screenshot(path)
        if whole:
            self.resize(window["width"], window["height"])
        return path

    def resize(self, width, height):
        self.driver.set_window_rect(width=width, height=height)
        self.wait_for(f"the page at {width} x {height}", "return innerWidth === arguments[0] && innerHeight === arguments[1]",
                      width, height)

    def shoot_looks(self, name, route, ready=None, langs=("en", "uk"), themes=("light", "dark"), whole=True):
        """The route in every look: opened anew, made ready by `ready(app, lang)`, then shot."""
        for lang in langs:
            for theme in themes:
                self.open(route, lang=lang, theme=theme)
                if ready:
                    ready(self, lang)
                if whole:
                    self.run("window.scrollTo(0, 0)")
                self.shot(f"{name}-{lang}-{theme}", whole)


@contextlib.contextmanager
def launch(program, home, shots, drag_source=None, args=(), extra_env=None):
    """The program in an X server of its own under WebKitWebDriver, with `home` as its home and
    every per-user folder in it, and `extra_env` added to its environment. Everything started
    here has stopped when the block is left."""
    env = isolated_env(home)
    env.update(extra_env or {})
    xvfb, env["DISPLAY"] = start_xvfb(env)
    service = None
    driver = None
    try:
        service = Service(log_path=os.path.join(home, "driver.log"), env=env)
        service.start()
        options = ProgramOptions(program, ["--automation", *args])
        driver = WebDriver(command_executor=service.service_url, options=options)
        driver.set_script_timeout(PATIENCE)
        driver.set_page_load_timeout(PATIENCE)
        driver.get(ORIGIN + "/")
        yield App(driver, env, Desktop(env), shots, drag_source, program)
    finally:
        if driver:
            with contextlib.suppress(Exception):
                driver.quit()
        if service:
            service.stop()
        xvfb.terminate()
        xvfb.wait(timeout=PATIENCE)
