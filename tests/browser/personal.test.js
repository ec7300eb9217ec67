#!/usr/bin/env node
'use strict';
// The shell's personal screens end to end in headless Chromium, against the reference
// service on loopback: "My" → the card (no card yet, so the editor opens), the card made
// and its code read back with zbarimg, then edited; a text pushed by the service's
// operator raises the new-message alert, "My" marks the message unread, and its page
// shows the pushed markup as text; after reading, the mark is gone. The feedback list on
// "More" shows what was sent.
//
// Usage: personal.test.js --cli BUILD/morvaneqr --service BUILD/morvaneqr-service --out DIR
// Exit 77 (skipped) when playwright-core or Chromium is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const { arg, loadChromium, BROWSER_ARGS, stopAndRemove } = require('./harness');

const cli = path.resolve(arg('--cli', path.join(__dirname, '../../build/morvaneqr')));
const serviceBin = path.resolve(arg('--service', path.join(__dirname, '../../build/morvaneqr-service')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-personal')));
const { chromium, chromiumPath } = loadChromium();

const TOKEN = 'ab'.repeat(32);
const PUSHED = '<b>粗体</b><script>document.title="ran"</script> & more';

// Starts `program` and resolves with the child and the first line it printed.
function start(program, args, env) {
    return new Promise((resolve, reject) => {
        const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'inherit'], env: Object.assign({}, process.env, env || {}) });
        let out = '';
        child.stdout.on('data', (d) => {
            out += d;
            if (out.includes('\n')) resolve({ child, line: out.split('\n')[0] });
        });
        child.on('exit', (code) => reject(new Error(program + ' ended with ' + code + ': ' + out)));
    });
}

function post(url, form) {
    return new Promise((resolve, reject) => {
        const body = new URLSearchParams(form).toString();
        const req = http.request(url, { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }, (res) => {
            res.resume();
            resolve(res.statusCode);
        });
        req.on('error', reject);
        req.end(body);
    });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Reads the code of a data: PNG with zbarimg.
function decode(work, src, name) {
    const png = path.join(work, name + '.png');
    fs.writeFileSync(png, Buffer.from(src.replace(/^data:image\/png;base64,/, ''), 'base64'));
    return execFileSync('zbarimg', ['-q', '--raw', png], { encoding: 'utf8' }).trim();
}

async function main() {
    fs.mkdirSync(outDir, { recursive: true });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-personal-'));
    fs.writeFileSync(path.join(work, 'ruleset.json'), '{"version":1,"regularContentList":[],"insteadRegularList":[],"baseResList":[]}');
    const service = await start(serviceBin, ['--port', '0', '--ruleset', work, '--db', path.join(work, 'service.sqlite')]);
    const base = service.line.match(/http:\/\/[^\s]+/)[0];
    // The installation's push token, known to the test so that the operator can push to it.
    const home = path.join(work, 'home');
    fs.mkdirSync(home);
    fs.writeFileSync(path.join(home, 'Preferences.plist'), '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n' +
        '<plist version="1.0"><dict><key>pushToken</key><string>' + TOKEN + '</string></dict></plist>\n', { mode: 0o600 });
    const shell = await start(cli, ['--home', home, '--json', 'shell', '--no-browser'], { MORVANEQR_SERVICE: base });
    const address = JSON.parse(shell.line).address;
    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: BROWSER_ARGS });
    const problems = [];
    const shot = (page, name) => page.screenshot({ path: path.join(outDir, 'personal-' + name + '.png') });
    const screenIs = (page, name) => page.waitForSelector('body[data-screen="' + name + '"]', { timeout: 30000 });
    try {
        const context = await browser.newContext({ viewport: { width: 375, height: 667 }, locale: 'zh-CN' });
        const page = await context.newPage();
        page.on('pageerror', (e) => problems.push('script error: ' + e.message));
        page.on('console', (m) => m.type() === 'error' && !m.text().includes('net::ERR_FAILED') &&
            problems.push('console error: ' + m.text()));
        await page.goto(address);
        // The shell opens on the camera; its "我的" leads to "My".
        await screenIs(page, 'AVCamViewController');
        await page.click('button[data-tag="1001"]');
        await screenIs(page, 'MyViewController');

        // No card yet: the card screen goes straight to the editor.
        await page.click('button[data-entry="card"]');
        await screenIs(page, 'MakeCardViewController');
        await page.fill('input[name="name"]', '李明');
        await page.fill('input[name="job"]', '经理');
        await page.fill('input[name="phone"]', '13800000000');
        // The company kind comes from its menu.
        await page.click('button[data-kind="identity"]');
        await page.click('#dialogs .dialog button:text-is("学校")');
        await page.waitForSelector('button[data-kind="identity"]:text-is("学校")');
        await page.fill('input[name="company"]', '墨万大学');
        await page.fill('input[name="email"]', 'li@x.cn');
        await shot(page, 'editor-375');
        await page.click('button[data-action="save"]');
        await screenIs(page, 'MyCardViewController');
        await page.waitForSelector('img.code');
        assert.strictEqual(await page.textContent('.card-first'), '李明   经理');
        assert.strictEqual(await page.textContent('.card-second'), '墨万大学');
        assert.strictEqual(decode(work, await page.getAttribute('img.code', 'src'), 'card'),
            'MECARD:N:李明;ORG:学校:墨万大学;TIL:经理;TEL:13800000000;EMAIL:li@x.cn;;');
        await shot(page, 'card-375');

        // Edit: the editor opens with the card; a refused check shows its notice.
        await page.click('button[data-action="edit"]');
        await screenIs(page, 'MakeCardViewController');
        assert.strictEqual(await page.inputValue('input[name="company"]'), '墨万大学');
        await page.fill('input[name="phone"]', '');
        await page.click('button[data-action="save"]');
        const notice = await page.waitForSelector('#dialogs .dialog');
        assert.ok((await notice.textContent()).includes('电话号码不能为空'), 'the empty telephone is refused');
        await page.click('#dialogs .dialog button');
        await page.fill('input[name="phone"]', '13900000000');
        await page.fill('input[name="job"]', '总监');
        await page.click('button[data-action="save"]');
        await screenIs(page, 'MyCardViewController');
        await page.waitForSelector('.card-first:text-is("李明   总监")');
        assert.strictEqual(decode(work, await page.getAttribute('img.code', 'src'), 'edited'),
            'MECARD:N:李明;ORG:学校:墨万大学;TIL:总监;TEL:13900000000;EMAIL:li@x.cn;;');
        await page.click('header button[data-action="close"]');
        await screenIs(page, 'MyViewController');
        // The installed store may hold unread messages of its own.
        const unread = async () => {
            const badge = await page.$('button[data-entry="messages"] .badge');
            return badge ? Number(await badge.textContent()) : 0;
        };
        const before = await unread();

        // The operator's push: once the shell's token is registered the service takes it.
        let pushed = 0;
        for (let i = 0; i < 100 && pushed !== 200; i++) {
            pushed = await post(base + '/admin/push', { token: TOKEN, text: PUSHED });
            if (pushed !== 200) await sleep(100);
        }
        assert.strictEqual(pushed, 200, 'the service took the push');
        const alert = await page.waitForSelector('#dialogs .dialog:has-text("您有新信息!")', { timeout: 10000 });
        assert.ok((await alert.textContent()).includes(PUSHED), 'the alert shows the text as text');
        await shot(page, 'push-375');
        await page.click('#dialogs .dialog button:text-is("显示")');
        await page.waitForSelector('button[data-entry="messages"].new .badge:text-is("' + (before + 1) + '")');

        await page.click('button[data-entry="messages"]');
        await screenIs(page, 'MyMessageViewController');
        const mine = '.records .open:has-text("粗体")';
        await page.waitForSelector(mine + '.unread');
        await shot(page, 'messages-375');
        await page.click(mine);
        await screenIs(page, 'CommonWebViewController');
        const frame = await (await page.waitForSelector('iframe.page')).contentFrame();
        await frame.waitForFunction(() => !!document.body && document.body.textContent.length > 0, null, { timeout: 10000 });
        assert.strictEqual(await frame.evaluate(() => document.body.textContent), PUSHED, 'the page shows the text itself');
        assert.strictEqual(await frame.evaluate(() => document.body.querySelectorAll('b, script').length), 0, 'no markup of the text');
        assert.notStrictEqual(await frame.title(), 'ran', 'no script of the text ran');
        await shot(page, 'message-375');
        await page.click('header button[data-action="close"]');
        await screenIs(page, 'MyMessageViewController');
        await page.waitForSelector(mine + ':not(.unread)');
        await page.click('header button[data-action="close"]');
        await screenIs(page, 'MyViewController');
        assert.strictEqual(await unread(), before, 'the indicator counts the message no more');

        // Feedback on "More": none yet, so the form opens; what was sent is listed.
        await page.click('#tabbar button[data-tab="2"]');
        await screenIs(page, 'MoreViewController');
        await page.click('button[data-entry="feedback"]');
        await screenIs(page, 'FeedbackEditViewController');
        await page.check('input[name="category"][value="2"]');
        await page.fill('textarea[name="text"]', '扫码后的页面很好用');
        await page.fill('input[name="contact"]', 'li@x.cn');
        await page.click('button[data-action="send"]');
        const thanks = await page.waitForSelector('#dialogs .dialog:has-text("提交成功")', { timeout: 10000 });
        await (await thanks.$('button')).click();
        await screenIs(page, 'FeedbackViewController');
        await page.waitForSelector('.feedback-entry:has-text("扫码后的页面很好用")', { timeout: 10000 });
        assert.ok((await page.textContent('.feedback-entry .kind')).includes('2.扫码后的页面'));
        await shot(page, 'feedback-375');
        await context.close();
    } catch (e) {
        problems.push(e.stack || e.message);
    } finally {
        await browser.close();
        await stopAndRemove([shell.child, service.child], work);
    }
    if (problems.length) {
        console.error(problems.join('\n'));
        console.log('0 passed, 1 failed');
        process.exit(1);
    }
    console.log('1 passed, 0 failed');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
