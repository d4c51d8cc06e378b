#!/usr/bin/env python3
"""Runs one file of real-window flows: every `flow_*` function of flows/<area>.py, in the order
written, each in a fresh program with a home and folders of its own.

    run.py flows/<area>.py --program build/bin/morvane [--drag-source PATH] [--shots DIR] [name ...]

With names, only the flows whose function names contain one of them run. Exits non-zero when
a flow fails; a failed flow leaves a screenshot and the end of the driver's and program's log.
"""
import argparse
import inspect
import os
import signal
import sys
import tempfile
import time
import traceback
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.app import launch  # noqa: E402
from harness.fakes import start_fakes  # noqa: E402
from harness.system import adopt_descendants, make_media_registry, reap_descendants  # noqa: E402


def load_flows(path):
    name = os.path.splitext(os.path.basename(path))[0]
    module = types.ModuleType(f"flows.{name}")
    module.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), vars(module))
    flows = [value for key, value in vars(module).items() if key.startswith("flow_") and inspect.isfunction(value)]
    return name, module, sorted(flows, key=lambda flow: flow.__code__.co_firstlineno)


def title(flow):
    return " ".join((flow.__doc__ or flow.__name__).strip().split("\n\n")[0].split())


def run_flow(flow, area, args, shots, fakes):
    """Runs one flow in its own program; gives the failure's text or None."""
    failed_shot = os.path.join(shots, f"failed-{flow.__name__}.png")
    if os.path.exists(failed_shot):
        os.remove(failed_shot)
    with tempfile.TemporaryDirectory(prefix=f"morvane-window-{area}-") as home:
        log = os.path.join(home, "driver.log")
        try:
            for fake in fakes.values():
                fake.reset()
            options = [option for fake in fakes.values() for option in fake.args]
            extra_env = {key: value for fake in fakes.values() for key, value in fake.env(home).items()}
            extra_env["GST_REGISTRY"] = args.media_registry
            with launch(args.program, home, shots, args.drag_source, options, extra_env) as app:
                app.fakes = fakes
                try:
                    flow(app)
                except Exception:
                    try:
                        app.driver.save_screenshot(failed_shot)
                    except Exception:
                        pass
                    raise
            # A crash as the window closes fails no step of the flow; it is a fault all the same.
            if app.web_process_crashed():
                raise RuntimeError("the web process crashed during the flow or as its window closed")
            return None
        except Exception:
            failure = traceback.format_exc()
            if os.path.exists(log):
                with open(log, errors="replace") as text:
                    failure += "--- driver and program output ---\n" + text.read()[-6000:]
            return failure
        finally:
            reap_descendants()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("flows")
    parser.add_argument("names", nargs="*")
    parser.add_argument("--program", required=True)
    parser.add_argument("--drag-source")
    parser.add_argument("--shots", default=os.path.join(tempfile.gettempdir(), "morvane-window-shots"))
    parser.add_argument("--media-registry", help="GStreamer's plugin list to share (made when missing)")
    args = parser.parse_intermixed_args()
    args.program = os.path.abspath(args.program)
    if args.drag_source:
        args.drag_source = os.path.abspath(args.drag_source)

    area, module, flows = load_flows(args.flows)
    flows = [flow for flow in flows if not args.names or any(name in flow.__name__ for name in args.names)]
    shots = os.path.join(args.shots, area)
    os.makedirs(shots, exist_ok=True)
    adopt_descendants()
    # Stopped from outside (CTest's time limit), the flow still ends its program and X server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(f"{area}: stopped"))
    failed = 0
    with tempfile.TemporaryDirectory(prefix="morvane-window-run-") as run_folder, \
            start_fakes(getattr(module, "FAKES", ())) as fakes:
        args.media_registry = os.path.abspath(args.media_registry or os.path.join(run_folder, "gst-registry.bin"))
        make_media_registry(args.media_registry)
        for flow in flows:
            started = time.monotonic()
            failure = run_flow(flow, area, args, shots, fakes)
            seconds = f"({time.monotonic() - started:.0f} s)"
            if failure:
                failed += 1
                print(f"FAIL {area}: {title(flow)} {seconds}\n{failure}", flush=True)
            else:
                print(f"ok   {area}: {title(flow)} {seconds}", flush=True)
    print(f"{len(flows) - failed}/{len(flows)} flows passed; screenshots in {shots}")
    return 1 if failed or not flows else 0


if __name__ == "__main__":
    sys.exit(main())
