// The harness's own seams, which later flows build on: the host object answers the dialogs
// as a flow sets them, and the backend reaches the loopback fakes of the outside services.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { silentWav } from "../fixtures.mjs";
import { acceptAgreement, openApp, until } from "../helpers.mjs";

export const fakes = ["elevenlabs", "uv"];

export const flows = [
  [
    "the host object gives the dialogs' answers the flow set, across loads, and keeps every call",
    async (page, { origin, assert, host, backend }) => {
      await acceptAgreement(backend);
      host.answer("chooseFolder", "/home/user/Channels");
      await openApp(page, origin);
      const answers = await page.evaluate(async () => {
        const { invoke } = window.morvaneHost;
        return [
          await invoke("chooseFolder", { title: "Channels folder" }),
          await invoke("chooseSavePath", { defaultPath: "scene.png" }),
          await invoke("showMessage", { text: "hi" }).then(
            () => "resolved",
            () => "rejected",
          ),
        ];
      });
      assert.deepEqual(answers, ["/home/user/Channels", null, "rejected"]);
      assert.deepEqual(host.calls, [
        { operation: "chooseFolder", args: { title: "Channels folder" } },
        { operation: "chooseSavePath", args: { defaultPath: "scene.png" } },
        { operation: "showMessage", args: { text: "hi" } },
      ]);
    },
  ],
  [
    "the backend asks the ElevenLabs fake with the stored key",
    async (_page, { assert, backend, fakes }) => {
      fakes.elevenlabs.respond = ({ path, headers }) =>
        path === "/v1/user/subscription" && headers["xi-api-key"] === "sk_test"
          ? { json: { tier: "free", status: "active", character_count: 3, character_limit: 10 } }
          : { status: 401, json: { detail: { status: "invalid_api_key" } } };
      const saved = await backend.json("PUT", "/settings", {
        elevenLabsKeys: [{ id: "", name: "Test", key: "sk_test" }],
      });
      const account = await backend.json("GET", `/elevenlabs/${saved.value.elevenLabsKeys[0].id}/account`);
      assert.deepEqual([account.status, account.value.tier, account.value.characterCount], [200, "free", 3]);
      assert.equal(fakes.elevenlabs.requests.length, 1);
    },
  ],
  [
    "a transcription fetches uv from the uv fake",
    async (_page, { assert, backend, fakes }) => {
      const folder = path.join(backend.home, "channels");
      await mkdir(folder);
      assert.equal((await backend.json("PUT", "/settings", { baseFolder: folder })).status, 200);
      const channel = await backend.form("POST", "/channels", { name: "Harness" });
      const video = await backend.form("POST", `/channels/${channel.value.id}/videos`, { title: "One" });
      const transcribe = `/channels/${channel.value.id}/videos/${video.value.id}/audio/transcribe`;
      const upload = `${transcribe}/wav/${(await backend.json("POST", `${transcribe}/wav`)).value.id}`;
      const chunk = await backend.request({ method: "PUT", uri: `${upload}?position=0`, body: silentWav() });
      assert.equal(chunk.status, 204);
      assert.equal((await backend.json("POST", `${upload}/finish`, { script: "Hello." })).status, 202);

      const job = await until("the job to fail", async () => {
        const { value } = await backend.json("GET", transcribe);
        return value?.status === "error" && value;
      });
      assert.match(job.error, /404/);
      assert.deepEqual(
        fakes.uv.requests.map((request) => request.path),
        ["/uv-x86_64-unknown-linux-gnu.tar.gz"],
      );
    },
  ],
];
