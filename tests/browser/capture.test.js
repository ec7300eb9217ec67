#!/usr/bin/env node
'use strict';
// A page's capture commands in the browser shell, in headless Chromium with its fake
// camera filming a code. The camera reads the code and its result page opens; the page
// sends "scan" with a callback: the reduced camera opens (its bar has "取消"), reads the
// code again and the page's callback receives the text. Then "photo": "拍照" opens the
// file input, the chosen picture goes to the client, which uploads it to a stand-in
// upload server here, and the page's callback receives the server's answer.
//
// Usage: capture.test.js --cli BUILD/morvaneqr --out DIR
// Exit 77 (skipped) when playwright-core or Chromium is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const assert = require('assert');
const { execFileSync } = require('child_process');
const { arg, loadChromium, writeY4m, startShell, launchFilming, report } = require('./harness');

const cli = path.resolve(arg('--cli', path.join(__dirname, '../../build/morvaneqr')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-capture')));
const { chromium, chromiumPath } = loadChromium();

const CODE_TEXT = 'MorvaneQR capture 扫码回传 it\'s';

// An upload server that takes one multipart form holding a PNG and answers JSON.
function startUploadServer(seen) {
    return new Promise((resolve) => {
        const server = http.createServer((req, res) => {
            const parts = [];
            req.on('data', (d) => parts.push(d));
            req.on('end', () => {
                const body = Buffer.concat(parts);
                seen.push({ url: req.url, png: body.includes(Buffer.from('\x89PNG', 'latin1')),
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
    const uploads = [];
    const uploadServer = await startUploadServer(uploads);
    const shell = await startShell(cli, home,
        { MORVANEQR_UPLOAD_SERVER: 'http://127.0.0.1:' + uploadServer.address().port + '/upload' });
    const origin = new URL(shell.address).origin;
    const browser = await launchFilming(chromium, chromiumPath, video);
    const problems = [];
    const screenIs = (page, name) => page.waitForSelector('body[data-screen="' + name + '"]', { timeout: 30000 });
    try {
        const context = await browser.newContext({ viewport: { width: 375, height: 667 }, locale: 'zh-CN' });
        await context.grantPermissions(['camera'], { origin });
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
        assert.deepStrictEqual(uploads, [{ url: '/upload/res/uploadApi.action', png: true, form: true }], 'the upload');
        await context.close();
    } catch (e) {
        problems.push(e.stack || e.message);
    } finally {
        await browser.close();
        shell.child.kill('SIGTERM');
        uploadServer.close();
    }
    report(problems);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
