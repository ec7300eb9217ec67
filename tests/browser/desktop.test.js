#!/usr/bin/env node
'use strict';
// The desktop entry in a scratch desktop home: registered as the handler of the client's
// schemes, `xdg-mime` names it for "tavo"; `xdg-open` of a "tavo" address with no shell
// running starts one with its result page, and a second one reaches the running shell,
// whose window (Chromium here) then shows the second result page.
//
// Usage: desktop.test.js --cli BUILD/morvaneqr --entry packaging/com.morvane.MorvaneQR.desktop --out DIR
// Exit 77 (skipped) when playwright-core, Chromium or xdg-utils is not installed, except in CI.

const fs = require('fs');
const os = require('os');
const path = require('path');
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const { arg, loadChromium, skipOrFail, BROWSER_ARGS, report, stopAndRemove } = require('./harness');

const cli = path.resolve(arg('--cli', path.join(__dirname, '../../build/morvaneqr')));
const entry = path.resolve(arg('--entry', path.join(__dirname, '../../packaging/com.morvane.MorvaneQR.desktop')));
const outDir = path.resolve(arg('--out', path.join(os.tmpdir(), 'morvane-desktop')));
const { chromium, chromiumPath } = loadChromium();
if (!fs.existsSync('/usr/bin/xdg-open') || !fs.existsSync('/usr/bin/xdg-mime')) skipOrFail('xdg-utils is not installed');

const ENTRY = path.basename(entry);

async function main() {
    fs.mkdirSync(outDir, { recursive: true });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-desktop-'));
    const dir = (name, mode) => {
        const d = path.join(work, name);
        fs.mkdirSync(d, { recursive: true, mode: mode || 0o755 });
        return d;
    };
    // A desktop home of its own: data, configuration, runtime folder, and a PATH on which
    // "morvaneqr" is the build's. A display name makes xdg-open use the scheme handlers
    // (nothing connects to it); opening the shell's own address runs BROWSER, which does
    // nothing, so Chromium below is the only window.
    const bin = dir('bin');
    fs.symlinkSync(cli, path.join(bin, 'morvaneqr'));
    const env = Object.assign({}, process.env, {
        XDG_DATA_HOME: dir('data'),
        XDG_CONFIG_HOME: dir('config'),
        XDG_DATA_DIRS: dir('system'),
        XDG_RUNTIME_DIR: dir('run', 0o700),
        XDG_CURRENT_DESKTOP: '',
        MORVANEQR_HOME: path.join(work, 'home'),
        MORVANEQR_SERVICE: '127.0.0.1:9',
        PATH: bin + ':' + process.env.PATH,
        DISPLAY: ':99',
        BROWSER: 'true',
    });
    delete env.WAYLAND_DISPLAY;
    delete env.KDE_FULL_SESSION;
    delete env.GNOME_DESKTOP_SESSION_ID;
    const xdg = (args) => execFileSync(args[0], args.slice(1), { env, encoding: 'utf8' }).trim();

    // Registering the entry as a user would: into the data home, then the default for each scheme.
    fs.mkdirSync(path.join(env.XDG_DATA_HOME, 'applications'));
    fs.copyFileSync(entry, path.join(env.XDG_DATA_HOME, 'applications', ENTRY));
    const schemes = fs.readFileSync(entry, 'utf8').match(/^MimeType=(.*)$/m)[1].split(';').filter(Boolean);
    for (const s of schemes) xdg(['xdg-mime', 'default', ENTRY, s]);

    const children = [];
    const problems = [];
    let browser;
    try {
        assert.strictEqual(xdg(['xdg-mime', 'query', 'default', 'x-scheme-handler/tavo']), ENTRY);

        // No shell runs: xdg-open starts one (through the entry's Exec line) with the address.
        const first = spawn('xdg-open', ['tavo://desktop-first'], { env, stdio: ['ignore', 'pipe', 'inherit'], detached: true });
        children.push(first);
        const address = await new Promise((resolve, reject) => {
            let out = '';
            first.stdout.on('data', (d) => {
                out += d;
                const m = out.match(/shell: (http:\/\/127\.0\.0\.1:\d+\/\?token=\w+)/);
                if (m) resolve(m[1]);
            });
            first.on('exit', (code) => reject(new Error('xdg-open ended with ' + code + ': ' + out)));
            setTimeout(() => reject(new Error('no shell started: ' + out)), 60000);
        });

        browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: BROWSER_ARGS });
        const page = await browser.newPage({ viewport: { width: 375, height: 667 }, locale: 'zh-CN' });
        page.on('pageerror', (e) => problems.push('script error: ' + e.message));
        await page.goto(address);
        // The result page of the address the shell was started with.
        const resultFor = (marker) => page.waitForFunction((m) => document.body.dataset.screen === 'ScanResultViewController' &&
            Array.from(document.querySelectorAll('iframe')).some((f) => f.src.includes(m)), marker, { timeout: 30000 })
            .catch(async (e) => {
                const seen = await page.evaluate(() => ({ screen: document.body.dataset.screen,
                    frames: Array.from(document.querySelectorAll('iframe')).map((f) => f.src) }));
                throw new Error('no result page for ' + marker + ': ' + JSON.stringify(seen));
            });
        await resultFor('desktop-first');
        await page.screenshot({ path: path.join(outDir, 'desktop-first.png') });

        // A shell runs: xdg-open hands the next address over and returns; the window shows it.
        const taken = await new Promise((resolve) => {
            const second = spawn('xdg-open', ['tavo://desktop-second'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
            children.push(second);
            let out = '';
            second.stdout.on('data', (d) => { out += d; });
            second.on('exit', (code) => resolve({ code, out }));
        });
        assert.strictEqual(taken.code, 0, 'xdg-open of the second address: ' + taken.out);
        assert.ok(taken.out.includes('handed to the running shell'), taken.out);
        await resultFor('desktop-second');
        await page.screenshot({ path: path.join(outDir, 'desktop-second.png') });
    } catch (e) {
        problems.push(e.stack || String(e));
    } finally {
        if (browser) await browser.close();
        // The shell runs under the first xdg-open, in that process group of its own.
        try { if (children[0]) process.kill(-children[0].pid, 'SIGTERM'); } catch (e) { /* already gone */ }
        await stopAndRemove(children, work);
    }
    report(problems);
}

main().catch((e) => { console.error(e); process.exit(1); });
