"""Tests of the worker script: sentence units, tokens, alignment, stamps, WAV reading and
whole runs against the stub recogniser."""

import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("MORVANE_SOURCE_DIR", os.path.join(HERE, "..", "..", ".."))
WORKER = os.path.join(SOURCE, "src", "transcribe", "whisper_worker.py")
STUB_SITE = os.path.join(SOURCE, "tests", "transcribe", "fakes", "site")

module_source = importlib.util.spec_from_file_location("whisper_worker", WORKER)
worker = importlib.util.module_from_spec(module_source)
module_source.loader.exec_module(worker)


def unit_texts(script):
    units = worker.units_of(script)
    bounds = [p for p, _ in units]
    texts = []
    for i, position in enumerate(bounds):
        end = script.find("\n", position)
        end = len(script) if end < 0 else end
        if i + 1 < len(bounds) and bounds[i + 1] < end:
            end = bounds[i + 1]
        texts.append(script[position:end])
    return texts


class UnitsTest(unittest.TestCase):
    def test_sentence_splitting(self):
        cases = [
            ("Т. Шевченко писав. Далі.", ["Т. Шевченко писав. ", "Далі."]),
            ("т. зв. приклад. Далі.", ["т. ", "зв. ", "приклад. ", "Далі."]),
            ("Він сказав: «Так!» Потім пішов.", ["Він сказав: «Так!» ", "Потім пішов."]),
            ("Кінець.", ["Кінець."]),
            ("Кінець.   ", ["Кінець.   "]),
            ("Кінець.Далі", ["Кінець.Далі"]),
            ("Що? Так… Ні!) Ось.", ["Що? ", "Так… ", "Ні!) ", "Ось."]),
            ("  Heading without end", ["Heading without end"]),
            ("a\n\n   \nb", ["a", "b"]),
        ]
        for script, expected in cases:
            with self.subTest(script=script):
                self.assertEqual(unit_texts(script), expected)

    def test_positions_count_from_the_whole_script(self):
        units = worker.units_of("Title\n  One. Two.")
        self.assertEqual([p for p, _ in units], [0, 8, 13])

    def test_line_of_stars_is_a_unit_without_tokens(self):
        self.assertEqual(worker.units_of("***"), [(0, [])])


class TokensTest(unittest.TestCase):
    def test_normalisation(self):
        cases = [
            ("п'ять", ["пять"]),
            ("п’ять", ["пять"]),
            ("Ґанок", ["ганок"]),
            ("Все-таки", ["всетаки"]),
            ("ЁЛКА", ["елка"]),
            ("snake_case 42", ["snake", "case", "42"]),
            ("— ... ***", []),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(worker.tokens(text), expected)

    def test_keys_compare_the_first_five_characters(self):
        self.assertEqual(worker.key("розпізнавання"), worker.key("розпізнаванню"))
        self.assertEqual(worker.key("розпі"), "розпі")


def words_at(*items):
    return [{"word": w, "start": s, "end": e} for w, s, e in items]


class AlignTest(unittest.TestCase):
    def test_unit_start_steps_back_over_unmatched_leading_tokens(self):
        units = [(0, ["one", "two", "three"])]
        # Two audio words spanning 0.8 s make the average 0.4 s.
        words = words_at(("three", 10.0, 10.3), ("zzzzzz", 10.4, 10.8))
        starts, matched, total = worker.align(units, words)
        self.assertAlmostEqual(starts[0], 9.2)
        self.assertEqual((matched, total), (1, 3))

    def test_unmatched_unit_between_two_matched_ones(self):
        units = [(0, ["aaaaa", "bbbbb"]), (10, ["ccccc", "ddddd", "eeeee"]), (20, ["fffff"])]
        words = words_at(("aaaaa", 1.0, 1.2), ("bbbbb", 1.3, 1.5), ("fffff", 5.0, 5.4))
        starts, _, _ = worker.align(units, words)
        self.assertAlmostEqual(starts[1], 2.6)

    def test_unmatched_units_at_the_end(self):
        units = [(0, ["aaaaa", "bbbbb"]), (10, ["c1", "c2", "c3", "c4"]), (20, [])]
        # Four audio tokens over 1.6 s: average 0.4 s.
        words = words_at(("aaaaa", 1.0, 1.2), ("bbbbb", 1.4, 1.6), ("xxxxx", 1.8, 2.0), ("yyyyy", 2.2, 2.6))
        starts, _, _ = worker.align(units, words)
        self.assertAlmostEqual(starts[1], 1.8)
        self.assertAlmostEqual(starts[2], 3.4)

    def test_unmatched_units_at_the_start_begin_at_the_first_word(self):
        units = [(0, ["xx"]), (5, ["bbbbb"])]
        words = words_at(("aaaaa", 2.0, 2.5), ("bbbbb", 4.0, 4.5))
        starts, _, _ = worker.align(units, words)
        self.assertAlmostEqual(starts[0], 2.0)
        self.assertAlmostEqual(starts[1], 4.0)

    def test_starts_never_go_back(self):
        units = [(0, ["aaaaa"]), (5, ["bbbbb"])]
        words = words_at(("bbbbb", 1.0, 1.5), ("aaaaa", 3.0, 3.5))
        starts, _, _ = worker.align(units, words)
        self.assertGreaterEqual(starts[1], starts[0])

    def test_average_is_clamped(self):
        units = [(0, ["x1", "x2", "ccccc"])]
        spread = words_at(("ccccc", 10.0, 10.1), ("zzzzz", 100.0, 110.0))
        self.assertAlmostEqual(worker.align(units, spread)[0][0], 10.0 - 2 * 0.8)
        single = words_at(("ccccc", 10.0, 10.1))
        self.assertAlmostEqual(worker.align(units, single)[0][0], 10.0 - 2 * 0.35)


class StampTest(unittest.TestCase):
    def test_stamps(self):
        cases = [
            (0, "[00:00.0]"),
            (0.25, "[00:00.2]"),
            (0.75, "[00:00.8]"),
            (65.25, "[01:05.2]"),
            (3599.96, "[1:00:00.0]"),
            (3723.46, "[1:02:03.5]"),
            (36000, "[10:00:00.0]"),
            (-3, "[00:00.0]"),
        ]
        for seconds, expected in cases:
            with self.subTest(seconds=seconds):
                self.assertEqual(worker.stamp(seconds), expected)

    def test_stamped_script_keeps_the_text(self):
        script = "Heading\nOne here. Two here.\n\n  Three."
        units = worker.units_of(script)
        out = worker.stamped_script(script, units, [0, 1.0, 2.0, 3.0])
        self.assertEqual(out, "[00:00.0] Heading\n[00:01.0] One here. [00:02.0] Two here.\n\n  [00:03.0] Three.")


def write_wav(path, samples, rate, channels=1, width=2):
    with wave.open(path, "wb") as writer:
        writer.setnchannels(channels)
        writer.setsampwidth(width)
        writer.setframerate(rate)
        if width == 2:
            writer.writeframes(np.asarray(samples, dtype="<i2").tobytes())
        else:
            writer.writeframes(bytes(samples))


class LoadWavTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "a.wav")

    def tearDown(self):
        self.dir.cleanup()

    def test_16k_mono_is_only_converted(self):
        write_wav(self.path, [0, 16384, -32768, 32767], 16000)
        out = worker.load_wav(self.path)
        self.assertEqual(out.dtype, np.float32)
        np.testing.assert_array_equal(out, np.array([0, 0.5, -1, 32767 / 32768], dtype=np.float32))

    def test_48k_stereo_is_mixed_smoothed_and_resampled(self):
        left = np.arange(0, 4800, dtype=np.int64) % 1000
        right = 1000 - left
        frames = np.stack([left, right], axis=1).reshape(-1)
        write_wav(self.path, frames, 48000, channels=2)
        out = worker.load_wav(self.path)
        mono = ((left + right) / 2 / 32768.0).astype(np.float32)
        smooth = np.convolve(mono, np.ones(3) / 3, mode="same")
        expected = np.interp(np.linspace(0, 4799, 1600), np.arange(4800), smooth).astype(np.float32)
        self.assertEqual(len(out), 1600)
        np.testing.assert_allclose(out, expected, rtol=1e-6)

    def test_rate_factors(self):
        for rate, length in [(8000, 200), (22050, 1000), (44100, 1000)]:
            with self.subTest(rate=rate):
                write_wav(self.path, [1000] * length, rate)
                self.assertEqual(len(worker.load_wav(self.path)), length * 16000 // rate)

    def test_8_bit_is_refused(self):
        write_wav(self.path, [128] * 10, 16000, width=1)
        with self.assertRaises(worker.WorkerError) as caught:
            worker.load_wav(self.path)
        self.assertEqual(str(caught.exception), "wav_not_16bit")


class RunTest(unittest.TestCase):
    """The whole script as the program runs it, with the stub recogniser on its path."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.audio = os.path.join(self.dir.name, "a.wav")
        write_wav(self.audio, [0] * 1600, 16000)
        self.record = os.path.join(self.dir.name, "record.jsonl")

    def tearDown(self):
        self.dir.cleanup()

    def run_worker(self, params, plan, cuda_devices="0"):
        plan_path = os.path.join(self.dir.name, "plan.json")
        with open(plan_path, "w", encoding="utf-8") as handle:
            json.dump(dict(plan, record=self.record), handle)
        env = dict(os.environ, PYTHONPATH=STUB_SITE, FAKE_WHISPER_PLAN=plan_path, FAKE_CUDA_DEVICES=cuda_devices)
        text = params if isinstance(params, str) else json.dumps(params, ensure_ascii=False)
        done = subprocess.run([sys.executable, "-u", WORKER], input=text.encode("utf-8"), capture_output=True, env=env)
        lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        return done.returncode, lines

    def params(self, **changes):
        base = {"audio": self.audio, "script": "Hello world.\r\nSecond line here.", "model": "small",
                "language": "", "modelsDir": self.dir.name, "device": "auto"}
        base.update(changes)
        return base

    def calls(self):
        with open(self.record, encoding="utf-8") as handle:
            return [json.loads(line) for line in handle]

    def test_successful_run(self):
        plan = {"duration": 4.0, "segments": [[["Hello", 0.5, 0.9], ["world", 1.0, 1.4]],
                                              [["second", 2.0, 2.3], ["line", 2.4, 2.6], ["here", 2.7, 3.0]]]}
        code, lines = self.run_worker(self.params(), plan)
        self.assertEqual(code, 0)
        self.assertEqual(lines[0], {"stage": "model", "model": "small", "device": "cpu"})
        self.assertEqual(lines[1], {"stage": "transcribe", "device": "cpu"})
        self.assertEqual(lines[2:4], [{"progress": 0.35}, {"progress": 0.75}])
        self.assertEqual(lines[4], {"stage": "align"})
        self.assertEqual(lines[5], {"result": "[00:00.5] Hello world.\n[00:02.0] Second line here.", "device": "cpu",
                                    "matched": 5, "total": 5, "sentences": 2})
        model, recognition = self.calls()
        self.assertEqual(model["compute_type"], "int8")
        self.assertEqual(model["download_root"], self.dir.name)
        self.assertEqual(recognition["dtype"], "float32")
        self.assertEqual(recognition["options"], {"language": None, "word_timestamps": True, "vad_filter": True,
                                                  "beam_size": 5, "condition_on_previous_text": False,
                                                  "initial_prompt": None})

    def test_device_choice(self):
        plan = {"segments": [[["Hello", 0.5, 0.9]]]}
        _, lines = self.run_worker(self.params(), plan, cuda_devices="1")
        self.assertEqual(lines[0]["device"], "cuda")
        self.assertEqual(self.calls()[0]["compute_type"], "float16")
        os.remove(self.record)
        _, lines = self.run_worker(self.params(device="cpu", language="uk"), plan, cuda_devices="1")
        self.assertEqual(lines[0]["device"], "cpu")
        self.assertEqual(self.calls()[1]["options"]["language"], "uk")

    def test_known_failures(self):
        cases = [
            (self.params(script=" \r\n  "), {"segments": []}, "empty_script"),
            (self.params(), {"segments": [[]]}, "no_words"),
        ]
        for params, plan, code_text in cases:
            with self.subTest(code=code_text):
                code, lines = self.run_worker(params, plan)
                self.assertEqual(code, 1)
                self.assertEqual(lines[-1], {"error_code": code_text})

    def test_other_failures_name_the_exception(self):
        code, lines = self.run_worker("not json", {})
        self.assertEqual(code, 1)
        self.assertTrue(lines[-1]["error"].startswith("JSONDecodeError: "))
        params = self.params()
        del params["modelsDir"]
        _, lines = self.run_worker(params, {})
        self.assertEqual(lines, [{"error": "KeyError: 'modelsDir'"}])
        _, lines = self.run_worker(self.params(device="cuda"), {"fail_devices": ["cuda"]})
        self.assertEqual(lines[-1], {"error": "RuntimeError: CUDA failed on cuda"})
        self.assertEqual(lines[0]["device"], "cuda")


if __name__ == "__main__":
    unittest.main()
