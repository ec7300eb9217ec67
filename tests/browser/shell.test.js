#!/usr/bin/env node
'use strict';
// The browser shell end to end in headless Chromium with its fake camera: the camera
// "films" a .y4m video made here from a qrencode picture. The shell opens on the camera,
// reads the code, shows its result page in the frame with its title; the page's copy
// button shows its dialog and the answer closes it; the history lists the scan; a make
// form gives a code that zbarimg reads back; requests without the token get 403.
// Screenshots at 375×667 and 1280×800 go to the output folder.
//
// Usage: shell.test.js --cli BUILD/morvaneqr --out DIR
// Exit 77 (skipped) when playwright-core or Chromium is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const assert = require('assert');
const { execFileSync } = require('child_process');
const { arg, loadChromium, writeY4m, startShell, launchFilming, report, stopAndRemove } = require('./harness');

const cli = path.resolve(arg('--cli', path.join(__dirname, '../../build/morvaneqr')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-shell')));
const { chromium, chromiumPath } = loadChromium();

const CODE_TEXT = 'MorvaneQR shell test 扫一扫';

function request(url, headers, method) {
    return new Promise((resolve, reject) => {
        const req = http.request(url, { method: method || 'GET', headers: headers || {} }, (res) => {
            res.resume();
            resolve(res.statusCode);
        });
        req.on('error', reject);
        req.end(method === 'POST' ? '{}' : undefined);
    });
}

async function main() {
    fs.mkdirSync(outDir, { recursive: true });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-shell-'));
    const home = path.join(work, 'home');
    const video = path.join(work, 'code.y4m');
    writeY4m(video, CODE_TEXT);
    const shell = await startShell(cli, home);
    const address = shell.address;
    const origin = new URL(address).origin;
    const browser = await launchFilming(chromium, chromiumPath, video);
    const problems = [];
    const shot = (page, name) => page.screenshot({ path: path.join(outDir, 'shell-' + name + '.png') });
    const screenIs = (page, name) => page.waitForSelector('body[data-screen="' + name + '"]', { timeout: 30000 });
    try {
        // Without the token, or from another site: refused.
        assert.strictEqual(await request(origin + '/'), 403, 'page without token');
        assert.strictEqual(await request(origin + '/events'), 403, 'live channel without token');
        assert.strictEqual(await request(address.replace('/?', '/api/input?'), { Origin: 'http://evil.example' }, 'POST'), 403,
            'input from another origin');

        const context = await browser.newContext({ viewport: { width: 375, height: 667 }, locale: 'zh-CN' });
        await context.grantPermissions(['camera'], { origin });
        // Every screen the shell shows, in order (a code can be read before a poll sees the camera).
        await context.addInitScript(() => {
            window.__screens = [];
            new MutationObserver(() => {
                const s = document.body && document.body.dataset.screen;
                if (s && window.__screens[window.__screens.length - 1] !== s) window.__screens.push(s);
            }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-screen'] });
        });
        const page = await context.newPage();
        page.on('response', (r) => r.status() >= 400 && problems.push('HTTP ' + r.status() + ': ' + r.url()));
        page.on('pageerror', (e) => problems.push('script error: ' + e.message));
        // (Frames the test holds back fail as requests; nothing else may.)
        page.on('console', (m) => m.type() === 'error' && !m.text().includes('net::ERR_FAILED') &&
            problems.push('console error: ' + m.text()));
        await page.goto(address);

        // The camera is home, and it reads the code of the video.
        await screenIs(page, 'ScanResultViewController');
        const seen = await page.evaluate(() => window.__screens.filter((s) => s !== 'none'));
        assert.strictEqual(seen[0], 'AVCamViewController', 'the shell opens on the camera: ' + seen.join(' '));
        assert.ok(await page.evaluate(() => window.morvaneShell.framesSent() > 0), 'frames went to the client');
        assert.strictEqual(await page.textContent('header h1'), '文本', 'the result page title');
        const frame = await (await page.waitForSelector('iframe.page')).contentFrame();
        await frame.waitForLoadState('load');
        await frame.waitForFunction((t) => !!document.body && document.body.innerText.includes(t), CODE_TEXT, { timeout: 10000 });
        assert.ok((await frame.title()).startsWith('文本'), 'the page in the frame');
        await shot(page, 'result-375');

        // A command button of the page: its dialog, then the answer runs the command.
        await frame.click('[data-action="copy"]');
        const ask = await page.waitForSelector('#dialogs .dialog', { timeout: 10000 });
        const said = await ask.textContent();
        assert.ok(said.includes('复制'), 'the copy dialog: ' + said);
        await shot(page, 'dialog-375');
        await page.click('#dialogs .dialog button:text-is("确定")');
        // The copy reports itself in a dialog of its own.
        const done = await page.waitForSelector('#dialogs .dialog:has-text("复制成功")', { timeout: 10000 });
        await done.$('button').then((b) => b.click());
        await page.waitForSelector('#dialogs .dialog', { state: 'detached' });
        assert.strictEqual(fs.readFileSync(path.join(home, 'pasteboard.txt'), 'utf8'), CODE_TEXT, 'the command copied');

        // Back to the camera, its frames held back now (it would read the same code again at
        // once), then to "My" and the history.
        await context.route('**/api/frame*', (route) => route.abort());
        await page.click('header button[data-action="back"]');
        await screenIs(page, 'AVCamViewController');
        await shot(page, 'camera-375');
        await page.click('button[data-tag="1001"]');
        await screenIs(page, 'MyViewController');
        await page.click('button[data-entry="history"]');
        await screenIs(page, 'MyHistoryViewController');
        await page.waitForSelector('.record .summary');
        assert.ok((await page.textContent('.records')).includes(CODE_TEXT.slice(0, 10)), 'the scan in the history');
        await shot(page, 'history-375');
        await page.click('header button[data-action="close"]');
        await screenIs(page, 'MyViewController');

        // A make form on "More": the code it gives reads back.
        await page.click('#tabbar button[data-tab="2"]');
        await screenIs(page, 'MoreViewController');
        await shot(page, 'more-375');
        await page.click('button[data-make="text"]');
        await page.fill('textarea[name="text"]', '浏览器里生成 made in the shell');
        await page.click('button[data-action="make"]');
        await screenIs(page, 'QRViewController');
        const src = await page.getAttribute('img.code', 'src');
        const png = path.join(work, 'made.png');
        fs.writeFileSync(png, Buffer.from(src.replace(/^data:image\/png;base64,/, ''), 'base64'));
        const read = execFileSync('zbarimg', ['-q', '--raw', png], { encoding: 'utf8' }).trim();
        assert.strictEqual(read, '浏览器里生成 made in the shell', 'the made code');
        await shot(page, 'made-375');

        // The desktop size: the same client in a wide window.
        const wide = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'zh-CN' });
        await wide.grantPermissions(['camera'], { origin });
        const desk = await wide.newPage();
        await desk.goto(address);
        await screenIs(desk, 'QRViewController');
        await shot(desk, 'made-1280');
        await desk.click('header button[data-action="close"]');
        await screenIs(desk, 'MoreViewController');
        await shot(desk, 'more-1280');
        await desk.click('#tabbar button[data-tab="1"]');
        await screenIs(desk, 'AVCamViewController');
        await screenIs(desk, 'ScanResultViewController');
        const wideFrame = await (await desk.waitForSelector('iframe.page')).contentFrame();
        await wideFrame.waitForFunction((t) => !!document.body && document.body.innerText.includes(t), CODE_TEXT, { timeout: 10000 });
        await shot(desk, 'result-1280');
        await wide.close();
        await context.close();
    } catch (e) {
        problems.push(e.stack || e.message);
    } finally {
        await browser.close();
        await stopAndRemove([shell.child], work);
    }
    report(problems);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
