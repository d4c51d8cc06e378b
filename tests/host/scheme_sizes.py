"""The api scheme of the real window host with the probe's echo backend (scheme_probe.cpp): large
bodies and answers cross it intact, files stream, and a file that shrinks fails its load. Run by
the window flows' runner with `--program morvane-host-probe`."""

MIB = 1024 * 1024

SIZES_SCRIPT = """return (async () => {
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
    out.shrunk = await fetch('api://localhost/shrunk?n=' + 4 * 1024 * 1024).then((answer) => answer.arrayBuffer())
        .then((bytes) => 'read ' + bytes.byteLength, () => 'failed');
    const put = await fetch('api://localhost/echo?x=1', { method: 'PUT', headers: { 'X-Probe': 'yes' }, body: 'text' });
    out.put = { status: put.status, method: put.headers.get('x-method'), target: put.headers.get('x-target'), body: await put.text() };
    return out;
})()"""


def flow_large_bodies_and_answers(app):
    """16 and 32 MiB bodies, a 16 MiB answer and a 24 MiB streamed file pass intact; a file that
    shrank after it was opened fails the load; method, target, status and body cross the scheme"""
    result = app.run(SIZES_SCRIPT)
    for mib in (16, 32):
        entry = result[f"body{mib}"]
        assert entry["status"] == 200 and entry["seen"] == str(mib * MIB) and entry["intact"], (mib, entry)
    assert result["answer16"] == {"status": 200, "intact": True}, result["answer16"]
    assert result["file24"] == {"status": 200, "length": str(24 * MIB), "intact": True}, result["file24"]
    assert result["shrunk"] == "failed", result["shrunk"]
    assert result["put"] == {"status": 404, "method": "PUT", "target": "/echo?x=1", "body": "text"}, result["put"]
