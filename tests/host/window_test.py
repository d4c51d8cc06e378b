#!/usr/bin/env python3
"""Starts a real window-host program under its own Xvfb and drives it with WebKitWebDriver.

window_test.py window <build/bin/morvane> <drag source>    the program: window, assets, api, drops, refusals
window_test.py sizes <morvane-host-probe>    large bodies and answers through the api scheme
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

MIB = 1024 * 1024
failures = []
drag_source = None


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_xvfb(env):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


class WebDriver:
    def __init__(self, env, log):
        self.port = free_port()
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                                        env=env, stdout=log, stderr=subprocess.STDOUT)
        self.session = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                self.call("GET", "/status")
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("WebKitWebDriver did not start")

    def call(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.loads(answer.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.code} {error.read()[:500]!r}") from None

    def start(self, program):
        options = {"binary": program, "args": ["--automation"]}
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}})
        self.session = value["sessionId"]
        self.call("POST", self.path("/timeouts"), {"script": 120000, "pageLoad": 60000})

    def path(self, rest):
        return f"/session/{self.session}{rest}"

    def run(self, script, *args):
        return self.call("POST", self.path("/execute/sync"), {"script": script, "args": list(args)})

    def stop(self):
        if self.session:
            try:
                self.call("DELETE", self.path(""), timeout=20)
            except (OSError, RuntimeError):
                pass
        self.process.terminate()
        self.process.wait(timeout=20)


def window_ids(env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Morvane$"], env=env, capture_output=True, text=True)
    return found.stdout.split()


def open_page(driver):
    driver.call("POST", driver.path("/url"), {"url": "app://localhost/"})
    driver.run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")


def test_window(driver, env):
    open_page(driver)
    check(driver.call("GET", driver.path("/url")) == "app://localhost/", "the page is app://localhost/")
    check(driver.call("GET", driver.path("/title")) == "Morvane", "the entry page's title is Morvane")

    page = driver.run("""return (async () => {
        const script = document.querySelector('script[type="module"]');
        for (let i = 0; i < 100 && !document.body.innerText.includes('Morvane'); ++i)
            await new Promise(done => setTimeout(done, 100));
        const module = await fetch(script.src);
        const route = await fetch('/channels/abc/videos/def');
        return { src: script.src, text: document.body.innerText,
                 moduleType: module.headers.get('content-type'), routeType: route.headers.get('content-type'),
                 fonts: [...document.fonts].length };
    })()""")
    check(page["src"].startswith("app://localhost/assets/") and page["src"].endswith(".js"),
          "the interface's module comes from the asset table: " + page["src"])
    check(page["moduleType"] == "text/javascript", "modules are served as text/javascript")
    check(page["routeType"] == "text/html", "an interface route is answered with the entry page")
    check("Morvane" in page["text"], "the interface shows the product name")

    rect = driver.call("GET", driver.path("/window/rect"))
    check((rect["width"], rect["height"]) == (1440, 900), f"the window opens at 1440 x 900: {rect}")
    ids = window_ids(env)
    check(len(ids) == 1, "one window named Morvane")
    if ids:
        def resize(width, height, expected):
            subprocess.run(["xdotool", "windowsize", ids[0], str(width), str(height)], env=env, timeout=10)
            deadline = time.monotonic() + 10
            while True:
                inner = driver.run("return [window.innerWidth, window.innerHeight]")
                if inner == expected or time.monotonic() > deadline:
                    return inner
                time.sleep(0.2)
        inner = resize(1000, 700, [1000, 700])
        check(inner == [1000, 700], f"the window can be resized: {inner}")
        inner = resize(500, 400, [900, 600])
        check(inner == [900, 600], f"the page is never smaller than 900 x 600: {inner}")

    # Without GStreamer warmed up first, this kills the web process and the next call fails.
    encoder = driver.run("""return VideoEncoder.isConfigSupported({ codec: 'avc1.640028', width: 1920, height: 1080 })
        .then(answer => answer.supported)""")
    check(encoder is True and driver.run("return 1 + 1") == 2, "the first VideoEncoder use leaves the page alive")

    host = driver.run("return { label: window.morvaneHost.label, apiBase: window.morvaneHost.apiBase }")
    check(host == {"label": "main", "apiBase": "api://localhost"}, f"the host object: {host}")

    api = driver.run("""return (async () => {
        const put = await fetch(window.morvaneHost.apiBase + '/settings/language', {
            method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ language: 'uk' }) });
        const settings = await (await fetch(window.morvaneHost.apiBase + '/settings')).json();
        return { status: put.status, language: settings.language };
    })()""")
    check(200 <= api["status"] < 300 and api["language"] == "uk",
          f"an api call with a body reaches the backend: {api}")

    refusals = driver.run("""return (async () => {
        const outcome = (promise) => promise.then(value => 'resolved ' + JSON.stringify(value), error => 'rejected ' + error.message);
        return {
            setTitle: await outcome(window.morvaneHost.invoke('setTitle', { title: 'x' })),
            message: await outcome(window.morvaneHost.invoke('message', { message: 'x' })),
            plainWeb: await outcome(window.morvaneHost.invoke('openAddress', { url: 'http://ko-fi.com/x' })),
            otherHost: await outcome(window.morvaneHost.invoke('openAddress', { url: 'https://example.com/' })),
            otherWindow: await outcome(window.morvaneHost.invoke('closeWindow', { label: 'other' })),
        };
    })()""")
    for name, outcome in refusals.items():
        check(outcome.startswith("rejected"), f"host operation refused ({name}): {outcome}")

    test_desktop_drop(driver, env)
    test_folder_dialog(driver, env)

    driver.run("window.location.href = 'https://example.com/'; return null")
    time.sleep(1)
    check(driver.call("GET", driver.path("/url")) == "app://localhost/", "navigation away is refused")
    opened = driver.run("return window.open('https://example.com/') === null")
    check(opened, "new windows are refused")

    # Called after the script has answered the driver, or the window may go before the answer.
    driver.run("setTimeout(() => window.morvaneHost.invoke('closeWindow', { label: 'main' }), 300); return null")
    deadline = time.monotonic() + 15
    while window_ids(env) and time.monotonic() < deadline:
        time.sleep(0.2)
    check(not window_ids(env), "closing the window ends the program")
    driver.session = None


def test_desktop_drop(driver, env):
    """A file dragged from another application, with real X input, reaches the page as a file."""
    driver.run("""window.hostDrops = [];
        window.addEventListener('morvane-host-drop', (event) => window.hostDrops.push(event.detail));
        document.addEventListener('drop', (event) => {
            const file = event.dataTransfer.files[0];
            window.pageDrop = { count: event.dataTransfer.files.length, name: file.name, size: file.size };
        }, { capture: true });
        return null""")
    path = os.path.join(env["HOME"], "take 1.wav")
    with open(path, "wb") as file:
        file.write(b"RIFF" + bytes(range(100)))
    source = subprocess.Popen([drag_source, path], env=env)
    try:
        deadline = time.monotonic() + 20
        while not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^drag source$"], env=env,
                                 capture_output=True).stdout and time.monotonic() < deadline:
            time.sleep(0.2)
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, timeout=10)
        # The source's window covers the screen's corner; the drop lands on the page beside it.
        xdotool("mousemove", "--sync", "100", "100")
        xdotool("mousedown", "1")
        for step in range(1, 21):
            xdotool("mousemove", "--sync", str(100 + step * 35), str(100 + step * 15))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        deadline = time.monotonic() + 15
        while driver.run("return window.pageDrop || null") is None and time.monotonic() < deadline:
            time.sleep(0.2)
    finally:
        source.kill()
        source.wait()
    dropped = driver.run("return window.pageDrop || null")
    check(dropped == {"count": 1, "name": "take 1.wav", "size": 104}, f"a desktop drop reaches the page as the file: {dropped}")
    again = driver.run("""return fetch(window.hostDrops[0].files[0].url).then(r => 'read ' + r.status, () => 'refused')""")
    check(again == "refused", f"a dropped file is handed over once: {again}")


def test_folder_dialog(driver, env):
    """The folder dialog opens with the page's title and a cancel answers null."""
    driver.run("""window.folderChoice = 'pending';
        window.morvaneHost.invoke('chooseFolder', { title: 'Pick the channels folder', defaultPath: '/tmp' })
            .then(value => { window.folderChoice = value; }, error => { window.folderChoice = 'rejected ' + error.message; });
        return null""")
    deadline = time.monotonic() + 20
    dialog = []
    while not dialog and time.monotonic() < deadline:
        time.sleep(0.3)
        dialog = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pick the channels folder$"],
                                env=env, capture_output=True, text=True).stdout.split()
    check(len(dialog) == 1, "the folder dialog opens with the page's title")
    if dialog:
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog[0]], env=env, timeout=10)
        subprocess.run(["xdotool", "key", "Escape"], env=env, timeout=10)
    deadline = time.monotonic() + 10
    while driver.run("return window.folderChoice") == "pending" and time.monotonic() < deadline:
        time.sleep(0.2)
    choice = driver.run("return window.folderChoice")
    check(choice is None, f"a cancelled folder dialog answers null: {choice!r}")


def test_setup_failure(program, env):
    """A configuration folder that cannot be created stops the program before any window."""
    blocker = os.path.join(env["HOME"], "not-a-folder")
    with open(blocker, "w") as file:
        file.write("x")
    ended = subprocess.run([program], env={**env, "MORVANE_CONFIG_DIR": blocker}, capture_output=True, text=True,
                           timeout=60)
    check(ended.returncode == 101 and "failed to start the application" in ended.stderr,
          f"a failed setup ends the program with 101: {ended.returncode} {ended.stderr.strip()[-300:]!r}")


def test_sizes(driver, env):
    open_page(driver)
    result = driver.run("""return (async () => {
        const pattern = (n, a, b) => { const bytes = new Uint8Array(n); for (let i = 0; i < n; ++i) bytes[i] = (i * a + b) % 251; return bytes; };
        const same = (x, y) => { if (x.length !== y.length) return false; for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false; return true; };
        const out = {};
        for (const mib of [16, 32]) {
            const body = pattern(mib * 1024 * 1024, 13, 5);
            const answer = await fetch('api://localhost/echo', { method: 'POST', body });
            const echoed = new Uint8Array(await answer.arrayBuffer());
            out['body' + mib] = { status: answer.status, seen: answer.headers.get('x-body-length'), intact: same(body, echoed) };
        }
        const big = await fetch('api://localhost/bytes?n=' + 16 * 1024 * 1024);
        out.answer16 = { status: big.status, intact: same(new Uint8Array(await big.arrayBuffer()), pattern(16 * 1024 * 1024, 31, 7)) };
        const file = await fetch('api://localhost/file?n=' + 24 * 1024 * 1024);
        out.file24 = { status: file.status, length: file.headers.get('content-length'),
                       intact: same(new Uint8Array(await file.arrayBuffer()), pattern(24 * 1024 * 1024, 31, 7)) };
        out.shrunk = await fetch('api://localhost/shrunk?n=' + 4 * 1024 * 1024).then(answer => answer.arrayBuffer())
            .then(bytes => 'read ' + bytes.byteLength, () => 'failed');
        const put = await fetch('api://localhost/echo?x=1', { method: 'PUT', headers: { 'X-Probe': 'yes' }, body: 'text' });
        out.put = { status: put.status, method: put.headers.get('x-method'), target: put.headers.get('x-target'), body: await put.text() };
        return out;
    })()""")
    for mib in (16, 32):
        entry = result[f"body{mib}"]
        check(entry["status"] == 200 and entry["seen"] == str(mib * MIB) and entry["intact"],
              f"a {mib} MiB request body passes intact: {entry}")
    check(result["answer16"]["status"] == 200 and result["answer16"]["intact"],
          f"a 16 MiB answer passes intact: {result['answer16']}")
    check(result["file24"] == {"status": 200, "length": str(24 * MIB), "intact": True},
          f"a 24 MiB file answer streams intact: {result['file24']}")
    check(result["shrunk"] == "failed", f"a file that shrank after it was opened fails the load: {result['shrunk']}")
    check(result["put"] == {"status": 404, "method": "PUT", "target": "/echo?x=1", "body": "text"},
          f"method, target, status and body cross the scheme: {result['put']}")


def main():
    global drag_source
    mode, program = sys.argv[1], os.path.abspath(sys.argv[2])
    drag_source = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory(prefix="morvane-host-test-") as home:
        env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "MORVANE_", "WAYLAND"))}
        env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", GDK_BACKEND="x11",
                   NO_AT_BRIDGE="1", LANG="C.UTF-8")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        xvfb, display = start_xvfb(env)
        env["DISPLAY"] = display
        log_path = os.path.join(home, "driver.log")
        driver = None
        try:
            if mode == "window":
                test_setup_failure(program, env)
            with open(log_path, "w") as log:
                driver = WebDriver(env, log)
                driver.start(program)
                (test_window if mode == "window" else test_sizes)(driver, env)
        except Exception as error:  # a broken session is one more failure, with the driver's log
            failures.append(f"{type(error).__name__}: {error}")
            print("FAIL", failures[-1])
        finally:
            if driver:
                driver.stop()
            xvfb.terminate()
            xvfb.wait(timeout=20)
            if failures:
                with open(log_path) as log:
                    print("--- driver and program output ---\n" + log.read()[-8000:])
    print(f"{len(failures)} failure(s)" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
