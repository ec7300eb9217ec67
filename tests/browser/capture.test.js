#!/usr/bin/env node
'use strict';
// A page's capture commands in the browser shell, in headless Chromium with its fake
// camera filming a code. The camera reads the code and its result page opens; the page
// sends "scan" with a callback: the reduced camera opens (its bar has "取消"), reads the
// code again and the page's callback receives the text. Then "photo": "拍照" opens the
// file input, the chosen picture goes to the client, which uploads it to a stand-in
// upload server here, and the page's callback receives the server's answer. Last
// "audio": the recording panel opens, holding its button records the fake microphone
// (a 440 Hz tone) with the level moving and the time counting down, letting go offers
// 播放/重录/使用; the file the client wrote is a WAV of that tone at the rate and length
// asked for; it plays in the page; 使用 uploads it and the callback gets the answer.
// Between them "sound" plays the shell's tone and vibrates.
//
// Usage: capture.test.js --cli BUILD/morvaneqr --out DIR
// Exit 77 (skipped) when playwright-core or Chromium is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const assert = require('assert');
const { execFileSync } = require('child_process');
const { arg, loadChromium, writeY4m, startShell, launchFilming, report, stopAndRemove } = require('./harness');

const cli = path.resolve(arg('--cli', path.join(__dirname, '../../build/morvaneqr')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-capture')));
const { chromium, chromiumPath } = loadChromium();

const CODE_TEXT = 'MorvaneQR capture 扫码回传 it\'s';
const TONE_HZ = 440;

// A mono 16-bit WAV of a steady tone, for the fake microphone to loop.
function writeTone(file, seconds) {
    const rate = 48000, frames = rate * seconds;
    const wav = Buffer.alloc(44 + frames * 2);
    wav.write('RIFF', 0); wav.writeUInt32LE(36 + frames * 2, 4); wav.write('WAVEfmt ', 8);
    wav.writeUInt32LE(16, 16); wav.writeUInt16LE(1, 20); wav.writeUInt16LE(1, 22);
    wav.writeUInt32LE(rate, 24); wav.writeUInt32LE(rate * 2, 28); wav.writeUInt16LE(2, 32); wav.writeUInt16LE(16, 34);
    wav.write('data', 36); wav.writeUInt32LE(frames * 2, 40);
    for (let i = 0; i < frames; i++) wav.writeInt16LE(Math.round(12000 * Math.sin(2 * Math.PI * TONE_HZ * i / rate)), 44 + 2 * i);
    fs.writeFileSync(file, wav);
}

// The format, length, level and pitch of a 16-bit PCM WAV (its first channel). The pitch
// is the rate over the median period between rising zero crossings, so a moment of
// silence as the microphone starts does not count.
function readWave(file) {
    const b = fs.readFileSync(file);
    assert.strictEqual(b.toString('latin1', 0, 4) + b.toString('latin1', 8, 16), 'RIFFWAVEfmt ', 'a WAV file');
    const channels = b.readUInt16LE(22), rate = b.readUInt32LE(24), bits = b.readUInt16LE(34);
    assert.strictEqual(b.toString('latin1', 36, 40), 'data', 'the data follow the format');
    const frames = b.readUInt32LE(40) / (channels * 2);
    const sample = (i) => b.readInt16LE(44 + i * channels * 2) / 32768;
    let squares = 0;
    const rises = [];
    for (let i = 0; i < frames; i++) {
        const v = sample(i);
        squares += v * v;
        const before = i > 0 ? sample(i - 1) : 0;
        if (before < 0 && v >= 0) rises.push(i - 1 + -before / (v - before));
    }
    const periods = rises.slice(1).map((at, k) => at - rises[k]).sort((x, y) => x - y);
    return { channels, rate, bits, seconds: frames / rate, rms: Math.sqrt(squares / Math.max(frames, 1)),
        hz: periods.length ? rate / periods[periods.length >> 1] : 0 };
}

// An upload server that takes one multipart form holding a PNG and answers JSON.
function startUploadServer(seen) {
    return new Promise((resolve) => {
        const server = http.createServer((req, res) => {
            const parts = [];
            req.on('data', (d) => parts.push(d));
            req.on('end', () => {
                const body = Buffer.concat(parts);
                seen.push({ url: req.url, png: body.includes(Buffer.from('\x89PNG', 'latin1')),
                    wav: body.includes('WAVEfmt '),
                    form: body.includes('name="uploadfile"') && body.includes('name="tId"') });
                res.setHeader('Content-Type', 'application/json');
                res.end(JSON.stringify({ result: true, id: 7 }));
            });
        });
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

async function main() {
    fs.mkdirSync(outDir, { recursive: true });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-capture-'));
    const home = path.join(work, 'home');
    const video = path.join(work, 'code.y4m');
    writeY4m(video, CODE_TEXT);
    const picture = path.join(work, 'photo.png');
    execFileSync('qrencode', ['-o', picture, 'photo']);
    const tone = path.join(work, 'tone.wav');
    writeTone(tone, 5);
    const uploads = [];
    const uploadServer = await startUploadServer(uploads);
    const shell = await startShell(cli, home,
        { MORVANEQR_UPLOAD_SERVER: 'http://127.0.0.1:' + uploadServer.address().port + '/upload' });
    const origin = new URL(shell.address).origin;
    const browser = await launchFilming(chromium, chromiumPath, video, tone);
    const problems = [];
    const screenIs = (page, name) => page.waitForSelector('body[data-screen="' + name + '"]', { timeout: 30000 });
    try {
        const context = await browser.newContext({ viewport: { width: 375, height: 667 }, locale: 'zh-CN' });
        await context.grantPermissions(['camera', 'microphone'], { origin });
        const page = await context.newPage();
        page.on('pageerror', (e) => problems.push('script error: ' + e.message));
        await page.goto(shell.address);

        // The home camera reads the code; its result page is the page that scans.
        await screenIs(page, 'ScanResultViewController');
        const frame = await (await page.waitForSelector('iframe.page')).contentFrame();
        await frame.waitForLoadState('load');
        await frame.evaluate(() => {
            window.__got = [];
            window.got = function (text) { window.__got.push(text); };
        });

        // Frames held back while the reduced camera is looked at.
        await context.route('**/api/frame*', (route) => route.abort());
        await frame.evaluate(() => window.morvaneClient('http://client[scan]jscallback[got]'));
        await screenIs(page, 'AVCamViewController');
        await page.waitForSelector('section.camera .tools button:text-is("取消")', { timeout: 10000 });
        assert.strictEqual(await page.$('button[data-tag="1001"]'), null, 'no "my" button on the reduced camera');
        await page.screenshot({ path: path.join(outDir, 'capture-scan-375.png') });
        await context.unroute('**/api/frame*');

        // The code read comes back to the page's callback, the camera closed.
        await screenIs(page, 'ScanResultViewController');
        const again = await (await page.waitForSelector('iframe.page')).contentFrame();
        await again.waitForFunction(() => window.__got && window.__got.length > 0, null, { timeout: 30000 });
        assert.deepStrictEqual(await again.evaluate(() => window.__got), [CODE_TEXT], 'the callback got the text');

        // "photo": the menu, the file input with the camera as capture source, the upload.
        await again.evaluate(() => {
            window.__uploaded = [];
            window.uploaded = function (answer) { window.__uploaded.push(answer); };
        });
        await again.evaluate(() => window.morvaneClient('http://client[photo]jscallback[uploaded]'));
        await page.waitForSelector('#dialogs .dialog button:text-is("拍照")', { timeout: 10000 });
        const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
            page.click('#dialogs .dialog button:text-is("拍照")')]);
        await chooser.setFiles(picture);
        await again.waitForFunction(() => window.__uploaded.length > 0, null, { timeout: 30000 });
        assert.deepStrictEqual(await again.evaluate(() => window.__uploaded), ['{"result":true,"id":7}'], 'the answer');
        assert.deepStrictEqual(uploads, [{ url: '/upload/res/uploadApi.action', png: true, wav: false, form: true }],
            'the upload');

        // "sound": the shell's tone through Web Audio and a vibration.
        await page.evaluate(() => {
            window.__vibrated = [];
            navigator.vibrate = function (ms) { window.__vibrated.push(ms); return true; };
        });
        const beeps = await page.evaluate(() => window.morvaneShell.beeps());
        await again.evaluate(() => window.morvaneClient('http://client[sound:?shake=1&soundID=1007]'));
        await page.waitForFunction((before) => window.morvaneShell.beeps() > before && window.__vibrated.length > 0,
            beeps, { timeout: 10000 });
        assert.deepStrictEqual(await page.evaluate(() => window.__vibrated), [200], 'one vibration');

        // "audio": hold to record, let go, listen, use.
        await again.evaluate(() => {
            window.__heard = [];
            window.heard = function (answer) { window.__heard.push(answer); };
        });
        await again.evaluate(() => window.morvaneClient('http://client[audio]jscallback[heard]'));
        await screenIs(page, 'AudioView');
        const panel = (sel) => page.locator('section.audio ' + sel);
        assert.strictEqual(await panel('.time').textContent(), "60''", 'a minute to record');
        assert.strictEqual(await panel('.record').textContent(), '按住开始');
        assert.ok(await panel('.use').isHidden() && await panel('.player').isHidden(), 'nothing to use yet');
        const box = await panel('.record').boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.waitForFunction(() => document.querySelector('section.audio .record').textContent === '松手结束');
        const heldFrom = Date.now();
        // The level follows the tone and the time left counts down while the button is held.
        await page.waitForFunction(() => parseFloat(document.querySelector('section.audio .level').style.width) > 5,
            null, { timeout: 10000 });
        await page.waitForFunction(() => document.querySelector('section.audio .time').textContent === "58''",
            null, { timeout: 10000 });
        await page.screenshot({ path: path.join(outDir, 'capture-audio-recording.png') });
        const held = (Date.now() - heldFrom) / 1000;
        await page.mouse.up();
        await panel('.use').waitFor({ state: 'visible', timeout: 10000 });
        assert.ok(await panel('.rerecord').isVisible() && await panel('.player').isVisible(), 'listen and record again');
        assert.ok(await panel('.recorder').isHidden() && await panel('.record').isHidden(), 'the record button gone');
        await page.screenshot({ path: path.join(outDir, 'capture-audio-recorded.png') });

        const wave = readWave(path.join(home, 'tmp', 'recordedFile.wav'));
        assert.deepStrictEqual([wave.channels, wave.rate, wave.bits], [2, 44100, 16], 'stereo 16-bit at 44.1 kHz');
        assert.ok(Math.abs(wave.seconds - held) < 0.4, 'as long as the button was held (' + held + ' s): ' + wave.seconds);
        assert.ok(wave.rms > 0.1, 'the tone was heard: rms ' + wave.rms);
        assert.ok(Math.abs(wave.hz - TONE_HZ) < TONE_HZ * 0.01, 'the tone at its pitch: ' + wave.hz + ' Hz');

        // 播放 plays the client's file in the page; it ends by itself.
        await panel('.play').click();
        await page.waitForFunction(() => {
            const a = document.getElementById('playback');
            return a && !a.paused && a.currentTime > 0.2;
        }, null, { timeout: 10000 });
        assert.ok(Math.abs(await page.evaluate(() => document.getElementById('playback').duration) - wave.seconds) < 0.05,
            'the audio element plays the recording');
        await page.waitForFunction(() => document.querySelector('section.audio .play').dataset.image === 'play',
            null, { timeout: 10000 });

        // 使用 uploads the recording and the page's callback gets the answer.
        await panel('.use').click();
        await screenIs(page, 'ScanResultViewController');
        await again.waitForFunction(() => window.__heard.length > 0, null, { timeout: 30000 });
        assert.deepStrictEqual(await again.evaluate(() => window.__heard), ['{"result":true,"id":7}'], 'the answer');
        assert.deepStrictEqual(uploads.slice(1), [{ url: '/upload/res/uploadApi.action', png: false, wav: true, form: true }],
            'the recording uploaded');
        await context.close();
    } catch (e) {
        problems.push(e.stack || e.message);
    } finally {
        await browser.close();
        uploadServer.close();
        await stopAndRemove([shell.child], work);
    }
    report(problems);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
