"""The program's window itself: its page and assets from the program, its size, the web view's
workarounds, the host object and the operations it refuses, desktop drops, the folder dialog,
the page's own drags, closing with and without unsaved changes, a second start that hands over
to the running program, and a set-up that fails before any window."""
import os
import signal
import subprocess
import time

from harness.system import PATIENCE, descendants, isolated_env, process_name, process_seconds, wait_for
from harness.texts import text

PAGE_SCRIPT = """return (async (patience) => {
    const script = document.querySelector('script[type="module"]');
    for (const end = Date.now() + patience; Date.now() < end && !document.body.innerText.includes('Morvane');)
        await new Promise((done) => setTimeout(done, 100));
    const module = await fetch(script.src);
    const route = await fetch('/channels/abc/videos/def');
    return { src: script.src, text: document.body.innerText,
             moduleType: module.headers.get('content-type'), routeType: route.headers.get('content-type') };
})(arguments[0])"""

REFUSALS_SCRIPT = """return (async () => {
    const outcome = (promise) => promise.then((value) => 'resolved ' + JSON.stringify(value), (error) => 'rejected ' + error.message);
    return {
        setTitle: await outcome(window.morvaneHost.invoke('setTitle', { title: 'x' })),
        message: await outcome(window.morvaneHost.invoke('message', { message: 'x' })),
        plainWeb: await outcome(window.morvaneHost.invoke('openAddress', { url: 'http://ko-fi.com/x' })),
        otherHost: await outcome(window.morvaneHost.invoke('openAddress', { url: 'https://example.com/' })),
        otherWindow: await outcome(window.morvaneHost.invoke('closeWindow', { label: 'other' })),
    };
})()"""

SYMBOLS_SCRIPT = r"""return (async () => {
    const sources = [];
    for (const sheet of document.styleSheets)
        for (const rule of sheet.cssRules)
            if (rule instanceof CSSFontFaceRule && rule.style.getPropertyValue('font-family').includes('Morvane Symbols'))
                sources.push(rule.style.getPropertyValue('src').match(/url\("?([^")]+)"?\)/)[1]);
    const types = await Promise.all(sources.map(async (source) =>
        (await fetch(new URL(source, location.href))).headers.get('content-type')));
    const faces = (await document.fonts.load('32px "Morvane Symbols"', '\uFF0B\u{1F648}\u{1F441}\u2715\u2699'))
        .map((loaded) => loaded.status);
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 40;
    const context = canvas.getContext('2d');
    context.font = '32px "Morvane Symbols"';
    context.fillText('\u{1F648}', 2, 34);
    const pixels = context.getImageData(0, 0, 40, 40).data;
    let coloured = 0;
    for (let i = 0; i < pixels.length; i += 4)
        if (pixels[i + 3] && Math.abs(pixels[i] - pixels[i + 2]) > 40) coloured += 1;
    return { types, faces, coloured };
})()"""


def inner_size(app):
    return app.run("return [window.innerWidth, window.innerHeight]")


def flow_window_page_and_host(app):
    """the page comes from the program's assets in a 1440 x 900 window that cannot shrink below
    900 x 600; the web view's workarounds hold; the host object refuses what it does not grant;
    the page cannot leave its origin; the host's close operation ends the program; another start
    whose configuration folder cannot be made stops before any window"""
    # A home of its own, so that the running program is none of its business.
    other = os.path.join(app.home, "other")
    os.makedirs(other)
    blocker = os.path.join(other, "not-a-folder")
    with open(blocker, "w") as file:
        file.write("x")
    env = {**isolated_env(other), "DISPLAY": app.env["DISPLAY"], "MORVANE_CONFIG_DIR": blocker}
    ended = subprocess.run([app.program], env=env, capture_output=True, text=True, timeout=PATIENCE)
    assert ended.returncode == 101 and "failed to start the application" in ended.stderr, (
        ended.returncode, ended.stderr[-300:])

    assert app.driver.current_url == "app://localhost/" and app.driver.title == "Morvane"
    page = app.run(PAGE_SCRIPT, (PATIENCE - 30) * 1000)
    assert page["src"].startswith("app://localhost/assets/") and page["src"].endswith(".js"), page
    assert page["moduleType"] == "text/javascript", page
    assert page["routeType"] == "text/html", "an interface route is answered with the entry page"
    assert "Morvane" in page["text"], page

    rect = app.driver.get_window_rect()
    assert (rect["width"], rect["height"]) == (1440, 900), rect
    window = app.main_window()
    for asked, shown in (((1000, 700), [1000, 700]), ((500, 400), [900, 600])):
        app.desktop.xdotool("windowsize", window, *asked)
        app.wait_for(f"the page at {shown}", lambda: inner_size(app) == shown)

    # Without GStreamer warmed up first, this kills the web process and the next call fails.
    supported = app.run("""return VideoEncoder.isConfigSupported({ codec: 'avc1.640028', width: 1920, height: 1080 })
        .then((answer) => answer.supported)""")
    assert supported is True and app.run("return 1 + 1") == 2, "the first VideoEncoder use leaves the page alive"

    host = app.run("return { label: window.morvaneHost.label, apiBase: window.morvaneHost.apiBase }")
    assert host == {"label": "main", "apiBase": "api://localhost"}, host
    # Xvfb has no GPU: the media stack lists no hardware H.264 encoder.
    encoders = app.run("""const listed = window.morvaneHost.hardwareEncoders;
        return { frozen: Object.isFrozen(listed), names: [...listed] }""")
    assert encoders == {"frozen": True, "names": []}, encoders

    answer = app.api("PUT", "/settings/language", json={"language": "uk"})
    assert 200 <= answer["status"] < 300 and app.api("GET", "/settings")["body"]["language"] == "uk", answer
    for name, outcome in app.run(REFUSALS_SCRIPT).items():
        assert outcome.startswith("rejected"), f"the host refuses {name}: {outcome}"

    face = app.run(SYMBOLS_SCRIPT)
    assert face["types"] == ["font/woff2", "font/woff2"], f"the symbols face is served as font/woff2: {face}"
    assert face["faces"] == ["loaded", "loaded"], f"both files of the symbols face load: {face}"
    assert face["coloured"] > 50, f"the monkey is drawn in colour: {face}"

    # A refusal leaves nothing to wait for: the page is given a second to leave, and must not.
    app.run("window.stayed = true; window.location.href = 'https://example.com/'; return null")
    app.run("return new Promise((done) => setTimeout(done, 1000))")
    assert app.driver.current_url == "app://localhost/" and app.run("return window.stayed"), "navigation away is refused"
    assert app.run("return window.open('https://example.com/') === null"), "new windows are refused"

    # Called after the script has answered the driver, or the window may go before the answer.
    app.run("setTimeout(() => window.morvaneHost.invoke('closeWindow', { label: 'main' }), 300); return null")
    wait_for("the program to end", lambda: not app.desktop.windows())


def flow_desktop_drop(app):
    """a file dragged from another application with real input reaches the page as that file,
    handed over once"""
    app.open("/")
    app.run("""window.hostDrops = [];
        window.addEventListener('morvane-host-drop', (event) => window.hostDrops.push(event.detail));
        document.addEventListener('drop', (event) => {
            const file = event.dataTransfer.files[0];
            window.pageDrop = { count: event.dataTransfer.files.length, name: file.name, size: file.size };
        }, { capture: true });
        return null""")
    path = os.path.join(app.home, "take 1.wav")
    with open(path, "wb") as file:
        file.write(b"RIFF" + bytes(range(100)))
    window = app.driver.get_window_rect()
    app.desktop.drag_files(app.drag_source, [path], (window["x"] + 800, window["y"] + 400),
                           lambda: app.run("return window.pageDrop || null"))
    dropped = app.run("return window.pageDrop")
    assert dropped == {"count": 1, "name": "take 1.wav", "size": 104}, dropped
    again = app.run("""return window.hostDrops.length === 0 ? 'no drop'
        : fetch(window.hostDrops[0].files[0].url).then((answer) => 'read ' + answer.status, () => 'refused')""")
    assert again == "refused", f"a dropped file is handed over once: {again}"


def flow_folder_dialog(app):
    """the folder dialog opens with the page's title and a cancel answers null"""
    app.run("""window.folderChoice = 'pending';
        window.morvaneHost.invoke('chooseFolder', { title: 'Pick the channels folder', defaultPath: '/tmp' })
            .then((value) => { window.folderChoice = value; }, (error) => { window.folderChoice = 'rejected ' + error.message; });
        return null""")
    dialog = wait_for("the folder dialog", lambda: app.desktop.windows("^Pick the channels folder$"))
    assert len(dialog) == 1, dialog
    app.desktop.xdotool("windowfocus", "--sync", dialog[0])
    app.desktop.key("Escape")
    choice = app.wait_for("the dialog's answer", lambda: app.run("return window.folderChoice") != "pending"
                          and [app.run("return window.folderChoice")])
    assert choice == [None], f"a cancelled folder dialog answers null: {choice}"


def flow_card_drag(app):
    """a channel card dragged with real input is stored in its new place, the hidden channel's
    too: the desktop drop target leaves the page's own drags alone"""
    app.use_channels_folder()
    for name in ("Alpha", "Beta", "Hidden"):
        assert app.api("POST", "/channels", fields={"name": name})["status"] == 201
    channels = app.api("GET", "/channels")["body"]
    assert app.api("PATCH", f"/channels/{channels[2]['id']}", fields={"name": "Hidden", "visible": "0"})["status"] == 200
    app.open("/channels")
    app.wait_for("two draggable cards", "return document.querySelectorAll('li[data-reorderable]').length === 2")
    start, end = [app.screen_point(card) for card in app.find_all("li[data-reorderable] a[aria-hidden]")]
    desktop = app.desktop
    desktop.move(*start)
    desktop.xdotool("mousedown", "1")
    for step in range(1, 21):
        desktop.move(start[0] + (end[0] - start[0]) * step // 20, start[1] + (end[1] - start[1]) * step // 20)
    desktop.xdotool("mouseup", "1")
    order = app.wait_for("the stored order", lambda: (names := [channel["name"] for channel in app.api("GET", "/channels")["body"]])
                         != ["Alpha", "Beta", "Hidden"] and names)
    assert order == ["Beta", "Alpha", "Hidden"], order


def flow_close_request(app):
    """a close from the window manager with unsaved changes asks first and Cancel keeps the window
    and the edit; with nothing unsaved it ends the program"""
    app.use_channels_folder()
    channel = app.api("POST", "/channels", fields={"name": "Desktop"})["body"]
    video = app.api("POST", f"/channels/{channel['id']}/videos", fields={"title": "Dropped"})["body"]
    app.open(f"/channels/{channel['id']}/videos/{video['id']}/edit")
    title = app.element("input[name=title]")
    app.type(title, "Droppedx")
    window = app.main_window()
    app.close_and_cancel(window)
    assert app.value(title) == "Droppedx" and app.desktop.windows() == [window], "Cancel keeps the window and the edit"

    app.type(title, "Dropped")
    app.desktop.close_window(window)
    wait_for("the program to end", lambda: not app.desktop.windows())


def files_below(folder, leave_out=()):
    """Every file below `folder` with its size and change time, outside the folders named."""
    found = {}
    for root, folders, files in os.walk(folder):
        folders[:] = [name for name in folders if os.path.join(root, name) not in leave_out]
        for name in files:
            status = os.lstat(os.path.join(root, name))
            found[os.path.join(root, name)] = (status.st_size, status.st_mtime_ns)
    return found


def flow_second_start(app):
    """a second start on the same data hands over to the running program, whose window comes to
    the front, and ends with no window of its own and nothing written; there is no session bus"""
    ours = app.main_window()
    focus = lambda: app.desktop.xdotool("getwindowfocus").strip()
    other = subprocess.Popen([app.drag_source, app.home], env=app.env, stdout=subprocess.DEVNULL)
    try:
        wait_for("another application's window", lambda: app.desktop.windows("^drag source$"))
        wait_for("another application's window to take the focus", lambda: focus() != ours)
        app.wait_for("the page to lose the focus", "return !document.hasFocus()")

        # What a start would sweep; the running program swept when it started.
        stale = os.path.join(app.config_dir, ".config.json.0123456789abcdef.tmp")
        with open(stale, "w") as file:
            file.write("partial")
        os.utime(stale, (time.time() - 3600,) * 2)
        # The web view's own storage is the running program's, written whenever its page likes;
        # the wake-up pipe holds nothing, but its times move with every wake-up.
        def written():
            found = {**files_below(app.config_dir), **files_below(app.data_dir, [os.path.join(app.data_dir, "webview")])}
            return {path: state for path, state in found.items() if os.path.basename(path) != "instance.wake"}
        before = written()

        ended = subprocess.run([app.program], env=app.env, capture_output=True, text=True, timeout=PATIENCE)
        assert ended.returncode == 0 and "already running" in ended.stderr, (ended.returncode, ended.stderr[-300:])
        wait_for("the running program's window to come to the front", lambda: focus() == ours)
        app.wait_for("its page to have the focus again", "return document.hasFocus()")
        assert app.desktop.windows() == [ours], "the second start shows no window of its own"
        after = written()
        changed = sorted(path for path in before.keys() | after.keys() if before.get(path) != after.get(path))
        assert not changed and os.path.exists(stale), f"the second start writes nothing and sweeps nothing: {changed}"
    finally:
        other.kill()
        other.wait()


def web_process_seconds():
    """The processor time, in seconds, that the test's web processes have spent."""
    return sum(process_seconds(pid) for pid in descendants() if process_name(pid) == "WebKitWebProces")


def flow_close_hung_page(app):
    """a page that never answers the host's close request does not hold the window: it closes
    after the host's bounded wait"""
    app.open("/")
    [window] = app.desktop.windows()
    # The page's thread never comes back once this has answered; two seconds of its time spent
    # show that it spins.
    spent = web_process_seconds()
    # Later than at once, or the page may spin before the driver has its answer.
    app.run("setTimeout(() => { for (;;); }, 500); return null")
    wait_for("the page to hang", lambda: web_process_seconds() > spent + 2)
    app.desktop.close_window(window)
    try:
        wait_for("the hung page's window to close", lambda: not app.desktop.windows())
    except TimeoutError:
        # The driver would wait on the hung page too, and the failure come only after its limits.
        for pid in descendants():
            if process_name(pid) == "WebKitWebProces":
                os.kill(pid, signal.SIGKILL)
        raise
