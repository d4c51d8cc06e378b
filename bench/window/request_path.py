#!/usr/bin/env python3
"""16 MiB bodies through the real window's api scheme, each way, beside the same bytes through
the page's own app scheme, in MiB/s, under Xvfb and WebKitWebDriver.

    bench/window/request_path.py [build/bin/morvane-bench-window] [--runs N]

Request bodies: a render upload's 16 MiB pieces PUT one after another (the render streams its
MP4 this way), beside 16 MiB POSTed to the page's address. Answers: a 16 MiB file read whole
and as two 8 MiB ranges (the editor reads its files this way), beside a 16 MiB asset. Each
way prints the api's rate against the app scheme's."""
import argparse
import base64
import hashlib
import json
import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))
import window_test  # noqa: E402  (the Xvfb and WebDriver helpers of the window tests)

MIB = 1024 * 1024
SIZE = 16 * MIB


def folder_id(name):
    return base64.urlsafe_b64encode(hashlib.sha256(name.encode()).digest()[:6]).decode()[:8]


def media_id(name):
    return base64.urlsafe_b64encode(name.encode()).decode().rstrip("=")


ORDER = ("api request bodies", "app request bodies", "api whole-file answers", "api range answers", "app answers")

SCRIPT = """return (async (video, file, size, runs) => {
  const api = window.morvaneHost.apiBase;
  const body = new Uint8Array(size);
  for (let i = 0; i < size; ++i) body[i] = (i * 31 + 7) % 251;
  const expect = (answer, status) => {
    if (answer.status !== status) throw new Error(`${answer.url}: ${answer.status}, not ${status}`);
    return answer;
  };
  const read = async (answer, length) => {
    const bytes = await answer.arrayBuffer();
    if (bytes.byteLength !== length) throw new Error(`${answer.url}: ${bytes.byteLength} bytes, not ${length}`);
  };
  // Milliseconds of each run after one untimed run.
  const time = async (step) => {
    await step(0);
    const took = [];
    for (let i = 1; i <= runs; ++i) {
      const began = performance.now();
      await step(i);
      took.push(performance.now() - began);
    }
    return took;
  };
  const upload = `${api}${video}/editor/render`;
  const { id } = await expect(await fetch(upload, { method: 'POST' }), 201).json();
  const octets = { 'Content-Type': 'application/octet-stream' };
  const results = {
    'api request bodies': await time(async (i) => expect(await fetch(`${upload}/${id}?position=${i * size}`,
      { method: 'PUT', headers: octets, body }), 204)),
    'app request bodies': await time(async () =>
      (await expect(await fetch('/', { method: 'POST', headers: octets, body }), 200).arrayBuffer())),
    'api whole-file answers': await time(async () => read(expect(await fetch(api + file), 200), size)),
    'api range answers': await time(async () => {
      for (const start of [0, size / 2])
        await read(expect(await fetch(api + file, { headers: { Range: `bytes=${start}-` } }), 206), size / 2);
    }),
    'app answers': await time(async () => read(expect(await fetch('/yardstick.bin'), 200), size)),
  };
  expect(await fetch(`${upload}/${id}`, { method: 'DELETE' }), 204);
  return results;
})(...arguments)"""


def main():
    here = Path(__file__).resolve()
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default=str(here.parents[2] / "build/bin/morvane-bench-window"))
    parser.add_argument("--runs", type=int, default=8)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        env = window_test.isolated_env(home)
        channels = Path(home) / "channels"
        video = channels / "Travel" / "1. Trip"
        video.mkdir(parents=True)
        (video / "render.mp4").write_bytes(bytes((i * 31 + 7) % 251 for i in range(251)) * (SIZE // 251 + 1))
        with open(video / "render.mp4", "r+b") as file:
            file.truncate(SIZE)
        config = Path(env["XDG_CONFIG_HOME"]) / "com.morvane.studio"
        config.mkdir(parents=True)
        (config / "config.json").write_text(json.dumps({"baseFolder": str(channels)}))
        video_uri = f"/channels/{folder_id('Travel')}/videos/{folder_id('1. Trip')}"
        file_uri = f"{video_uri}/editor/videos/{media_id('render.mp4')}/file"

        xvfb, env["DISPLAY"] = window_test.start_xvfb(env)
        with open(os.path.join(home, "driver.log"), "w") as log:
            driver = window_test.WebDriver(env, log)
            try:
                driver.start(os.path.abspath(args.program))
                window_test.open_page(driver)
                results = driver.run(SCRIPT, video_uri, file_uri, SIZE, args.runs)
            finally:
                driver.stop()
                xvfb.terminate()
                xvfb.wait()

    rates = {name: [SIZE / MIB / (ms / 1000) for ms in results[name]] for name in ORDER}
    medians = {name: statistics.median(values) for name, values in rates.items()}
    for name, values in rates.items():
        print(f"{name:24} median {medians[name]:7.1f} MiB/s   runs " + " ".join(f"{v:.0f}" for v in values))
    for api, app in (("api request bodies", "app request bodies"), ("api whole-file answers", "app answers"),
                     ("api range answers", "app answers")):
        print(f"{api} against {app}: {medians[api] / medians[app]:.2f}")
    print(json.dumps(results))


if __name__ == "__main__":
    main()
