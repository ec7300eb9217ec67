#!/usr/bin/env node
'use strict';
// The share and favourite commands of the browser shell, end to end in headless Chromium,
// with the reference service on loopback (its pages, its Tencent Weibo stand-in). A
// picture decode opens a text code's result page: its "收藏" stores one favourite that
// "我的收藏" lists, and a second press says "不能重复收藏信息". A code of a service page
// opens that page in the shell's frame through the shell's proxy (its links stay in the
// frame); the page menu's "分享" shows the six targets: WeChat says it is not installed,
// and Tencent Weibo opens the send screen, authorises against the stand-in and posts the
// page's picture. Screenshots at 375×667 go to the output folder.
//
// Usage: share.test.js --cli BUILD/morvaneqr --service BUILD/morvaneqr-service --out DIR
// Exit 77 (skipped) when playwright-core or Chromium is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const { arg, loadChromium, report, BROWSER_ARGS, stopAndRemove } = require('./harness');

const cli = path.resolve(arg('--cli', path.join(__dirname, '../../build/morvaneqr')));
const serviceBin = path.resolve(arg('--service', path.join(__dirname, '../../build/morvaneqr-service')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-share')));
const { chromium, chromiumPath } = loadChromium();

const TEXT = 'MorvaneQR 收藏 test';

// Starts `command` and resolves with the child and its first line of output.
function firstLine(command, args, env) {
    return new Promise((resolve, reject) => {
        const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'], env: Object.assign({}, process.env, env || {}) });
        let out = '';
        const onData = (d) => {
            out += d;
            if (out.includes('\n')) {
                child.stdout.off('data', onData);
                child.stdout.resume();
                resolve({ child, line: out.split('\n')[0] });
            }
        };
        child.stdout.on('data', onData);
        child.on('exit', (code) => reject(new Error(command + ' ended with ' + code + ': ' + out)));
    });
}

function qrPng(file, text) {
    execFileSync('qrencode', ['-o', file, '-s', '8', '-m', '4', text]);
    return file;
}

async function main() {
    fs.mkdirSync(outDir, { recursive: true });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-share-'));
    const home = path.join(work, 'home');
    const rules = path.join(work, 'rules');
    fs.mkdirSync(rules);
    fs.writeFileSync(path.join(rules, 'ruleset.json'), JSON.stringify({ version: 1 }));
    qrPng(path.join(rules, 'pic.png'), 'the picture of the service page');

    const service = await firstLine(serviceBin, ['--port', '0', '--ruleset', rules, '--db', path.join(work, 'service.sqlite')]);
    const servicePort = Number(/:(\d+)\s*$/.exec(service.line)[1]);
    const serviceBase = 'http://127.0.0.1:' + servicePort;
    // The service's pages: one hands the share its title, text and picture when it loads,
    // and links to a second one.
    const share = '?act=recv&title=ServicePage&body=SharedFromTheServicePage&images=' + serviceBase + '/loganal/resource/pic.png';
    fs.writeFileSync(path.join(rules, 'page.html'), '<!DOCTYPE html><html><head><meta charset="utf-8"><title>服务页面</title></head>' +
        '<body><h1>服务页面</h1><p><a id="next" href="page2.html">下一页</a></p><script>' +
        'window.morvaneClient("http://client[share:" + encodeURIComponent(' + JSON.stringify(share) + ') + "]");' +
        '</script></body></html>');
    fs.writeFileSync(path.join(rules, 'page2.html'), '<!DOCTYPE html><html><head><meta charset="utf-8"><title>第二页</title></head>' +
        '<body><h1>第二页</h1></body></html>');
    const pageUrl = serviceBase + '/loganal/resource/page.html';

    const shell = await firstLine(cli, ['--home', home, '--json', 'shell', '--no-browser'],
        { MORVANEQR_SERVICE: '127.0.0.1:' + servicePort, MORVANEQR_TENCENT_WEIBO_HOST: serviceBase });
    const address = JSON.parse(shell.line).address;
    const origin = new URL(address).origin;
    const browser = await chromium.launch({
        executablePath: chromiumPath, headless: true,
        args: BROWSER_ARGS.concat(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']),
    });
    const problems = [];
    const shot = (page, name) => page.screenshot({ path: path.join(outDir, 'share-' + name + '.png') });
    const screenIs = (page, name) => page.waitForSelector('body[data-screen="' + name + '"]', { timeout: 30000 });
    // Answers dialogs yes until one holding `text` shows, then presses its `button` (by
    // default "确定"; null: none). The dialogs are drawn afresh on every change, so they
    // are found by selectors, never held.
    async function dialogSaying(page, text, button) {
        for (let i = 0; i < 8; i++) {
            await page.waitForSelector('#dialogs .dialog', { timeout: 15000 });
            const said = await page.textContent('#dialogs .dialog', { timeout: 3000 }).catch(() => '');
            if (said.includes(text)) {
                if (button !== null)
                    await page.click('#dialogs .dialog:has-text("' + text + '") button:text-is("' + (button || '确定') + '")');
                return said;
            }
            await page.click('#dialogs .dialog button:text-is("确定")', { timeout: 3000 }).catch(() => {});
            await page.waitForFunction((t) => { const d = document.querySelector('#dialogs .dialog'); return !d || d.textContent !== t; }, said);
        }
        throw new Error('no dialog saying ' + text);
    }
    // Leaves the screens on top (the result page, a picture decode left under the camera)
    // until `wanted` has been shown for a moment.
    async function settleOn(page, wanted) {
        for (let i = 0; i < 6; i++) {
            const shown = await (await page.waitForFunction(() => {
                const s = document.body.dataset.screen, now = Date.now();
                if (s !== window.__shown) { window.__shown = s; window.__since = now; }
                return now - window.__since > 800 && !document.querySelector('#dialogs .dialog') ? s : false;
            }, null, { polling: 100, timeout: 15000 })).jsonValue();
            if (shown === wanted) return;
            const leave = await page.$('header button[data-action="back"], header button[data-action="close"]');
            if (leave) await leave.click().catch(() => {});
        }
        throw new Error(wanted + ' did not come');
    }
    async function decodePicture(page, file) {
        await page.click('#tabbar button[data-tab="1"]').catch(() => {});
        await screenIs(page, 'AVCamViewController');
        await page.click('button[data-tag="1004"]');
        await screenIs(page, 'DecodeImageViewController');
        await page.setInputFiles('#picker', file);
        await screenIs(page, 'ScanResultViewController');
        const frame = await (await page.waitForSelector('#screens > :not([hidden]) iframe.page')).contentFrame();
        await frame.waitForLoadState('load');
        return frame;
    }
    let page = null;
    try {
        const context = await browser.newContext({ viewport: { width: 375, height: 667 }, locale: 'zh-CN' });
        await context.grantPermissions(['camera'], { origin });
        // The fake camera's pattern is no code: its frames are not needed here.
        await context.route('**/api/frame*', (route) => route.abort());
        page = await context.newPage();
        page.on('pageerror', (e) => problems.push('script error: ' + e.message));
        await page.goto(address);
        await screenIs(page, 'AVCamViewController');

        // "收藏" on a text code's page: stored once, refused the second time.
        let frame = await decodePicture(page, qrPng(path.join(work, 'text.png'), TEXT));
        await frame.waitForSelector('[data-action="favorite"]');
        await frame.click('[data-action="favorite"]');
        await dialogSaying(page, '收藏成功');
        await frame.click('[data-action="favorite"]');
        await dialogSaying(page, '不能重复收藏信息', null);
        await shot(page, 'favourite-twice');
        await page.click('#dialogs .dialog button');
        await settleOn(page, 'AVCamViewController');
        await page.click('button[data-tag="1001"]');
        await settleOn(page, 'MyViewController');
        await page.click('button[data-entry="favourites"]');
        await page.waitForSelector('.record .summary');
        const favourites = await page.$$eval('.record', (r) => r.map((e) => e.textContent));
        assert.strictEqual(favourites.length, 1, 'one favourite: ' + favourites.join(' | '));
        assert.ok(favourites[0].includes(TEXT.slice(0, 12)), 'the favourite: ' + favourites[0]);
        await shot(page, 'favourites');
        await page.click('header button[data-action="close"]');

        // A service page: in the frame through the shell, without the token; its link
        // stays in the frame.
        frame = await decodePicture(page, qrPng(path.join(work, 'page.png'), pageUrl));
        await frame.click('[data-action="innerBrowser"]');
        if (await page.waitForSelector('#dialogs .dialog', { timeout: 3000 }).catch(() => null))
            await page.click('#dialogs .dialog button:text-is("确定")');
        await screenIs(page, 'CommonWebViewController');
        frame = await (await page.waitForSelector('#screens > :not([hidden]) iframe.page[src^="/proxy/"]', { timeout: 15000 })).contentFrame();
        await frame.waitForFunction(() => !!document.body && document.body.innerText.includes('服务页面'), null, { timeout: 15000 });
        const src = await page.getAttribute('#screens > :not([hidden]) iframe.page', 'src');
        assert.ok(src.startsWith('/proxy/') && !src.includes(JSON.parse(shell.line).address.split('token=')[1]), 'the frame address ' + src);
        await shot(page, 'service-page');
        await frame.click('#next');
        await page.waitForFunction(() => {
            const f = document.querySelector('#screens > :not([hidden]) iframe.page');
            return f && /page2\.html$/.test(f.getAttribute('src'));
        }, null, { timeout: 15000 });
        frame = await (await page.waitForSelector('#screens > :not([hidden]) iframe.page')).contentFrame();
        await frame.waitForFunction(() => !!document.body && document.body.innerText.includes('第二页'), null, { timeout: 15000 });
        await page.click('nav.pagetools button[data-page="back"]');
        await page.waitForFunction(() => /page\.html$/.test(document.querySelector('#screens > :not([hidden]) iframe.page').getAttribute('src')), null, { timeout: 15000 });

        // The page menu's "分享": the six targets; WeChat is not installed here.
        const menuShare = async (target) => {
            await page.click('nav.pagetools button[data-page="menu"]');
            await page.click('#dialogs .dialog:has-text("生成二维码") button:text-is("分享")', { timeout: 10000 });
            const targets = '#dialogs .dialog:has-text("分享到腾讯微博")';
            await page.waitForSelector(targets, { timeout: 10000 });
            const said = await page.textContent(targets);
            for (const t of ['短信分享', '邮件分享', '分享到新浪微博', '分享到腾讯微博', '分享到微信朋友圈', '分享给微信好友'])
                assert.ok(said.includes(t), 'the share menu offers ' + t);
            if (target === '分享给微信好友') await shot(page, 'share-menu');
            await page.click(targets + ' button:text-is("' + target + '")');
        };
        await menuShare('分享给微信好友');
        await dialogSaying(page, '您还没有安装微信或者您的版本不支持分享功能!');

        // Tencent Weibo: the send screen with the page's text and picture, then the
        // authorisation at the stand-in and the post.
        await menuShare('分享到腾讯微博');
        await screenIs(page, 'SendViewController');
        assert.strictEqual(await page.inputValue('textarea.sendtext'), 'SharedFromTheServicePage', 'the text to send');
        assert.ok(await page.$('img.sendpic'), 'the picture to send');
        await page.fill('textarea.sendtext', '');
        // An empty text cannot be sent.
        await page.waitForFunction(() => document.querySelector('button[data-send="1"]').disabled, null, { timeout: 10000 });
        await page.fill('textarea.sendtext', '扫到的页面 SharedFromTheServicePage');
        await page.waitForFunction(() => !document.querySelector('button[data-send="1"]').disabled);
        await shot(page, 'send-screen');
        await page.click('button[data-send="1"]');
        await dialogSaying(page, '上传成功');
        await screenIs(page, 'CommonWebViewController');
        const prefs = fs.readFileSync(path.join(home, 'Preferences.plist'), 'utf8');
        assert.ok(prefs.includes('QQ_Token_Callback'), 'the token is stored');
        await context.close();
    } catch (e) {
        problems.push(e.stack || e.message);
        if (page) await shot(page, 'failure').catch(() => {});
    } finally {
        await browser.close();
        await stopAndRemove([shell.child, service.child], work);
    }
    report(problems);
}

main().catch((e) => report([e.stack || String(e)]));
